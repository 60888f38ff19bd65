#include "personal_sync_backend.h"

#include "dev_backend.h"

namespace quillet::devbackend {

namespace {

// Local table names of the synced tables; the two single-record ones are
// known by the user alone.
const char* const kRowTables[] = {
    "categories",       "expenses",        "fixed_expenses",         "budget_history",    "monthly_budget_history",
    "category_budget_history", "no_spend_days", "streak_history",    "gifticons",         "custom_budgets",
    "custom_budget_history",   "budget_period_settings", "income_categories", "incomes", "payment_methods",
    "expense_attachments",
};
const char* const kSingleRecordTables[] = {"budgets", "user_stats"};

void fillSyncDefaults(Json& row, const QString&) {
    if (!row.contains("deleted_at")) row["deleted_at"] = nullptr;
}

}  // namespace

void registerPersonalSyncBackend(DevBackend& backend) {
    for (const char* table : kRowTables) {
        backend.registerTable({.name = QStringLiteral("sync_") + QLatin1String(table),
                               .primaryKey = {QStringLiteral("user_id"), QStringLiteral("cloud_id")},
                               .syncVersioned = true,
                               .fillDefaults = fillSyncDefaults});
    }
    for (const char* table : kSingleRecordTables) {
        backend.registerTable({.name = QStringLiteral("sync_") + QLatin1String(table),
                               .primaryKey = {QStringLiteral("user_id")},
                               .syncVersioned = true,
                               .fillDefaults = fillSyncDefaults});
    }
    // Objects lie under the owner's id as the first path segment (the default rule).
    backend.registerBucket({.name = QStringLiteral("expense-images")});
}

}  // namespace quillet::devbackend
