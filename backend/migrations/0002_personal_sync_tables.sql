-- The personal sync tables: every row belongs to the signed-in user who
-- wrote it (the owner column defaults to them and the policy holds every
-- read and write to it); `sync_version` is stamped on every write.

CREATE TABLE public.sync_categories (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    name text,
    emoji text,
    sort_order jsonb,
    is_default jsonb,
    budget_amount jsonb,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_categories_version ON public.sync_categories (user_id, sync_version);
CREATE TRIGGER sync_categories_stamp BEFORE INSERT OR UPDATE ON public.sync_categories FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_categories ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_categories_owner ON public.sync_categories FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_categories TO anon, authenticated;

CREATE TABLE public.sync_expenses (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    store text,
    amount double precision,
    category_id text,
    date jsonb,
    original_text text,
    image_path text,
    items jsonb,
    memo text,
    is_refunded jsonb,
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
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_expenses_version ON public.sync_expenses (user_id, sync_version);
CREATE TRIGGER sync_expenses_stamp BEFORE INSERT OR UPDATE ON public.sync_expenses FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_expenses ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_expenses_owner ON public.sync_expenses FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_expenses TO anon, authenticated;

CREATE TABLE public.sync_fixed_expenses (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    name text,
    amount double precision,
    payment_day jsonb,
    category_id text,
    is_active jsonb,
    last_registered_month jsonb,
    skipped_months jsonb,
    is_excluded_from_budget jsonb,
    created_at jsonb,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_fixed_expenses_version ON public.sync_fixed_expenses (user_id, sync_version);
CREATE TRIGGER sync_fixed_expenses_stamp BEFORE INSERT OR UPDATE ON public.sync_fixed_expenses FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_fixed_expenses ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_fixed_expenses_owner ON public.sync_fixed_expenses FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_fixed_expenses TO anon, authenticated;

CREATE TABLE public.sync_budget_history (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    budget jsonb,
    start_day jsonb,
    use_last_day_of_month jsonb,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_budget_history_version ON public.sync_budget_history (user_id, sync_version);
CREATE TRIGGER sync_budget_history_stamp BEFORE INSERT OR UPDATE ON public.sync_budget_history FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_budget_history ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_budget_history_owner ON public.sync_budget_history FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_budget_history TO anon, authenticated;

CREATE TABLE public.sync_monthly_budget_history (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    year jsonb,
    month jsonb,
    budget jsonb,
    spent jsonb,
    saved jsonb,
    status text,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_monthly_budget_history_version ON public.sync_monthly_budget_history (user_id, sync_version);
CREATE TRIGGER sync_monthly_budget_history_stamp BEFORE INSERT OR UPDATE ON public.sync_monthly_budget_history FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_monthly_budget_history ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_monthly_budget_history_owner ON public.sync_monthly_budget_history FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_monthly_budget_history TO anon, authenticated;

CREATE TABLE public.sync_category_budget_history (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    category_id text,
    budget_amount jsonb,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_category_budget_history_version ON public.sync_category_budget_history (user_id, sync_version);
CREATE TRIGGER sync_category_budget_history_stamp BEFORE INSERT OR UPDATE ON public.sync_category_budget_history FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_category_budget_history ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_category_budget_history_owner ON public.sync_category_budget_history FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_category_budget_history TO anon, authenticated;

CREATE TABLE public.sync_no_spend_days (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    date jsonb,
    daily_budget_saved jsonb,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_no_spend_days_version ON public.sync_no_spend_days (user_id, sync_version);
CREATE TRIGGER sync_no_spend_days_stamp BEFORE INSERT OR UPDATE ON public.sync_no_spend_days FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_no_spend_days ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_no_spend_days_owner ON public.sync_no_spend_days FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_no_spend_days TO anon, authenticated;

CREATE TABLE public.sync_streak_history (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    start_date jsonb,
    end_date jsonb,
    length jsonb,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_streak_history_version ON public.sync_streak_history (user_id, sync_version);
CREATE TRIGGER sync_streak_history_stamp BEFORE INSERT OR UPDATE ON public.sync_streak_history FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_streak_history ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_streak_history_owner ON public.sync_streak_history FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_streak_history TO anon, authenticated;

CREATE TABLE public.sync_gifticons (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    image_path text,
    barcode_crop_path text,
    product_crop_path text,
    barcode_value text,
    barcode_format text,
    brand text,
    product_name text,
    expiry_date jsonb,
    memo text,
    status text,
    used_at jsonb,
    ai_recognized jsonb,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_gifticons_version ON public.sync_gifticons (user_id, sync_version);
CREATE TRIGGER sync_gifticons_stamp BEFORE INSERT OR UPDATE ON public.sync_gifticons FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_gifticons ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_gifticons_owner ON public.sync_gifticons FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_gifticons TO anon, authenticated;

CREATE TABLE public.sync_custom_budgets (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    name text,
    emoji text,
    amount double precision,
    category_ids jsonb,
    period_type text,
    start_date jsonb,
    end_date jsonb,
    recur_interval_days jsonb,
    rollover_enabled jsonb,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_custom_budgets_version ON public.sync_custom_budgets (user_id, sync_version);
CREATE TRIGGER sync_custom_budgets_stamp BEFORE INSERT OR UPDATE ON public.sync_custom_budgets FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_custom_budgets ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_custom_budgets_owner ON public.sync_custom_budgets FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_custom_budgets TO anon, authenticated;

CREATE TABLE public.sync_custom_budget_history (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    custom_budget_id text,
    amount double precision,
    category_ids jsonb,
    rollover_enabled jsonb,
    effective_from jsonb,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_custom_budget_history_version ON public.sync_custom_budget_history (user_id, sync_version);
CREATE TRIGGER sync_custom_budget_history_stamp BEFORE INSERT OR UPDATE ON public.sync_custom_budget_history FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_custom_budget_history ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_custom_budget_history_owner ON public.sync_custom_budget_history FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_custom_budget_history TO anon, authenticated;

CREATE TABLE public.sync_budget_period_settings (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    period_type text,
    period_days jsonb,
    anchor_date jsonb,
    rollover_enabled jsonb,
    included_category_ids jsonb,
    daily_seed_amount jsonb,
    effective_from jsonb,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_budget_period_settings_version ON public.sync_budget_period_settings (user_id, sync_version);
CREATE TRIGGER sync_budget_period_settings_stamp BEFORE INSERT OR UPDATE ON public.sync_budget_period_settings FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_budget_period_settings ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_budget_period_settings_owner ON public.sync_budget_period_settings FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_budget_period_settings TO anon, authenticated;

CREATE TABLE public.sync_income_categories (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    name text,
    icon_name text,
    sort_order jsonb,
    is_seed jsonb,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_income_categories_version ON public.sync_income_categories (user_id, sync_version);
CREATE TRIGGER sync_income_categories_stamp BEFORE INSERT OR UPDATE ON public.sync_income_categories FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_income_categories ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_income_categories_owner ON public.sync_income_categories FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_income_categories TO anon, authenticated;

CREATE TABLE public.sync_incomes (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    amount double precision,
    category_id text,
    date jsonb,
    source text,
    memo text,
    is_fixed_income jsonb,
    fixed_income_id text,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_incomes_version ON public.sync_incomes (user_id, sync_version);
CREATE TRIGGER sync_incomes_stamp BEFORE INSERT OR UPDATE ON public.sync_incomes FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_incomes ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_incomes_owner ON public.sync_incomes FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_incomes TO anon, authenticated;

CREATE TABLE public.sync_payment_methods (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    name text,
    type text,
    aliases jsonb,
    alert_amount jsonb,
    alert_start_day jsonb,
    sort_order jsonb,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_payment_methods_version ON public.sync_payment_methods (user_id, sync_version);
CREATE TRIGGER sync_payment_methods_stamp BEFORE INSERT OR UPDATE ON public.sync_payment_methods FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_payment_methods ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_payment_methods_owner ON public.sync_payment_methods FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_payment_methods TO anon, authenticated;

CREATE TABLE public.sync_expense_attachments (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    cloud_id text NOT NULL,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    expense_cloud_id text,
    type text,
    file_name text,
    image_uploaded_at timestamptz,
    image_purged_at timestamptz,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id, cloud_id)
);
CREATE INDEX sync_expense_attachments_version ON public.sync_expense_attachments (user_id, sync_version);
CREATE TRIGGER sync_expense_attachments_stamp BEFORE INSERT OR UPDATE ON public.sync_expense_attachments FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_expense_attachments ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_expense_attachments_owner ON public.sync_expense_attachments FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_expense_attachments TO anon, authenticated;

CREATE TABLE public.sync_budgets (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    cloud_id text,
    monthly_budget jsonb,
    income jsonb,
    fixed_expenses jsonb,
    start_day jsonb,
    use_last_day_of_month jsonb,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id)
);
CREATE INDEX sync_budgets_version ON public.sync_budgets (user_id, sync_version);
CREATE TRIGGER sync_budgets_stamp BEFORE INSERT OR UPDATE ON public.sync_budgets FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_budgets ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_budgets_owner ON public.sync_budgets FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_budgets TO anon, authenticated;

CREATE TABLE public.sync_user_stats (
    user_id text NOT NULL DEFAULT auth.uid()::text,
    sync_version bigint NOT NULL,
    source_device text,
    deleted_at timestamptz,
    cloud_id text,
    current_streak jsonb,
    best_streak jsonb,
    last_no_spend_date jsonb,
    previous_best_streak jsonb,
    last_celebration_shown_at jsonb,
    consecutive_over_budget_days jsonb,
    last_ended_streak jsonb,
    streak_ended_notified jsonb,
    last_over_budget_shown_at jsonb,
    over_budget_shown_when_monthly_exhausted jsonb,
    created_at timestamptz,
    updated_at timestamptz,
    PRIMARY KEY (user_id)
);
CREATE INDEX sync_user_stats_version ON public.sync_user_stats (user_id, sync_version);
CREATE TRIGGER sync_user_stats_stamp BEFORE INSERT OR UPDATE ON public.sync_user_stats FOR EACH ROW EXECUTE FUNCTION public.stamp_sync_version('user_id');
ALTER TABLE public.sync_user_stats ENABLE ROW LEVEL SECURITY;
CREATE POLICY sync_user_stats_owner ON public.sync_user_stats FOR ALL TO authenticated USING (user_id = auth.uid()::text) WITH CHECK (user_id = auth.uid()::text);
GRANT SELECT, INSERT, UPDATE, DELETE ON public.sync_user_stats TO anon, authenticated;

