#include "data/schema_migration.h"

#include "core/database/database.h"
#include "core/database/database_error.h"
#include "core/time/instant.h"
#include "data/default_categories.h"
#include "data/expense_budget_check_index.h"
#include "data/expense_category_sum_index.h"
#include "data/expense_database.h"
#include "data/expense_schema.h"
#include "data/expense_text_index.h"
#include "data/legacy_data_repairs.h"
#include "data/ledger_move_journal_tables.h"
#include "data/schema_level.h"
#include "data/shared_ledger_schema.h"
#include "models/notification_settings.h"
#include "platform/clock/clock.h"

#include <sqlite3.h>

namespace quillet {

namespace {
// Each step commits on its own: a crash between steps leaves a file whose
// finished steps are whole and whose unfinished step left nothing behind.
void inStep(Database& database, const std::function<void()>& step) {
    database.transaction(step, Database::TransactionKind::Immediate);
}

void guard(Database& database, const char* table, const char* column, const char* definition) {
    ExpenseDatabase::addColumnIfNotExists(database, QString::fromLatin1(table), QString::fromLatin1(column),
                                          QString::fromLatin1(definition));
}
}  // namespace

const std::vector<SchemaMigration::Step>& SchemaMigration::steps() {
    // A new step goes into this list, which changes the recorded level, so
    // every file runs it once. A change inside a step raises kRevision.
    static const std::vector<Step> list{
        {"new_tables", &SchemaMigration::ensureNewTablesExist},
        {"other_areas", &SchemaMigration::ensureTablesOfOtherAreas},
        {"existing_tables", &SchemaMigration::migrateExistingTables},
        {"sync_schema", &SchemaMigration::ensureSyncSchema},
        {"text_index", &ExpenseTextIndex::ensure},
        {"budget_check_index", &ExpenseBudgetCheckIndex::ensure},
        {"category_sum_index", &ExpenseCategorySumIndex::ensure},
    };
    return list;
}

QString SchemaMigration::level() {
    static const QString text = []() -> QString {
        QStringList names;
        for (const Step& step : steps()) names << QString::fromLatin1(step.name);
        return names.join(QLatin1Char(',')) + QStringLiteral("#") + QString::number(kRevision);
    }();
    return text;
}

void SchemaMigration::run(Database& database) {
    // A current file skips the guards: several hundred schema lookups and a
    // commit per step at every start.
    const bool current = SchemaLevel::isCurrent(database, level());
    if (!current)
        for (const Step& step : steps()) inStep(database, [&] { step.apply(database); });
    runDataCleanups(database, current ? LegacyDataRepairs::Schema::current : LegacyDataRepairs::Schema::checked);
    if (!current) SchemaLevel::record(database, level());
}

void SchemaMigration::ensureNewTablesExist(Database& database) {
    using namespace ExpenseSchema;
    create(database, receiptImages());
    create(database, notificationSettings());
    seedNotificationSettings(database);
    for (const auto* table :
         {&noSpendDays(), &userStats(), &streakHistory(), &fixedExpenses(), &batchReceiptQueue(), &analyzedImages(),
          &budgets(), &monthlyBudgetHistory(), &gifticons(), &customBudgets(), &customBudgetHistory(),
          &budgetPeriodSettings(), &incomeCategories(), &incomes(), &paymentMethods(), &expenseAttachments()})
        create(database, *table);
}

void SchemaMigration::seedNotificationSettings(Database& database) {
    // An older table lacks the newest columns until the column step adds them
    // (with their defaults), so only the columns it has are written.
    const QStringList columns = database.columnNames(QStringLiteral("notification_settings"));
    const Row defaults = NotificationSettings{}.toMap();
    Row seed;
    for (int i = 0; i < defaults.size(); ++i)
        if (columns.contains(defaults.columns()[i])) seed.set(defaults.columns()[i], defaults.values()[i]);
    database.insert(QStringLiteral("notification_settings"), seed, Database::ConflictAction::Ignore);
}

void SchemaMigration::ensureTablesOfOtherAreas(Database& database) {
    ensureExpenseLedgerMoveJournalTable(database);
    ensureIncomeLedgerMoveJournalTable(database);
    SharedLedgerSchema::ensureLocalTables(database);
}

void SchemaMigration::migrateExistingTables(Database& database) {
    guard(database, "batch_receipt_queue", "parsed_time", "TEXT");
    guard(database, "batch_receipt_queue", "source_type", "TEXT NOT NULL DEFAULT 'camera'");
    guard(database, "batch_receipt_queue", "notification_app_name", "TEXT");
    guard(database, "batch_receipt_queue", "notification_package_name", "TEXT");
    guard(database, "batch_receipt_queue", "linked_sources", "TEXT");
    guard(database, "batch_receipt_queue", "parsed_is_excluded_from_budget", "INTEGER");
    guard(database, "batch_receipt_queue", "parsed_category_scope", "TEXT NOT NULL DEFAULT 'personal'");
    guard(database, "batch_receipt_queue", "parsed_category_ref_id", "TEXT");
    guard(database, "batch_receipt_queue", "parsed_shared_group_id", "TEXT");
    guard(database, "batch_receipt_queue", "parsed_memo", "TEXT");
    guard(database, "batch_receipt_queue", "parsed_payment_method_id", "TEXT");
    guard(database, "batch_receipt_queue", "parsed_items", "TEXT");
    guard(database, "batch_receipt_queue", "parsed_date_from_captured_at_fallback", "INTEGER NOT NULL DEFAULT 0");
    guard(database, "batch_receipt_queue", "is_user_edited", "INTEGER NOT NULL DEFAULT 0");
    guard(database, "batch_receipt_queue", "ai_category_id", "TEXT");
    guard(database, "batch_receipt_queue", "ai_original_amount", "REAL");
    guard(database, "batch_receipt_queue", "ai_original_date", "TEXT");
    guard(database, "batch_receipt_queue", "ai_original_time", "TEXT");
    guard(database, "batch_receipt_queue", "ai_original_store", "TEXT");

    guard(database, "notification_settings", "has_seen_auto_expense_intro", "INTEGER NOT NULL DEFAULT 0");

    guard(database, "expenses", "input_source", "TEXT");
    guard(database, "expenses", "ai_suggested_category_id", "TEXT");
    guard(database, "expenses", "is_early_payoff", "INTEGER NOT NULL DEFAULT 0");
    guard(database, "expenses", "is_excluded_from_budget", "INTEGER NOT NULL DEFAULT 0");
    guard(database, "fixed_expenses", "is_excluded_from_budget", "INTEGER NOT NULL DEFAULT 0");
    guard(database, "expenses", "payment_method_id", "TEXT");
    ExpenseSchema::createIndex(database, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_expenses_payment_method ON expenses "
                                 "(payment_method_id) WHERE payment_method_id IS NOT NULL"));
    guard(database, "expenses", "image_uploaded_at", "TEXT");
    guard(database, "expenses", "image_purged_at", "TEXT");

    guard(database, "user_stats", "last_over_budget_shown_at", "INTEGER");
    guard(database, "user_stats", "over_budget_shown_when_monthly_exhausted", "INTEGER NOT NULL DEFAULT 0");

    guard(database, "notification_settings", "gifticon_expiry_enabled", "INTEGER NOT NULL DEFAULT 1");
    guard(database, "notification_settings", "payment_method_alert_enabled", "INTEGER NOT NULL DEFAULT 1");

    guard(database, "gifticons", "barcode_crop_path", "TEXT");
    guard(database, "gifticons", "product_crop_path", "TEXT");
    guard(database, "gifticons", "barcode_value", "TEXT");
    guard(database, "gifticons", "barcode_format", "TEXT");

    guard(database, "budgets", "start_day", "INTEGER NOT NULL DEFAULT 1");
    guard(database, "budgets", "use_last_day_of_month", "INTEGER NOT NULL DEFAULT 0");
    guard(database, "budget_history", "start_day", "INTEGER NOT NULL DEFAULT 1");
    guard(database, "budget_history", "use_last_day_of_month", "INTEGER NOT NULL DEFAULT 0");

    guard(database, "budget_period_settings", "included_category_ids", "TEXT");
    guard(database, "budget_period_settings", "daily_seed_amount", "INTEGER");

    ExpenseSchema::createIndex(database, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_expenses_input_source_not_null ON expenses "
                                 "(input_source) WHERE input_source IS NOT NULL"));
    // Local only: every ledger screen reads expenses by date range, and on a
    // file of years this index makes a one-month read several times faster.
    ExpenseSchema::createIndex(database, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_expenses_date ON expenses (date)"));
    // Local only: the statistics read a span's live incomes newest first on
    // every data change (their amount, category and date). This index holds
    // them in that order beside the date, so the read neither sorts nor
    // visits the table.
    ExpenseSchema::createIndex(database, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_incomes_live_amounts ON incomes "
                                 "(date, id, amount, category_id, deleted_at) WHERE deleted_at IS NULL"));
    // Local only: the fixed-expense registration at every start reads each
    // template's rows; without it that is a scan of the whole table per template.
    ExpenseSchema::createIndex(database, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_expenses_fixed_expense_id ON expenses "
                                 "(fixed_expense_id) WHERE fixed_expense_id IS NOT NULL"));
}

void SchemaMigration::ensureSyncSchema(Database& database) {
    using namespace ExpenseSchema;
    create(database, syncMeta());
    create(database, syncTableCoverage());
    create(database, budgetHistory());
    create(database, categoryBudgetHistory());
    for (const auto& table : syncedTables()) {
        const QByteArray name = table.toLatin1();
        guard(database, name.constData(), "cloud_id", "TEXT");
        guard(database, name.constData(), "is_dirty", "INTEGER NOT NULL DEFAULT 0");
        guard(database, name.constData(), "deleted_at", "TEXT");
        guard(database, name.constData(), "source_device", "TEXT DEFAULT 'mobile'");
        guard(database, name.constData(), "updated_at", "TEXT");
        guard(database, name.constData(), "created_at", "TEXT");
    }
    for (const auto& table : tablesWithCloudIdIndex()) {
        // The names come from the fixed list above.
        ExpenseSchema::createIndex(database, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_") + table +
                      QStringLiteral("_cloud_id ON ") + table + QStringLiteral(" (cloud_id) WHERE cloud_id IS NOT NULL"));
    }
    create(database, pendingDeletes());
}

void SchemaMigration::runDataCleanups(Database& database, LegacyDataRepairs::Schema schema) {
    runOnce(database, QStringLiteral("seed_income_categories_20260802"), [&] {
        ExpenseDatabase::insertIncomeCategoriesForLanguage(database, DefaultCategories::detectLanguageCode());
    });
    runOnce(database, QStringLiteral("budgets_zero_to_null_20260711"), [&] {
        database.execute(QStringLiteral(
            "UPDATE budgets SET monthly_budget = NULL, is_dirty = 1, updated_at = datetime('now', 'localtime') "
            "WHERE monthly_budget = 0 AND deleted_at IS NULL"));
    });
    // Each reads first and writes (in a transaction of its own) only what it found.
    LegacyDataRepairs::normalizeLegacyCategoryIcons(database, schema);
    LegacyDataRepairs::normalizeStaleStreakCounters(database, schema);
    LegacyDataRepairs::normalizeLegacyImagePaths(database, schema);
}

bool SchemaMigration::hasRun(Database& database, const QString& name) {
    try {
        return database.queryFirst(QStringLiteral("SELECT name FROM local_migrations WHERE name = ? LIMIT 1"), {name}).has_value();
    } catch (const DatabaseError& error) {
        // No record table yet (an older file); a lock passes on to the busy retry.
        if (error.primaryResultCode() != SQLITE_ERROR) throw;
        return false;
    }
}

void SchemaMigration::runOnce(Database& database, const QString& name, const std::function<void()>& action) {
    // Looked up before any lock is taken: a file that ran it writes nothing.
    if (hasRun(database, name)) return;
    inStep(database, [&] {
        ExpenseSchema::create(database, ExpenseSchema::localMigrations());
        if (database.queryFirst(QStringLiteral("SELECT name FROM local_migrations WHERE name = ? LIMIT 1"), {name}))
            return;
        action();
        const Instant now = Instant::fromMicrosecondsSinceEpoch(Clock::current().nowMicrosecondsSinceEpoch());
        database.execute(QStringLiteral("INSERT INTO local_migrations (name, applied_at) VALUES (?, ?)"),
                         {name, now.toIso8601()});
    });
}

}  // namespace quillet
