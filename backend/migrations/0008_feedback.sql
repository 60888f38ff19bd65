-- Messages of the feedback form, stored by the "submit-feedback" edge
-- function (service role). Row-level security without a policy: a caller of
-- the REST interface sees no row and writes none.
CREATE TABLE public.app_feedback (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    user_id text,
    type text NOT NULL CHECK (type IN ('feature', 'improvement', 'bug')),
    message text NOT NULL CHECK (char_length(btrim(message)) BETWEEN 1 AND 2000),
    contact_email text,
    contact_consent boolean NOT NULL DEFAULT false,
    device_id text NOT NULL CHECK (btrim(device_id) <> ''),
    app_version text,
    platform text,
    os text,
    os_version text,
    locale text,
    source_screen text,
    diagnostics jsonb NOT NULL DEFAULT '{}'::jsonb,
    created_at timestamptz NOT NULL DEFAULT now(),
    -- An address is kept only with the writer's consent.
    CHECK (contact_email IS NULL OR contact_consent)
);
-- The function's hourly count per device.
CREATE INDEX app_feedback_device_created ON public.app_feedback (device_id, created_at);
ALTER TABLE public.app_feedback ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT ON public.app_feedback TO anon, authenticated;
