-- The group procedures. Each runs as the schema's owner with a fixed
-- search path and takes the caller from the request alone; refusals carry
-- a word the desktop looks for: not_authorized (42501), invalid_group_name,
-- invalid_expires_in_hours, invite_not_active, group_full,
-- owner_still_active, admin_priority, invalid_member_role,
-- category_not_found (P0001).

-- The caller's role in an active group, or null.
CREATE FUNCTION public.shared_caller_role(p_group_id text) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT m.role FROM shared_group_members m JOIN shared_groups g ON g.id = m.group_id
    WHERE m.group_id = p_group_id AND m.user_id = auth.uid()::text AND m.status = 'active'
      AND g.status = 'active' AND g.deleted_at IS NULL
$$;
REVOKE ALL ON FUNCTION public.shared_caller_role(text) FROM PUBLIC;

CREATE FUNCTION public.shared_require_role(p_group_id text, p_roles text[]) RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    caller_role text := shared_caller_role(p_group_id);
BEGIN
    IF caller_role IS NULL OR NOT caller_role = ANY (p_roles) THEN
        RAISE EXCEPTION 'not_authorized' USING ERRCODE = '42501';
    END IF;
    RETURN caller_role;
END
$$;
REVOKE ALL ON FUNCTION public.shared_require_role(text, text[]) FROM PUBLIC;

CREATE FUNCTION public.shared_valid_name(p_name text) RETURNS text
LANGUAGE plpgsql IMMUTABLE SET search_path = public, pg_temp AS $$
DECLARE
    trimmed text := btrim(coalesce(p_name, ''));
BEGIN
    IF char_length(trimmed) < 1 OR char_length(trimmed) > 60 THEN
        RAISE EXCEPTION 'invalid_group_name' USING ERRCODE = 'P0001';
    END IF;
    RETURN trimmed;
END
$$;

CREATE FUNCTION public.create_shared_ledger_group_v2(p_name text, p_budget_type text DEFAULT 'monthly',
    p_period_start_date text DEFAULT NULL, p_period_end_date text DEFAULT NULL)
RETURNS TABLE (group_id text, group_name text)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    caller text := auth.uid()::text;
    name_ text := shared_valid_name(p_name);
    new_id text;
BEGIN
    IF caller IS NULL THEN RAISE EXCEPTION 'not_authorized' USING ERRCODE = '42501'; END IF;
    INSERT INTO shared_groups (name, owner_user_id, status) VALUES (name_, caller, 'active') RETURNING id INTO new_id;
    INSERT INTO shared_group_members (group_id, user_id, role, status, joined_at) VALUES (new_id, caller, 'owner', 'active', now());
    INSERT INTO sync_shared_budgets (group_id, monthly_budget, income, fixed_expenses, start_day, use_last_day_of_month,
        daily_seed_amount, rollover_enabled, included_category_ids, budget_type, total_budget, period_start_date,
        period_end_date, source_device)
    VALUES (new_id, 'null', '0', '0', '1', '0', 'null', '0', 'null', coalesce(p_budget_type, 'monthly'), 'null',
        to_jsonb(p_period_start_date), to_jsonb(p_period_end_date), 'server');
    RETURN QUERY SELECT new_id, name_;
END
$$;

CREATE FUNCTION public.create_shared_ledger_invite_v1(p_group_id text, p_expires_in_hours integer DEFAULT 168)
RETURNS TABLE (invite_code text, group_id text, group_name text, expires_at timestamptz)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    code text;
    ends timestamptz;
BEGIN
    PERFORM shared_require_role(p_group_id, ARRAY['owner', 'admin']);
    IF p_expires_in_hours IS NULL OR p_expires_in_hours < 1 OR p_expires_in_hours > 168 THEN
        RAISE EXCEPTION 'invalid_expires_in_hours' USING ERRCODE = 'P0001';
    END IF;
    LOOP
        SELECT string_agg(substr('ABCDEFGHJKLMNPQRSTUVWXYZ23456789', 1 + floor(random() * 32)::int, 1), '')
        INTO code FROM generate_series(1, 8);
        EXIT WHEN NOT EXISTS (SELECT FROM shared_group_invites i WHERE i.invite_code = code);
    END LOOP;
    ends := now() + make_interval(hours => p_expires_in_hours);
    INSERT INTO shared_group_invites (invite_code, group_id, created_by_user_id, expires_at)
    VALUES (code, p_group_id, auth.uid()::text, ends);
    RETURN QUERY SELECT code, p_group_id, g.name, ends FROM shared_groups g WHERE g.id = p_group_id;
END
$$;

CREATE FUNCTION public.accept_shared_ledger_invite_v1(p_invite_code text)
RETURNS TABLE (group_id text, group_name text, owner_user_id text)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    caller text := auth.uid()::text;
    invite shared_group_invites%ROWTYPE;
    grp shared_groups%ROWTYPE;
BEGIN
    IF caller IS NULL THEN RAISE EXCEPTION 'not_authorized' USING ERRCODE = '42501'; END IF;
    SELECT * INTO invite FROM shared_group_invites i WHERE i.invite_code = upper(btrim(coalesce(p_invite_code, ''))) FOR UPDATE;
    IF NOT FOUND THEN RAISE EXCEPTION 'invite_not_active' USING ERRCODE = 'P0001'; END IF;
    -- The group's row is locked, so two joins never pass the limit together.
    SELECT * INTO grp FROM shared_groups g WHERE g.id = invite.group_id FOR UPDATE;
    IF NOT FOUND OR grp.status <> 'active' OR grp.deleted_at IS NOT NULL THEN
        RAISE EXCEPTION 'invite_not_active' USING ERRCODE = 'P0001';
    END IF;
    -- An active member following a link again keeps their place and role.
    IF shared_caller_role(grp.id) IS NOT NULL THEN
        RETURN QUERY SELECT grp.id, grp.name, grp.owner_user_id;
        RETURN;
    END IF;
    IF invite.used_at IS NOT NULL OR now() >= invite.expires_at THEN
        RAISE EXCEPTION 'invite_not_active' USING ERRCODE = 'P0001';
    END IF;
    IF (SELECT count(*) FROM shared_group_members m WHERE m.group_id = grp.id AND m.status = 'active') >= 10 THEN
        RAISE EXCEPTION 'group_full' USING ERRCODE = 'P0001';
    END IF;
    -- Who comes back after leaving or being removed starts as a member again.
    INSERT INTO shared_group_members AS m (group_id, user_id, role, status, joined_at)
    VALUES (grp.id, caller, 'member', 'active', now())
    ON CONFLICT (group_id, user_id) DO UPDATE SET role = 'member', status = 'active', joined_at = now(), updated_at = now();
    UPDATE shared_group_invites i SET used_at = now(), used_by_user_id = caller WHERE i.invite_code = invite.invite_code;
    RETURN QUERY SELECT grp.id, grp.name, grp.owner_user_id;
END
$$;

CREATE FUNCTION public.list_shared_ledger_members_v1(p_group_id text)
RETURNS TABLE (user_id text, display_name text, email text, role text, status text, joined_at timestamptz, is_current_user boolean)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
BEGIN
    PERFORM shared_require_role(p_group_id, ARRAY['owner', 'admin', 'member']);
    RETURN QUERY
    SELECT m.user_id, coalesce(u.raw_user_meta_data ->> 'display_name', u.raw_user_meta_data ->> 'full_name'), u.email,
           m.role, m.status, m.joined_at, m.user_id = auth.uid()::text
    FROM shared_group_members m LEFT JOIN auth.users u ON u.id::text = m.user_id
    WHERE m.group_id = p_group_id AND m.status = 'active'
    ORDER BY CASE m.role WHEN 'owner' THEN 0 WHEN 'admin' THEN 1 ELSE 2 END, m.joined_at;
END
$$;

-- The owner may leave too; an admin or member then claims the group.
CREATE FUNCTION public.leave_shared_ledger_group_v1(p_group_id text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM shared_require_role(p_group_id, ARRAY['owner', 'admin', 'member']);
    UPDATE shared_group_members SET status = 'left', updated_at = now()
    WHERE group_id = p_group_id AND user_id = auth.uid()::text;
END
$$;

CREATE FUNCTION public.delete_shared_ledger_group_v1(p_group_id text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM shared_require_role(p_group_id, ARRAY['owner']);
    UPDATE shared_groups SET status = 'deleted', deleted_at = now(), deleted_by_user_id = auth.uid()::text,
        purge_after_at = now() + interval '30 days', updated_at = now()
    WHERE id = p_group_id;
END
$$;

-- A deleted group answers to its owner alone (still an active member), and
-- is restored only until its purge time.
CREATE FUNCTION public.shared_require_deleted_group_owner(p_group_id text) RETURNS shared_groups
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    grp shared_groups%ROWTYPE;
BEGIN
    SELECT * INTO grp FROM shared_groups g WHERE g.id = p_group_id FOR UPDATE;
    IF NOT FOUND OR grp.owner_user_id IS DISTINCT FROM auth.uid()::text OR NOT EXISTS (
        SELECT FROM shared_group_members m WHERE m.group_id = p_group_id AND m.user_id = auth.uid()::text AND m.status = 'active') THEN
        RAISE EXCEPTION 'not_authorized' USING ERRCODE = '42501';
    END IF;
    RETURN grp;
END
$$;
REVOKE ALL ON FUNCTION public.shared_require_deleted_group_owner(text) FROM PUBLIC;

CREATE FUNCTION public.restore_shared_ledger_group_v1(p_group_id text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    grp shared_groups := shared_require_deleted_group_owner(p_group_id);
BEGIN
    IF grp.status <> 'deleted' THEN RETURN; END IF;
    IF now() >= grp.purge_after_at THEN RAISE EXCEPTION 'not_authorized' USING ERRCODE = '42501'; END IF;
    UPDATE shared_groups SET status = 'active', deleted_at = NULL, deleted_by_user_id = NULL, purge_after_at = NULL,
        updated_at = now()
    WHERE id = p_group_id;
END
$$;

CREATE FUNCTION public.permanently_delete_shared_ledger_group_v1(p_group_id text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM shared_require_deleted_group_owner(p_group_id);
    DELETE FROM sync_shared_expenses WHERE group_id = p_group_id;
    DELETE FROM sync_shared_expense_attachments WHERE group_id = p_group_id;
    DELETE FROM sync_shared_incomes WHERE group_id = p_group_id;
    DELETE FROM sync_shared_income_categories WHERE group_id = p_group_id;
    DELETE FROM sync_shared_categories WHERE group_id = p_group_id;
    DELETE FROM sync_shared_category_budget_history WHERE group_id = p_group_id;
    DELETE FROM sync_shared_budgets WHERE group_id = p_group_id;
    DELETE FROM sync_shared_budget_history WHERE group_id = p_group_id;
    DELETE FROM sync_shared_custom_budgets WHERE group_id = p_group_id;
    DELETE FROM sync_shared_custom_budget_history WHERE group_id = p_group_id;
    DELETE FROM sync_shared_activity WHERE group_id = p_group_id;
    DELETE FROM sync_shared_payment_methods WHERE group_id = p_group_id;
    DELETE FROM shared_groups WHERE id = p_group_id;  -- members and invites go with it
END
$$;

CREATE FUNCTION public.list_deleted_shared_ledger_groups_v1()
RETURNS TABLE (group_id text, group_name text, owner_user_id text, deleted_at timestamptz, deleted_by_user_id text,
    purge_after_at timestamptz, member_role text, member_status text)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT g.id, g.name, g.owner_user_id, g.deleted_at, g.deleted_by_user_id, g.purge_after_at, m.role, m.status
    FROM shared_groups g JOIN shared_group_members m ON m.group_id = g.id AND m.user_id = auth.uid()::text
    WHERE g.status = 'deleted' AND g.owner_user_id = auth.uid()::text AND m.status = 'active'
$$;

CREATE FUNCTION public.rename_shared_ledger_group_v1(p_group_id text, p_name text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM shared_require_role(p_group_id, ARRAY['owner', 'admin']);
    UPDATE shared_groups SET name = shared_valid_name(p_name), updated_at = now() WHERE id = p_group_id;
END
$$;

CREATE FUNCTION public.claim_shared_ledger_ownership_v1(p_group_id text)
RETURNS TABLE (previous_owner_user_id text)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    caller text := auth.uid()::text;
    caller_role text := shared_require_role(p_group_id, ARRAY['owner', 'admin', 'member']);
    previous text;
BEGIN
    SELECT g.owner_user_id INTO previous FROM shared_groups g WHERE g.id = p_group_id FOR UPDATE;
    IF caller_role = 'owner' THEN
        RETURN QUERY SELECT previous;
        RETURN;
    END IF;
    IF EXISTS (SELECT FROM shared_group_members m WHERE m.group_id = p_group_id AND m.status = 'active' AND m.role = 'owner') THEN
        RAISE EXCEPTION 'owner_still_active' USING ERRCODE = 'P0001';
    END IF;
    IF caller_role <> 'admin' AND EXISTS (
        SELECT FROM shared_group_members m WHERE m.group_id = p_group_id AND m.status = 'active' AND m.role = 'admin') THEN
        RAISE EXCEPTION 'admin_priority' USING ERRCODE = 'P0001';
    END IF;
    UPDATE shared_group_members m SET role = 'admin', updated_at = now() WHERE m.group_id = p_group_id AND m.role = 'owner';
    UPDATE shared_group_members m SET role = 'owner', updated_at = now() WHERE m.group_id = p_group_id AND m.user_id = caller;
    UPDATE shared_groups g SET owner_user_id = caller, updated_at = now() WHERE g.id = p_group_id;
    RETURN QUERY SELECT nullif(previous, '');
END
$$;

CREATE FUNCTION public.transfer_shared_ledger_owner_v1(p_group_id text, p_new_owner_user_id text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM shared_require_role(p_group_id, ARRAY['owner']);
    IF p_new_owner_user_id IS NULL OR p_new_owner_user_id = auth.uid()::text OR NOT EXISTS (
        SELECT FROM shared_group_members m WHERE m.group_id = p_group_id AND m.user_id = p_new_owner_user_id AND m.status = 'active') THEN
        RAISE EXCEPTION 'not_authorized' USING ERRCODE = '42501';
    END IF;
    UPDATE shared_group_members SET role = 'admin', updated_at = now() WHERE group_id = p_group_id AND user_id = auth.uid()::text;
    UPDATE shared_group_members SET role = 'owner', updated_at = now() WHERE group_id = p_group_id AND user_id = p_new_owner_user_id;
    UPDATE shared_groups SET owner_user_id = p_new_owner_user_id, updated_at = now() WHERE id = p_group_id;
END
$$;

CREATE FUNCTION public.update_shared_ledger_member_role_v1(p_group_id text, p_member_user_id text, p_role text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM shared_require_role(p_group_id, ARRAY['owner']);
    IF p_role IS NULL OR p_role NOT IN ('admin', 'member') THEN
        RAISE EXCEPTION 'invalid_member_role' USING ERRCODE = 'P0001';
    END IF;
    UPDATE shared_group_members SET role = p_role, updated_at = now()
    WHERE group_id = p_group_id AND user_id = p_member_user_id AND status = 'active' AND role <> 'owner'
      AND user_id <> auth.uid()::text;
    IF NOT FOUND THEN RAISE EXCEPTION 'not_authorized' USING ERRCODE = '42501'; END IF;
END
$$;

-- The owner removes admins and members, an admin removes members; nobody
-- removes the owner or themselves.
CREATE FUNCTION public.remove_shared_ledger_member_v1(p_group_id text, p_member_user_id text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    caller_role text := shared_require_role(p_group_id, ARRAY['owner', 'admin']);
BEGIN
    UPDATE shared_group_members SET status = 'removed', updated_at = now()
    WHERE group_id = p_group_id AND user_id = p_member_user_id AND status = 'active' AND user_id <> auth.uid()::text
      AND (role = 'member' OR (role = 'admin' AND caller_role = 'owner'));
    IF NOT FOUND THEN RAISE EXCEPTION 'not_authorized' USING ERRCODE = '42501'; END IF;
END
$$;

CREATE FUNCTION public.delete_shared_category_moving_expenses_v1(p_group_id text, p_category_id text, p_move_to_category_id text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM shared_require_role(p_group_id, ARRAY['owner', 'admin']);
    IF p_category_id IS NOT DISTINCT FROM p_move_to_category_id
        OR NOT EXISTS (SELECT FROM sync_shared_categories c WHERE c.group_id = p_group_id AND c.cloud_id = p_category_id AND c.deleted_at IS NULL)
        OR NOT EXISTS (SELECT FROM sync_shared_categories c WHERE c.group_id = p_group_id AND c.cloud_id = p_move_to_category_id AND c.deleted_at IS NULL) THEN
        RAISE EXCEPTION 'category_not_found' USING ERRCODE = 'P0001';
    END IF;
    UPDATE sync_shared_expenses SET shared_category_id = p_move_to_category_id, updated_at = now(),
        updated_by_user_id = auth.uid()::text
    WHERE group_id = p_group_id AND shared_category_id = p_category_id AND deleted_at IS NULL;
    UPDATE sync_shared_categories SET deleted_at = now(), updated_at = now()
    WHERE group_id = p_group_id AND cloud_id = p_category_id;
END
$$;

REVOKE ALL ON FUNCTION public.shared_valid_name(text) FROM PUBLIC;
DO $$
DECLARE
    fn text;
BEGIN
    FOR fn IN SELECT p.oid::regprocedure::text FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
              WHERE n.nspname = 'public' AND (p.proname LIKE '%shared_ledger%' OR p.proname = 'delete_shared_category_moving_expenses_v1')
    LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', fn);
        EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO authenticated', fn);
    END LOOP;
END $$;
