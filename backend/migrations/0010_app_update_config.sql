-- The update configuration the product team keeps: one row per platform and
-- change, the newest by "updated_at" counting. Anyone may read it, signed in
-- or not; no client writes it.
CREATE TABLE public.app_update_config (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    platform text NOT NULL DEFAULT 'all',
    min_version text NOT NULL DEFAULT '0.0.0',
    force_update_title text,
    force_update_message text,
    latest_version text NOT NULL DEFAULT '0.0.0',
    recommended_version text NOT NULL DEFAULT '0.0.0',
    recommended_title text,
    recommended_message text,
    recommended_image_url text,
    android_store_url text,
    ios_store_url text,
    macos_store_url text,
    windows_store_url text,
    enabled boolean NOT NULL DEFAULT true,
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX app_update_config_platform_updated_at ON public.app_update_config (platform, updated_at DESC);
ALTER TABLE public.app_update_config ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON public.app_update_config TO anon, authenticated;
CREATE POLICY app_update_config_read ON public.app_update_config FOR SELECT TO anon, authenticated USING (true);
