/*
 * Declares the tables and the image bucket that personal sync uses, as data, and registers them
 * with the backend. Two arrays of table names and column lists drive two loops: tables with many
 * rows per user, and tables with one record per user. The loops differ in the primary key;
 * versioning, column parsing and defaults are set the same way in both. A further table of either
 * sort therefore needs an entry in the right array and no new code.
 */
#include "personal_sync_backend.h"

#include "dev_backend.h"

namespace quillet::devbackend {

namespace {

// Every table's columns as the desktop writes and reads them: the local
// columns (the expense and category ones under their backend names) without
// the local id and dirty flag, and the backend's owner, key and version.
struct SyncTableColumns {
    // The name without its "sync_" prefix, which registration adds: "expenses" becomes
    // "sync_expenses".
    const char* table;
    // Names separated by blanks, some with a type after a colon, in the form columnsOf takes.
    const char* columns;
};

// Adjacent string literals are joined into one, so the blank at the end is needed: without it
// "deleted_at:timestamp" and the following "name:text" would run together as one word. The same
// holds for each continued line in the lists below. The macros are undefined after the arrays to
// keep them out of later code.
#define QUILLET_SYNC_ROW_COLUMNS \
    "user_id:text! cloud_id:text! sync_version source_device:text deleted_at:timestamp "
// Here cloud_id is an ordinary column without the "!" mark, because it is not part of these
// tables' key.
#define QUILLET_SYNC_RECORD_COLUMNS "user_id:text! sync_version source_device:text deleted_at:timestamp cloud_id:text "

// Each table here is keyed by user_id and cloud_id together, so its list has to start with the
// shared columns that contain both. References between tables, such as category_id or
// expense_cloud_id, are plain text columns; nothing in this list ties them to a row of the other
// table.
const SyncTableColumns kRowTables[] = {
    {"categories", QUILLET_SYNC_ROW_COLUMNS
     "name:text emoji:text sort_order is_default budget_amount created_at:timestamp updated_at:timestamp"},
    {"expenses", QUILLET_SYNC_ROW_COLUMNS
     "store:text amount:number category_id:text date original_text:text image_path:text items memo:text is_refunded "
     "is_fixed_expense fixed_expense_id:text is_installment installment_months installment_current "
     "installment_group_id:text is_early_payoff is_excluded_from_budget input_source:text "
     "ai_suggested_category_id:text payment_method_id:text image_uploaded_at:timestamp image_purged_at:timestamp "
     "created_at:timestamp updated_at:timestamp"},
    {"fixed_expenses", QUILLET_SYNC_ROW_COLUMNS
     "name:text amount:number payment_day category_id:text is_active last_registered_month skipped_months "
     "is_excluded_from_budget created_at updated_at:timestamp"},
    {"budget_history", QUILLET_SYNC_ROW_COLUMNS
     "budget start_day use_last_day_of_month created_at:timestamp updated_at:timestamp"},
    {"monthly_budget_history", QUILLET_SYNC_ROW_COLUMNS
     "year month budget spent saved status:text created_at:timestamp updated_at:timestamp"},
    {"category_budget_history", QUILLET_SYNC_ROW_COLUMNS
     "category_id:text budget_amount created_at:timestamp updated_at:timestamp"},
    {"no_spend_days", QUILLET_SYNC_ROW_COLUMNS "date daily_budget_saved created_at:timestamp updated_at:timestamp"},
    {"streak_history", QUILLET_SYNC_ROW_COLUMNS "start_date end_date length created_at:timestamp updated_at:timestamp"},
    {"gifticons", QUILLET_SYNC_ROW_COLUMNS
     "image_path:text barcode_crop_path:text product_crop_path:text barcode_value:text barcode_format:text brand:text "
     "product_name:text expiry_date memo:text status:text used_at ai_recognized created_at:timestamp "
     "updated_at:timestamp"},
    {"custom_budgets", QUILLET_SYNC_ROW_COLUMNS
     "name:text emoji:text amount:number category_ids period_type:text start_date end_date recur_interval_days "
     "rollover_enabled created_at:timestamp updated_at:timestamp"},
    {"custom_budget_history", QUILLET_SYNC_ROW_COLUMNS
     "custom_budget_id:text amount:number category_ids rollover_enabled effective_from created_at:timestamp "
     "updated_at:timestamp"},
    {"budget_period_settings", QUILLET_SYNC_ROW_COLUMNS
     "period_type:text period_days anchor_date rollover_enabled included_category_ids daily_seed_amount "
     "effective_from created_at:timestamp updated_at:timestamp"},
    {"income_categories", QUILLET_SYNC_ROW_COLUMNS
     "name:text icon_name:text sort_order is_seed created_at:timestamp updated_at:timestamp"},
    {"incomes", QUILLET_SYNC_ROW_COLUMNS
     "amount:number category_id:text date source:text memo:text is_fixed_income fixed_income_id:text "
     "created_at:timestamp updated_at:timestamp"},
    {"payment_methods", QUILLET_SYNC_ROW_COLUMNS
     "name:text type:text aliases alert_amount alert_start_day sort_order created_at:timestamp updated_at:timestamp"},
    {"expense_attachments", QUILLET_SYNC_ROW_COLUMNS
     "expense_cloud_id:text type:text file_name:text image_uploaded_at:timestamp image_purged_at:timestamp "
     "created_at:timestamp updated_at:timestamp"},
};
// The two single-record tables are known by the user alone.
const SyncTableColumns kSingleRecordTables[] = {
    {"budgets", QUILLET_SYNC_RECORD_COLUMNS
     "monthly_budget income fixed_expenses start_day use_last_day_of_month created_at:timestamp updated_at:timestamp"},
    {"user_stats", QUILLET_SYNC_RECORD_COLUMNS
     "current_streak best_streak last_no_spend_date previous_best_streak last_celebration_shown_at "
     "consecutive_over_budget_days last_ended_streak streak_ended_notified last_over_budget_shown_at "
     "over_budget_shown_when_monthly_exhausted created_at:timestamp updated_at:timestamp"},
};

#undef QUILLET_SYNC_ROW_COLUMNS
#undef QUILLET_SYNC_RECORD_COLUMNS

// Adds the key when it is absent and leaves a sent value alone, an explicit null included. A row
// written without deleted_at thus still has that field when it is read back. The second parameter
// is unnamed because this default does not depend on it.
void fillSyncDefaults(Json& row, const QString&) {
    if (!row.contains("deleted_at")) row["deleted_at"] = nullptr;
}

}  // namespace

// Meant to run once while a backend is being set up, since it registers each table and the bucket
// anew on every call.
void registerPersonalSyncBackend(DevBackend& backend) {
    // The key joins the owner with the row's id, so two users can hold the same cloud_id without
    // touching each other's rows, while one user writing the same cloud_id again addresses the
    // same row.
    for (const SyncTableColumns& table : kRowTables) {
        backend.registerTable({.name = QStringLiteral("sync_") + QLatin1String(table.table),
                               .primaryKey = {QStringLiteral("user_id"), QStringLiteral("cloud_id")},
                               .syncVersioned = true,
                               .columns = columnsOf(table.columns),
                               .fillDefaults = fillSyncDefaults});
    }
    // With user_id as the whole key a user has one row in each of these tables, sync_budgets and
    // sync_user_stats, whatever cloud_id the row carries. Moving a table between the two arrays
    // changes its key and so which writes meet in the same row.
    for (const SyncTableColumns& table : kSingleRecordTables) {
        backend.registerTable({.name = QStringLiteral("sync_") + QLatin1String(table.table),
                               .primaryKey = {QStringLiteral("user_id")},
                               .syncVersioned = true,
                               .columns = columnsOf(table.columns),
                               .fillDefaults = fillSyncDefaults});
    }
    // Objects lie under the owner's id as the first path segment (the default rule).
    backend.registerBucket({.name = QStringLiteral("expense-images")});
}

}  // namespace quillet::devbackend
