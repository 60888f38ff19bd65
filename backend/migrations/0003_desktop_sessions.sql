-- Desktop sessions: a phone approves a pairing code of its own account and
-- that makes the session; the desktop reads its sessions and may only end
-- one, or move a running one's end to at most one session length (30
-- minutes, with a minute's slack) from now.
CREATE TABLE public.desktop_sessions (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    user_id text NOT NULL,
    device_id text NOT NULL,
    is_active jsonb DEFAULT 'true',
    created_at timestamptz DEFAULT now(),
    expires_at timestamptz
);
CREATE TABLE public.desktop_logins (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    user_id text NOT NULL DEFAULT auth.uid()::text,
    device_id text NOT NULL,
    login_method text,
    device_name text,
    login_expires_at timestamptz,
    last_renewed_at timestamptz,
    created_at timestamptz,
    UNIQUE (user_id, device_id)
);
CREATE TABLE public.user_devices (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    user_id text NOT NULL DEFAULT auth.uid()::text,
    device_id text NOT NULL,
    platform text,
    last_seen_at timestamptz,
    created_at timestamptz,
    UNIQUE (user_id, device_id)
);
CREATE TABLE public.pairing_codes (
    code text PRIMARY KEY,
    user_id text NOT NULL,
    device_id text NOT NULL,
    status text,
    approved_by text,
    created_at timestamptz,
    expires_at timestamptz
);

ALTER TABLE public.desktop_sessions ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.desktop_logins ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.user_devices ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.pairing_codes ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.desktop_sessions, public.desktop_logins, public.user_devices,
    public.pairing_codes TO anon, authenticated;
CREATE POLICY desktop_sessions_read ON public.desktop_sessions FOR SELECT TO authenticated USING (user_id = auth.uid()::text);
CREATE POLICY desktop_sessions_update ON public.desktop_sessions FOR UPDATE TO authenticated
    USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
CREATE POLICY desktop_logins_owner ON public.desktop_logins FOR ALL TO authenticated
    USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
CREATE POLICY user_devices_owner ON public.user_devices FOR ALL TO authenticated
    USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
CREATE POLICY pairing_codes_read ON public.pairing_codes FOR SELECT TO authenticated USING (user_id = auth.uid()::text);

CREATE FUNCTION public.check_desktop_session_change() RETURNS trigger
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
BEGIN
    -- The procedures below end sessions as their owner would; other changes come from the desktop.
    IF NEW.id IS DISTINCT FROM OLD.id OR NEW.user_id IS DISTINCT FROM OLD.user_id
        OR NEW.device_id IS DISTINCT FROM OLD.device_id OR NEW.created_at IS DISTINCT FROM OLD.created_at THEN
        RAISE EXCEPTION 'new row violates row-level security policy for table "desktop_sessions"' USING ERRCODE = '42501';
    END IF;
    IF NEW.is_active IS DISTINCT FROM 'true'::jsonb THEN RETURN NEW; END IF;
    IF OLD.is_active IS DISTINCT FROM 'true'::jsonb THEN
        RAISE EXCEPTION 'new row violates row-level security policy for table "desktop_sessions"' USING ERRCODE = '42501';
    END IF;
    IF NEW.expires_at IS NOT DISTINCT FROM OLD.expires_at THEN RETURN NEW; END IF;
    IF NEW.expires_at IS NULL OR NEW.expires_at > now() + interval '1860 seconds' THEN
        RAISE EXCEPTION 'new row violates row-level security policy for table "desktop_sessions"' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER desktop_sessions_change BEFORE UPDATE ON public.desktop_sessions
    FOR EACH ROW EXECUTE FUNCTION public.check_desktop_session_change();

-- A code for the caller's own desktop; a new code replaces the device's waiting ones.
CREATE FUNCTION public.generate_pairing_code(p_device_id text, p_user_id text)
RETURNS TABLE (out_code text, out_expires_at timestamptz, out_created_at timestamptz)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    caller text := auth.uid()::text;
    new_code text;
BEGIN
    IF coalesce(p_device_id, '') = '' THEN
        RAISE EXCEPTION 'p_device_id is required' USING ERRCODE = '22023';
    END IF;
    IF caller IS NULL OR p_user_id IS DISTINCT FROM caller THEN
        RAISE EXCEPTION 'permission denied for function generate_pairing_code' USING ERRCODE = '42501';
    END IF;
    IF NOT EXISTS (SELECT FROM auth.users u WHERE u.id::text = caller) THEN
        RAISE EXCEPTION 'insert or update on table "pairing_codes" violates foreign key constraint "pairing_codes_user_id_fkey"'
            USING ERRCODE = '23503';
    END IF;
    UPDATE pairing_codes SET status = 'expired' WHERE device_id = p_device_id AND status = 'pending';
    LOOP
        new_code := lpad((floor(random() * 1000000))::int::text, 6, '0');
        EXIT WHEN NOT EXISTS (SELECT FROM pairing_codes c WHERE c.code = new_code);
    END LOOP;
    INSERT INTO pairing_codes (code, user_id, device_id, status, approved_by, created_at, expires_at)
    VALUES (new_code, caller, p_device_id, 'pending', NULL, now(), now() + interval '300 seconds');
    RETURN QUERY SELECT new_code, now() + interval '300 seconds', now();
END
$$;

-- Only the phone of the code's own account approves it.
CREATE FUNCTION public.approve_pairing_code(p_code text, p_device_id text DEFAULT NULL)
RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    caller text := auth.uid()::text;
    found pairing_codes%ROWTYPE;
    session_id text;
BEGIN
    SELECT * INTO found FROM pairing_codes WHERE code = p_code FOR UPDATE;
    IF NOT FOUND THEN RAISE EXCEPTION 'pairing code not found' USING ERRCODE = 'P0002'; END IF;
    IF caller IS NULL OR found.user_id <> caller THEN
        RAISE EXCEPTION 'permission denied: the code belongs to another account' USING ERRCODE = '42501';
    END IF;
    IF found.status <> 'pending' OR now() > found.expires_at THEN
        RAISE EXCEPTION 'pairing code expired or already used' USING ERRCODE = 'P0001';
    END IF;
    UPDATE pairing_codes SET status = 'approved', approved_by = coalesce(p_device_id, caller) WHERE code = p_code;
    UPDATE desktop_sessions SET is_active = 'false' WHERE device_id = found.device_id AND is_active = 'true'::jsonb;
    INSERT INTO desktop_sessions (user_id, device_id, is_active, created_at, expires_at)
    VALUES (found.user_id, found.device_id, 'true', now(), now() + interval '1800 seconds')
    RETURNING id INTO session_id;
    RETURN jsonb_build_object('status', 'approved', 'session_id', session_id);
END
$$;
REVOKE ALL ON FUNCTION public.generate_pairing_code(text, text), public.approve_pairing_code(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.generate_pairing_code(text, text), public.approve_pairing_code(text, text) TO authenticated;
