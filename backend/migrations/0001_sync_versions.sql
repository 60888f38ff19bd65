-- The one counter behind every table's `sync_version`, and the trigger that
-- stamps it. A writer of an owner's (or a group's) rows holds that owner's
-- lock until its transaction ends, so versions of one owner commit in the
-- order they were handed out: a pull that saw version n never later finds a
-- new row below n.
CREATE SEQUENCE public.sync_version_seq;
GRANT USAGE ON SEQUENCE public.sync_version_seq TO anon, authenticated;

CREATE FUNCTION public.stamp_sync_version() RETURNS trigger
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM pg_advisory_xact_lock(hashtextextended(coalesce(to_jsonb(NEW) ->> TG_ARGV[0], ''), 0));
    NEW.sync_version := nextval('public.sync_version_seq');
    RETURN NEW;
END
$$;
