-- The free AI allowance and the ad reward, set by the operator in one row
-- (none: 2 a day, 30 a month, no ad reward, 3 uses an ad). No client reads
-- or writes it; the usage procedures read it.
CREATE TABLE public.ai_usage_settings (
    id integer PRIMARY KEY DEFAULT 1 CHECK (id = 1),
    daily_limit integer NOT NULL DEFAULT 2,
    monthly_limit integer NOT NULL DEFAULT 30,
    ad_reward_enabled boolean NOT NULL DEFAULT false,
    bonus_per_watch integer NOT NULL DEFAULT 3
);
ALTER TABLE public.ai_usage_settings ENABLE ROW LEVEL SECURITY;

-- The limits answered are the free allowance; the bonuses earned come on top
-- of it in what is left, so a client shows "base + bonus" without counting
-- the bonus twice.
CREATE OR REPLACE FUNCTION public.get_current_usage(p_device_id text) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    u record;
    s record;
BEGIN
    SELECT * INTO u FROM ai_usage_today(p_device_id);
    SELECT coalesce(max(daily_limit), 2) AS daily_limit, coalesce(max(monthly_limit), 30) AS monthly_limit,
           coalesce(bool_or(ad_reward_enabled), false) AS ad_reward_enabled, coalesce(max(bonus_per_watch), 3) AS bonus_per_watch
      INTO s FROM ai_usage_settings;
    RETURN jsonb_build_object(
        'daily_count', u.daily_count, 'daily_limit', s.daily_limit,
        'daily_remaining', greatest(0, s.daily_limit + u.daily_ad_bonus - u.daily_count),
        'monthly_count', u.monthly_count, 'monthly_limit', s.monthly_limit,
        'monthly_remaining', greatest(0, s.monthly_limit + u.monthly_ad_bonus - u.monthly_count),
        'daily_ad_bonus', u.daily_ad_bonus, 'monthly_ad_bonus', u.monthly_ad_bonus,
        'rate_limit_enabled', true, 'ad_reward_enabled', s.ad_reward_enabled, 'bonus_per_watch', s.bonus_per_watch);
END
$$;

CREATE OR REPLACE FUNCTION public.grant_ad_bonus(p_device_id text) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    u record;
    bonus integer := coalesce((SELECT bonus_per_watch FROM ai_usage_settings WHERE id = 1), 3);
    today text := to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD');
    reply jsonb;
BEGIN
    SELECT * INTO u FROM ai_usage_today(p_device_id);
    INSERT INTO ai_usage (user_id, device_id, day, month, daily_count, monthly_count, daily_ad_bonus, monthly_ad_bonus)
    VALUES (coalesce(auth.uid()::text, ''), p_device_id, today, left(today, 7), to_jsonb(u.daily_count),
            to_jsonb(u.monthly_count), to_jsonb(u.daily_ad_bonus + bonus), to_jsonb(u.monthly_ad_bonus + bonus))
    ON CONFLICT (user_id, device_id) DO UPDATE SET day = EXCLUDED.day, month = EXCLUDED.month,
        daily_count = EXCLUDED.daily_count, monthly_count = EXCLUDED.monthly_count,
        daily_ad_bonus = EXCLUDED.daily_ad_bonus, monthly_ad_bonus = EXCLUDED.monthly_ad_bonus;
    reply := get_current_usage(p_device_id) - 'rate_limit_enabled';
    RETURN reply || jsonb_build_object('success', true, 'bonus_granted', bonus);
END
$$;
