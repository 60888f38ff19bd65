-- Shared ledgers: groups, their members and invites (reached through the
-- procedures of the next file only), and the group-keyed tables of their
-- data. A group's rows reach its active members while the group is active;
-- expenses, incomes and attachments are written by any member in their own
-- name and by the owner and admins; categories, budgets and their histories
-- by the owner and admins; the activity log is inserted in the caller's own
-- name and never changed. Rows are soft-deleted: no policy deletes.
CREATE TABLE public.shared_groups (
    id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
    name text NOT NULL,
    owner_user_id text NOT NULL,
    status text NOT NULL DEFAULT 'active',
    created_at timestamptz DEFAULT now(),
    updated_at timestamptz DEFAULT now(),
    deleted_at timestamptz,
    deleted_by_user_id text,
    purge_after_at timestamptz
);
CREATE TABLE public.shared_group_members (
    group_id text NOT NULL REFERENCES public.shared_groups (id) ON DELETE CASCADE,
    user_id text NOT NULL,
    role text NOT NULL CHECK (role IN ('owner', 'admin', 'member')),
    status text NOT NULL CHECK (status IN ('active', 'left', 'removed')),
    joined_at timestamptz,
    created_at timestamptz DEFAULT now(),
    updated_at timestamptz DEFAULT now(),
    PRIMARY KEY (group_id, user_id)
);
CREATE INDEX shared_group_members_user ON public.shared_group_members (user_id, status);
CREATE TABLE public.shared_group_invites (
    invite_code text PRIMARY KEY,
    group_id text NOT NULL REFERENCES public.shared_groups (id) ON DELETE CASCADE,
    created_by_user_id text NOT NULL,
    expires_at timestamptz NOT NULL,
    used_at timestamptz,
    used_by_user_id text,
    created_at timestamptz DEFAULT now()
);
ALTER TABLE public.shared_groups ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.shared_group_members ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.shared_group_invites ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.shared_groups, public.shared_group_members, public.shared_group_invites
    TO anon, authenticated;

-- The caller's active groups (and those they manage), computed once per
-- statement: the policies compare each row's group with this list.
CREATE FUNCTION public.shared_active_group_ids() RETURNS text[]
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT coalesce(array_agg(m.group_id), '{}')
    FROM shared_group_members m JOIN shared_groups g ON g.id = m.group_id
    WHERE m.user_id = auth.uid()::text AND m.status = 'active' AND g.status = 'active' AND g.deleted_at IS NULL
$$;
CREATE FUNCTION public.shared_managed_group_ids() RETURNS text[]
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT coalesce(array_agg(m.group_id), '{}')
    FROM shared_group_members m JOIN shared_groups g ON g.id = m.group_id
    WHERE m.user_id = auth.uid()::text AND m.status = 'active' AND m.role IN ('owner', 'admin')
      AND g.status = 'active' AND g.deleted_at IS NULL
$$;
GRANT EXECUTE ON FUNCTION public.shared_active_group_ids(), public.shared_managed_group_ids() TO authenticated;

CREATE POLICY shared_groups_read ON public.shared_groups FOR SELECT TO authenticated
    USING (id = ANY ((SELECT public.shared_active_group_ids())::text[]));

CREATE TABLE public.sync_shared_expenses (
    group_id text NOT NULL,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    shared_category_id text,
    created_by_user_id text DEFAULT auth.uid()::text,
    updated_by_user_id text,
    store text,
    amount double precision,
    date jsonb,
    original_text text,
    image_path text,
    items jsonb,
    memo text,
    is_fixed_expense jsonb,
    fixed_expense_id text,
    is_installment jsonb,
    installment_months jsonb,
    installment_current jsonb,
    installment_group_id text,
    is_early_payoff jsonb,
    is_excluded_from_budget jsonb,
    input_source text,
    ai_suggested_category_id text,
    payment_method_id text,
    image_uploaded_at timestamptz,
    image_purged_at timestamptz,
    created_at timestamptz DEFAULT now(),
    updated_at timestamptz DEFAULT now(),
    deleted_at timestamptz,
    PRIMARY KEY (group_id, cloud_id)
);
CREATE INDEX sync_shared_expenses_version ON public.sync_shared_expenses (group_id, sync_version);
CREATE TRIGGER sync_shared_expenses_stamp BEFORE INSERT OR UPDATE ON public.sync_shared_expenses FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('group_id');
ALTER TABLE public.sync_shared_expenses ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_shared_expenses TO anon, authenticated;
CREATE POLICY sync_shared_expenses_read ON public.sync_shared_expenses FOR SELECT TO authenticated USING (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]));
CREATE POLICY sync_shared_expenses_insert ON public.sync_shared_expenses FOR INSERT TO authenticated WITH CHECK (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]) AND (created_by_user_id = auth.uid()::text OR group_id = ANY ((SELECT public.shared_managed_group_ids())::text[])));
CREATE POLICY sync_shared_expenses_update ON public.sync_shared_expenses FOR UPDATE TO authenticated USING (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]) AND (created_by_user_id = auth.uid()::text OR group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]))) WITH CHECK (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]) AND (created_by_user_id = auth.uid()::text OR group_id = ANY ((SELECT public.shared_managed_group_ids())::text[])));

CREATE TABLE public.sync_shared_expense_attachments (
    group_id text NOT NULL,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    expense_cloud_id text,
    created_by_user_id text DEFAULT auth.uid()::text,
    type text,
    file_name text,
    image_uploaded_at timestamptz,
    image_purged_at timestamptz,
    created_at timestamptz DEFAULT now(),
    updated_at timestamptz DEFAULT now(),
    deleted_at timestamptz,
    PRIMARY KEY (group_id, cloud_id)
);
CREATE INDEX sync_shared_expense_attachments_version ON public.sync_shared_expense_attachments (group_id, sync_version);
CREATE TRIGGER sync_shared_expense_attachments_stamp BEFORE INSERT OR UPDATE ON public.sync_shared_expense_attachments FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('group_id');
ALTER TABLE public.sync_shared_expense_attachments ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_shared_expense_attachments TO anon, authenticated;
CREATE POLICY sync_shared_expense_attachments_read ON public.sync_shared_expense_attachments FOR SELECT TO authenticated USING (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]));
CREATE POLICY sync_shared_expense_attachments_insert ON public.sync_shared_expense_attachments FOR INSERT TO authenticated WITH CHECK (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]) AND (created_by_user_id = auth.uid()::text OR group_id = ANY ((SELECT public.shared_managed_group_ids())::text[])));
CREATE POLICY sync_shared_expense_attachments_update ON public.sync_shared_expense_attachments FOR UPDATE TO authenticated USING (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]) AND (created_by_user_id = auth.uid()::text OR group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]))) WITH CHECK (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]) AND (created_by_user_id = auth.uid()::text OR group_id = ANY ((SELECT public.shared_managed_group_ids())::text[])));

CREATE TABLE public.sync_shared_incomes (
    group_id text NOT NULL,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    shared_income_category_id text,
    created_by_user_id text DEFAULT auth.uid()::text,
    amount double precision,
    date jsonb,
    source text,
    memo text,
    is_fixed_income jsonb,
    fixed_income_id text,
    created_at timestamptz DEFAULT now(),
    updated_at timestamptz DEFAULT now(),
    deleted_at timestamptz,
    PRIMARY KEY (group_id, cloud_id)
);
CREATE INDEX sync_shared_incomes_version ON public.sync_shared_incomes (group_id, sync_version);
CREATE TRIGGER sync_shared_incomes_stamp BEFORE INSERT OR UPDATE ON public.sync_shared_incomes FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('group_id');
ALTER TABLE public.sync_shared_incomes ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_shared_incomes TO anon, authenticated;
CREATE POLICY sync_shared_incomes_read ON public.sync_shared_incomes FOR SELECT TO authenticated USING (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]));
CREATE POLICY sync_shared_incomes_insert ON public.sync_shared_incomes FOR INSERT TO authenticated WITH CHECK (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]) AND (created_by_user_id = auth.uid()::text OR group_id = ANY ((SELECT public.shared_managed_group_ids())::text[])));
CREATE POLICY sync_shared_incomes_update ON public.sync_shared_incomes FOR UPDATE TO authenticated USING (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]) AND (created_by_user_id = auth.uid()::text OR group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]))) WITH CHECK (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]) AND (created_by_user_id = auth.uid()::text OR group_id = ANY ((SELECT public.shared_managed_group_ids())::text[])));

CREATE TABLE public.sync_shared_income_categories (
    group_id text NOT NULL,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    name text,
    icon_name text,
    sort_order jsonb,
    is_seed jsonb,
    created_at timestamptz DEFAULT now(),
    updated_at timestamptz DEFAULT now(),
    deleted_at timestamptz,
    PRIMARY KEY (group_id, cloud_id)
);
CREATE INDEX sync_shared_income_categories_version ON public.sync_shared_income_categories (group_id, sync_version);
CREATE TRIGGER sync_shared_income_categories_stamp BEFORE INSERT OR UPDATE ON public.sync_shared_income_categories FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('group_id');
ALTER TABLE public.sync_shared_income_categories ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_shared_income_categories TO anon, authenticated;
CREATE POLICY sync_shared_income_categories_read ON public.sync_shared_income_categories FOR SELECT TO authenticated USING (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]));
CREATE POLICY sync_shared_income_categories_insert ON public.sync_shared_income_categories FOR INSERT TO authenticated WITH CHECK (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]));
CREATE POLICY sync_shared_income_categories_update ON public.sync_shared_income_categories FOR UPDATE TO authenticated USING (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[])) WITH CHECK (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]));

CREATE TABLE public.sync_shared_categories (
    group_id text NOT NULL,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    name text,
    emoji text,
    sort_order jsonb,
    is_default jsonb,
    budget_amount jsonb,
    created_at timestamptz DEFAULT now(),
    updated_at timestamptz DEFAULT now(),
    deleted_at timestamptz,
    PRIMARY KEY (group_id, cloud_id)
);
CREATE INDEX sync_shared_categories_version ON public.sync_shared_categories (group_id, sync_version);
CREATE TRIGGER sync_shared_categories_stamp BEFORE INSERT OR UPDATE ON public.sync_shared_categories FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('group_id');
ALTER TABLE public.sync_shared_categories ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_shared_categories TO anon, authenticated;
CREATE POLICY sync_shared_categories_read ON public.sync_shared_categories FOR SELECT TO authenticated USING (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]));
CREATE POLICY sync_shared_categories_insert ON public.sync_shared_categories FOR INSERT TO authenticated WITH CHECK (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]));
CREATE POLICY sync_shared_categories_update ON public.sync_shared_categories FOR UPDATE TO authenticated USING (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[])) WITH CHECK (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]));

CREATE TABLE public.sync_shared_category_budget_history (
    group_id text NOT NULL,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    shared_category_id text,
    budget_amount jsonb,
    created_at timestamptz DEFAULT now(),
    updated_at timestamptz DEFAULT now(),
    deleted_at timestamptz,
    PRIMARY KEY (group_id, cloud_id)
);
CREATE INDEX sync_shared_category_budget_history_version ON public.sync_shared_category_budget_history (group_id, sync_version);
CREATE TRIGGER sync_shared_category_budget_history_stamp BEFORE INSERT OR UPDATE ON public.sync_shared_category_budget_history FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('group_id');
ALTER TABLE public.sync_shared_category_budget_history ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_shared_category_budget_history TO anon, authenticated;
CREATE POLICY sync_shared_category_budget_history_read ON public.sync_shared_category_budget_history FOR SELECT TO authenticated USING (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]));
CREATE POLICY sync_shared_category_budget_history_insert ON public.sync_shared_category_budget_history FOR INSERT TO authenticated WITH CHECK (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]));
CREATE POLICY sync_shared_category_budget_history_update ON public.sync_shared_category_budget_history FOR UPDATE TO authenticated USING (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[])) WITH CHECK (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]));

CREATE TABLE public.sync_shared_budgets (
    group_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    monthly_budget jsonb,
    income jsonb,
    fixed_expenses jsonb,
    start_day jsonb,
    use_last_day_of_month jsonb,
    daily_seed_amount jsonb,
    rollover_enabled jsonb,
    included_category_ids jsonb,
    budget_type text,
    total_budget jsonb,
    period_start_date jsonb,
    period_end_date jsonb,
    created_at timestamptz DEFAULT now(),
    updated_at timestamptz DEFAULT now(),
    deleted_at timestamptz,
    PRIMARY KEY (group_id)
);
CREATE INDEX sync_shared_budgets_version ON public.sync_shared_budgets (group_id, sync_version);
CREATE TRIGGER sync_shared_budgets_stamp BEFORE INSERT OR UPDATE ON public.sync_shared_budgets FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('group_id');
ALTER TABLE public.sync_shared_budgets ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_shared_budgets TO anon, authenticated;
CREATE POLICY sync_shared_budgets_read ON public.sync_shared_budgets FOR SELECT TO authenticated USING (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]));
CREATE POLICY sync_shared_budgets_insert ON public.sync_shared_budgets FOR INSERT TO authenticated WITH CHECK (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]));
CREATE POLICY sync_shared_budgets_update ON public.sync_shared_budgets FOR UPDATE TO authenticated USING (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[])) WITH CHECK (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]));

CREATE TABLE public.sync_shared_budget_history (
    group_id text NOT NULL,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    budget jsonb,
    start_day jsonb,
    use_last_day_of_month jsonb,
    daily_seed_amount jsonb,
    rollover_enabled jsonb,
    included_category_ids jsonb,
    budget_type text,
    created_at timestamptz DEFAULT now(),
    updated_at timestamptz DEFAULT now(),
    deleted_at timestamptz,
    PRIMARY KEY (group_id, cloud_id)
);
CREATE INDEX sync_shared_budget_history_version ON public.sync_shared_budget_history (group_id, sync_version);
CREATE TRIGGER sync_shared_budget_history_stamp BEFORE INSERT OR UPDATE ON public.sync_shared_budget_history FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('group_id');
ALTER TABLE public.sync_shared_budget_history ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_shared_budget_history TO anon, authenticated;
CREATE POLICY sync_shared_budget_history_read ON public.sync_shared_budget_history FOR SELECT TO authenticated USING (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]));
CREATE POLICY sync_shared_budget_history_insert ON public.sync_shared_budget_history FOR INSERT TO authenticated WITH CHECK (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]));
CREATE POLICY sync_shared_budget_history_update ON public.sync_shared_budget_history FOR UPDATE TO authenticated USING (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[])) WITH CHECK (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]));

CREATE TABLE public.sync_shared_custom_budgets (
    group_id text NOT NULL,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    name text,
    emoji text,
    amount double precision,
    category_ids jsonb,
    period_type text,
    start_date jsonb,
    end_date jsonb,
    recur_interval_days jsonb,
    rollover_enabled jsonb,
    created_at timestamptz DEFAULT now(),
    updated_at timestamptz DEFAULT now(),
    deleted_at timestamptz,
    PRIMARY KEY (group_id, cloud_id)
);
CREATE INDEX sync_shared_custom_budgets_version ON public.sync_shared_custom_budgets (group_id, sync_version);
CREATE TRIGGER sync_shared_custom_budgets_stamp BEFORE INSERT OR UPDATE ON public.sync_shared_custom_budgets FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('group_id');
ALTER TABLE public.sync_shared_custom_budgets ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_shared_custom_budgets TO anon, authenticated;
CREATE POLICY sync_shared_custom_budgets_read ON public.sync_shared_custom_budgets FOR SELECT TO authenticated USING (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]));
CREATE POLICY sync_shared_custom_budgets_insert ON public.sync_shared_custom_budgets FOR INSERT TO authenticated WITH CHECK (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]));
CREATE POLICY sync_shared_custom_budgets_update ON public.sync_shared_custom_budgets FOR UPDATE TO authenticated USING (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[])) WITH CHECK (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]));

CREATE TABLE public.sync_shared_custom_budget_history (
    group_id text NOT NULL,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    custom_budget_cloud_id text,
    amount double precision,
    category_ids jsonb,
    rollover_enabled jsonb,
    effective_from jsonb,
    created_at timestamptz DEFAULT now(),
    updated_at timestamptz DEFAULT now(),
    deleted_at timestamptz,
    PRIMARY KEY (group_id, cloud_id)
);
CREATE INDEX sync_shared_custom_budget_history_version ON public.sync_shared_custom_budget_history (group_id, sync_version);
CREATE TRIGGER sync_shared_custom_budget_history_stamp BEFORE INSERT OR UPDATE ON public.sync_shared_custom_budget_history FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('group_id');
ALTER TABLE public.sync_shared_custom_budget_history ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_shared_custom_budget_history TO anon, authenticated;
CREATE POLICY sync_shared_custom_budget_history_read ON public.sync_shared_custom_budget_history FOR SELECT TO authenticated USING (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]));
CREATE POLICY sync_shared_custom_budget_history_insert ON public.sync_shared_custom_budget_history FOR INSERT TO authenticated WITH CHECK (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]));
CREATE POLICY sync_shared_custom_budget_history_update ON public.sync_shared_custom_budget_history FOR UPDATE TO authenticated USING (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[])) WITH CHECK (group_id = ANY ((SELECT public.shared_managed_group_ids())::text[]));

CREATE TABLE public.sync_shared_activity (
    id text NOT NULL DEFAULT gen_random_uuid()::text,
    group_id text NOT NULL,
    sync_version bigint NOT NULL,
    actor_user_id text NOT NULL,
    action text NOT NULL,
    target_kind text,
    target_cloud_id text,
    summary_store text,
    summary_amount double precision,
    summary_date jsonb,
    created_at timestamptz DEFAULT now(),
    PRIMARY KEY (id)
);
CREATE INDEX sync_shared_activity_version ON public.sync_shared_activity (group_id, sync_version);
CREATE TRIGGER sync_shared_activity_stamp BEFORE INSERT OR UPDATE ON public.sync_shared_activity FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('group_id');
ALTER TABLE public.sync_shared_activity ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_shared_activity TO anon, authenticated;
CREATE POLICY sync_shared_activity_read ON public.sync_shared_activity FOR SELECT TO authenticated USING (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]));
CREATE POLICY sync_shared_activity_insert ON public.sync_shared_activity FOR INSERT TO authenticated WITH CHECK (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]) AND actor_user_id = auth.uid()::text);

CREATE TABLE public.sync_shared_payment_methods (
    group_id text NOT NULL,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    name text,
    type text,
    aliases jsonb,
    sort_order jsonb,
    source_device text,
    created_at timestamptz,
    updated_at timestamptz,
    deleted_at timestamptz,
    PRIMARY KEY (group_id, cloud_id)
);
CREATE INDEX sync_shared_payment_methods_version ON public.sync_shared_payment_methods (group_id, sync_version);
CREATE TRIGGER sync_shared_payment_methods_stamp BEFORE INSERT OR UPDATE ON public.sync_shared_payment_methods FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('group_id');
ALTER TABLE public.sync_shared_payment_methods ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_shared_payment_methods TO anon, authenticated;
CREATE POLICY sync_shared_payment_methods_members ON public.sync_shared_payment_methods FOR ALL TO authenticated
    USING (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]))
    WITH CHECK (group_id = ANY ((SELECT public.shared_active_group_ids())::text[]));
