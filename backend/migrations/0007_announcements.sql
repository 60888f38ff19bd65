-- Announcements (app content): posts written by the backend's editors and
-- answered to the desktop by three procedures, signed in or not. Clients
-- never reach the table itself: row-level security without a policy hides
-- every row and refuses every write.
CREATE TABLE public.app_content_posts (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    slug text NOT NULL UNIQUE,
    kind text NOT NULL DEFAULT 'notice',
    -- language ("ko", "ja", "en") -> {title, summary, body, cta_label}
    texts jsonb NOT NULL DEFAULT '{}',
    image_url text,
    published_at timestamptz,
    starts_at timestamptz,
    ends_at timestamptz,
    banner_starts_at timestamptz,
    banner_ends_at timestamptz,
    popup_starts_at timestamptz,
    popup_ends_at timestamptz,
    archive_at timestamptz,
    banner_visibility_policy text NOT NULL DEFAULT 'always',
    display_revision integer NOT NULL DEFAULT 1,
    pinned boolean NOT NULL DEFAULT false,
    priority integer NOT NULL DEFAULT 0,
    popup jsonb,
    surfaces jsonb,
    action jsonb,
    payload jsonb NOT NULL DEFAULT '{}',
    view_count bigint NOT NULL DEFAULT 0,
    created_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.app_content_posts ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.app_content_posts TO anon, authenticated;

-- Published, inside its time window, not archived, of a kind the caller shows.
CREATE FUNCTION public.app_content_is_live(p public.app_content_posts, p_capabilities text[]) RETURNS boolean
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    SELECT p.published_at IS NOT NULL AND p.published_at <= now()
        AND (p.starts_at IS NULL OR p.starts_at <= now()) AND (p.ends_at IS NULL OR p.ends_at > now())
        AND (p.archive_at IS NULL OR p.archive_at > now())
        AND ('kind:' || p.kind || '_v1') = ANY (coalesce(p_capabilities, '{}'))
$$;
REVOKE ALL ON FUNCTION public.app_content_is_live(public.app_content_posts, text[]) FROM PUBLIC;

CREATE FUNCTION public.app_content_serves(p public.app_content_posts, p_surface text) RETURNS boolean
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    SELECT CASE p_surface
        WHEN 'board' THEN coalesce(p.surfaces -> 'board', 'true'::jsonb) <> 'false'::jsonb
        WHEN 'dashboard_banner' THEN coalesce(p.surfaces -> 'banner' = 'true'::jsonb, false)
            AND (p.banner_starts_at IS NULL OR p.banner_starts_at <= now()) AND (p.banner_ends_at IS NULL OR p.banner_ends_at > now())
        ELSE coalesce(p.popup -> 'enabled' = 'true'::jsonb, false)
            AND (p.popup_starts_at IS NULL OR p.popup_starts_at <= now()) AND (p.popup_ends_at IS NULL OR p.popup_ends_at > now())
    END
$$;
REVOKE ALL ON FUNCTION public.app_content_serves(public.app_content_posts, text) FROM PUBLIC;

-- The post as the desktop reads it, its texts in the asked language, else
-- Korean, else the first language by name.
CREATE FUNCTION public.app_content_post_json(p public.app_content_posts, p_locale text) RETURNS jsonb
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    WITH chosen AS (
        SELECT CASE
            WHEN p.texts ? lower(split_part(coalesce(p_locale, ''), '-', 1)) THEN lower(split_part(coalesce(p_locale, ''), '-', 1))
            WHEN p.texts ? 'ko' THEN 'ko'
            ELSE (SELECT min(k) FROM jsonb_object_keys(p.texts) k)
        END AS language
    )
    SELECT jsonb_build_object(
        'id', p.id, 'slug', p.slug, 'kind', p.kind,
        'title', coalesce(p.texts -> c.language ->> 'title', ''),
        'summary', p.texts -> c.language -> 'summary',
        'body', p.texts -> c.language -> 'body',
        'cta_label', p.texts -> c.language -> 'cta_label',
        'image_url', p.image_url,
        'published_at', p.published_at, 'starts_at', p.starts_at, 'ends_at', p.ends_at,
        'banner_starts_at', p.banner_starts_at, 'banner_ends_at', p.banner_ends_at,
        'popup_starts_at', p.popup_starts_at, 'popup_ends_at', p.popup_ends_at, 'archive_at', p.archive_at,
        'banner_visibility_policy', p.banner_visibility_policy, 'display_revision', p.display_revision,
        'pinned', p.pinned, 'priority', p.priority,
        'popup', p.popup, 'surfaces', p.surfaces, 'action', p.action, 'payload', p.payload,
        'resolved_locale', c.language)
    FROM chosen c
$$;
REVOKE ALL ON FUNCTION public.app_content_post_json(public.app_content_posts, text) FROM PUBLIC;

-- One page of a surface's posts: pinned first, then by priority, then as
-- stored. A caller that does not announce the surface gets none.
CREATE FUNCTION public.get_app_content_v1(p_surface text, p_locale text, p_platform text, p_app_version text,
    p_capabilities text[], p_limit integer DEFAULT 20, p_cursor text DEFAULT NULL)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    wanted text := CASE p_surface WHEN 'board' THEN 'notice_board_v1' WHEN 'dashboard_banner' THEN 'dashboard_banner_v1'
                                  WHEN 'startup_popup' THEN 'startup_popup_v1' END;
    page_size integer := least(greatest(coalesce(p_limit, 20), 1), 50);
    items jsonb;
BEGIN
    IF wanted IS NULL THEN RAISE EXCEPTION 'invalid_surface' USING ERRCODE = '22023'; END IF;
    IF wanted = ANY (coalesce(p_capabilities, '{}')) THEN
        WITH picked AS (
            SELECT p.id, row_number() OVER (ORDER BY p.pinned DESC, p.priority DESC, p.created_at, p.id) AS position
            FROM app_content_posts p
            WHERE app_content_is_live(p, p_capabilities) AND app_content_serves(p, p_surface)
            ORDER BY position LIMIT page_size
        )
        SELECT jsonb_agg(app_content_post_json(p, p_locale) ORDER BY k.position) INTO items
        FROM picked k JOIN app_content_posts p ON p.id = k.id;
    END IF;
    RETURN jsonb_build_object('items', coalesce(items, '[]'::jsonb), 'next_cursor', NULL);
END
$$;
REVOKE ALL ON FUNCTION public.get_app_content_v1(text, text, text, text, text[], integer, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.get_app_content_v1(text, text, text, text, text[], integer, text) TO anon, authenticated;

CREATE FUNCTION public.get_app_content_detail_v1(p_slug text, p_locale text, p_platform text, p_app_version text,
    p_capabilities text[])
RETURNS jsonb
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT jsonb_build_object('item', (
        SELECT app_content_post_json(p, p_locale) FROM app_content_posts p
        WHERE p.slug = p_slug AND app_content_is_live(p, p_capabilities)))
$$;
REVOKE ALL ON FUNCTION public.get_app_content_detail_v1(text, text, text, text, text[]) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.get_app_content_detail_v1(text, text, text, text, text[]) TO anon, authenticated;

CREATE FUNCTION public.increment_app_content_view_v1(p_post_id text) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = public, pg_temp AS $$
    UPDATE app_content_posts SET view_count = view_count + 1 WHERE id = p_post_id
$$;
REVOKE ALL ON FUNCTION public.increment_app_content_view_v1(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.increment_app_content_view_v1(text) TO anon, authenticated;
