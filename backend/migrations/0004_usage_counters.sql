-- AI usage, counted per user and device (a device used signed out counts
-- under the empty user id); read and raised only through the two procedures.
CREATE TABLE public.ai_usage (
    user_id text NOT NULL DEFAULT '',
    device_id text NOT NULL,
    day text,
    month text,
    daily_count jsonb,
    monthly_count jsonb,
    daily_ad_bonus jsonb,
    monthly_ad_bonus jsonb,
    PRIMARY KEY (user_id, device_id)
);
ALTER TABLE public.ai_usage ENABLE ROW LEVEL SECURITY;

-- The counter of the caller's device with the day and month rolled over to today's.
CREATE FUNCTION public.ai_usage_today(p_device_id text)
RETURNS TABLE (daily_count int, monthly_count int, daily_ad_bonus int, monthly_ad_bonus int)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    today text := to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD');
    row ai_usage%ROWTYPE;
BEGIN
    IF coalesce(trim(p_device_id), '') = '' THEN RAISE EXCEPTION 'p_device_id is required' USING ERRCODE = '22023'; END IF;
    SELECT * INTO row FROM ai_usage u WHERE u.user_id = coalesce(auth.uid()::text, '') AND u.device_id = p_device_id;
    IF NOT FOUND OR row.month IS DISTINCT FROM left(today, 7) THEN
        RETURN QUERY SELECT 0, 0, 0, 0;
    ELSIF row.day IS DISTINCT FROM today THEN
        RETURN QUERY SELECT 0, (row.monthly_count)::text::int, 0, (row.monthly_ad_bonus)::text::int;
    ELSE
        RETURN QUERY SELECT (row.daily_count)::text::int, (row.monthly_count)::text::int,
            (row.daily_ad_bonus)::text::int, (row.monthly_ad_bonus)::text::int;
    END IF;
END
$$;
REVOKE ALL ON FUNCTION public.ai_usage_today(text) FROM PUBLIC;

CREATE FUNCTION public.get_current_usage(p_device_id text) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    u record;
BEGIN
    SELECT * INTO u FROM ai_usage_today(p_device_id);
    RETURN jsonb_build_object(
        'daily_count', u.daily_count, 'daily_limit', 2 + u.daily_ad_bonus,
        'daily_remaining', greatest(0, 2 + u.daily_ad_bonus - u.daily_count),
        'monthly_count', u.monthly_count, 'monthly_limit', 30 + u.monthly_ad_bonus,
        'monthly_remaining', greatest(0, 30 + u.monthly_ad_bonus - u.monthly_count),
        'daily_ad_bonus', u.daily_ad_bonus, 'monthly_ad_bonus', u.monthly_ad_bonus,
        'rate_limit_enabled', true, 'ad_reward_enabled', false, 'bonus_per_watch', 3);
END
$$;

CREATE FUNCTION public.grant_ad_bonus(p_device_id text) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    u record;
    today text := to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD');
    reply jsonb;
BEGIN
    SELECT * INTO u FROM ai_usage_today(p_device_id);
    INSERT INTO ai_usage (user_id, device_id, day, month, daily_count, monthly_count, daily_ad_bonus, monthly_ad_bonus)
    VALUES (coalesce(auth.uid()::text, ''), p_device_id, today, left(today, 7), to_jsonb(u.daily_count),
            to_jsonb(u.monthly_count), to_jsonb(u.daily_ad_bonus + 3), to_jsonb(u.monthly_ad_bonus + 3))
    ON CONFLICT (user_id, device_id) DO UPDATE SET day = EXCLUDED.day, month = EXCLUDED.month,
        daily_count = EXCLUDED.daily_count, monthly_count = EXCLUDED.monthly_count,
        daily_ad_bonus = EXCLUDED.daily_ad_bonus, monthly_ad_bonus = EXCLUDED.monthly_ad_bonus;
    reply := get_current_usage(p_device_id) - 'rate_limit_enabled';
    RETURN reply || jsonb_build_object('success', true, 'bonus_granted', 3);
END
$$;
GRANT EXECUTE ON FUNCTION public.get_current_usage(text), public.grant_ad_bonus(text) TO anon, authenticated;
