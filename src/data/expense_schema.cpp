/*
 * Holds the SQL for the tables of the local SQLite database and creates those a file lacks. Each
 * definition function builds its TableDefinition through table() on the first call and then
 * returns a reference to the same static object, valid until program exit. create() takes such a
 * definition, makes the table if it is missing and hands the index statements to createIndex().
 * Since an existing table is left as it is, a column added to a definition here reaches only files
 * that don't have the table yet; older files need a migration step as well. The two name lists at
 * the end must stay in step with the definitions.
 */
#include "data/expense_schema.h"

#include "core/database/database.h"

namespace quillet::ExpenseSchema {

namespace {
// Wraps the column list in a CREATE statement: name "local_migrations" and columns "name TEXT
// PRIMARY KEY, ..." give "CREATE TABLE IF NOT EXISTS local_migrations (name TEXT PRIMARY KEY,
// ...)". The compiler joins the callers' adjacent literals without a separator, so each column but
// the last has to end in ", ". Text is read as Latin-1, and the indexes are complete statements
// that repeat the table name themselves.
TableDefinition table(const char* name, const char* columns, QStringList indexes = {}) {
    return {QString::fromLatin1(name),
            QStringLiteral("CREATE TABLE IF NOT EXISTS ") + QString::fromLatin1(name) + QStringLiteral(" (") +
                QString::fromLatin1(columns) + QLatin1Char(')'),
            std::move(indexes)};
}
}  // namespace

// Ids are text, so code that inserts a category has to supply one. budget_amount may be NULL,
// which keeps "no amount" apart from an amount of 0.
const TableDefinition& categories() {
    static const TableDefinition definition = table("categories",
        "id TEXT PRIMARY KEY, "
        "name TEXT NOT NULL, "
        "emoji TEXT NOT NULL, "
        "sortOrder INTEGER NOT NULL, "
        "isDefault INTEGER NOT NULL DEFAULT 0, "
        "budget_amount INTEGER");
    return definition;
}

// The foreign key has no ON DELETE action, so where SQLite enforces foreign keys a category can't
// be deleted while an expense still points to it. AUTOINCREMENT keeps the id of a deleted expense
// from being handed out again. There is no deleted_at here, yet the store index of
// ExpenseTextIndex filters on it, so that index can be made only after the column has been added.
// Some columns are camelCase and others snake_case; queries must use the exact spelling, such as
// categoryId here but category_id in fixed_expenses.
const TableDefinition& expenses() {
    static const TableDefinition definition = table("expenses",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "store TEXT NOT NULL, "
        "amount REAL NOT NULL, "
        "categoryId TEXT NOT NULL, "
        "date INTEGER NOT NULL, "
        "originalText TEXT, "
        "imagePath TEXT, "
        "items TEXT, "
        "memo TEXT, "
        "is_refunded INTEGER NOT NULL DEFAULT 0, "
        "is_fixed_expense INTEGER NOT NULL DEFAULT 0, "
        "fixed_expense_id TEXT, "
        "is_installment INTEGER NOT NULL DEFAULT 0, "
        "installment_months INTEGER, "
        "installment_current INTEGER, "
        "installment_group_id TEXT, "
        "is_early_payoff INTEGER NOT NULL DEFAULT 0, "
        "is_excluded_from_budget INTEGER NOT NULL DEFAULT 0, "
        "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
        "updated_at TEXT NOT NULL DEFAULT (datetime('now')), "
        "FOREIGN KEY (categoryId) REFERENCES categories (id)",
        {QStringLiteral("CREATE INDEX IF NOT EXISTS idx_installment_group ON expenses (installment_group_id)")});
    return definition;
}

// expense_id must stay nullable because ON DELETE SET NULL clears it: with foreign keys enforced,
// deleting an expense keeps the image row and only cuts the link. The two timestamps are integers
// without a default, so the writer supplies both.
const TableDefinition& receiptImages() {
    static const TableDefinition definition = table("receipt_images",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "file_path TEXT NOT NULL, "
        "ocr_text TEXT, "
        "status TEXT NOT NULL DEFAULT 'pending', "
        "expense_id INTEGER, "
        "created_at INTEGER NOT NULL, "
        "updated_at INTEGER NOT NULL, "
        "FOREIGN KEY (expense_id) REFERENCES expenses (id) ON DELETE SET NULL",
        {QStringLiteral("CREATE INDEX IF NOT EXISTS idx_receipt_images_status ON receipt_images (status)")});
    return definition;
}

// Every column besides the id has a default, so inserting a row with just an id yields complete
// settings, with reminder times of 18:00, 10:00 and 10:00. Hours and minutes have no CHECK
// constraint; keeping them in range is up to the code that writes them.
const TableDefinition& notificationSettings() {
    static const TableDefinition definition = table("notification_settings",
        "id INTEGER PRIMARY KEY, "
        "master_enabled INTEGER NOT NULL DEFAULT 1, "
        "budget_warning_enabled INTEGER NOT NULL DEFAULT 1, "
        "challenge_encouragement_enabled INTEGER NOT NULL DEFAULT 1, "
        "weekly_reminder_enabled INTEGER NOT NULL DEFAULT 1, "
        "monthly_reminder_enabled INTEGER NOT NULL DEFAULT 1, "
        "challenge_reminder_hour INTEGER NOT NULL DEFAULT 18, "
        "challenge_reminder_minute INTEGER NOT NULL DEFAULT 0, "
        "weekly_reminder_hour INTEGER NOT NULL DEFAULT 10, "
        "weekly_reminder_minute INTEGER NOT NULL DEFAULT 0, "
        "monthly_reminder_hour INTEGER NOT NULL DEFAULT 10, "
        "monthly_reminder_minute INTEGER NOT NULL DEFAULT 0, "
        "show_no_spend_challenge INTEGER NOT NULL DEFAULT 1, "
        "gifticon_expiry_enabled INTEGER NOT NULL DEFAULT 1, "
        "show_scan_fab INTEGER NOT NULL DEFAULT 1, "
        "show_payment_import_fab INTEGER NOT NULL DEFAULT 1, "
        "has_seen_auto_expense_intro INTEGER NOT NULL DEFAULT 0, "
        "payment_method_alert_enabled INTEGER NOT NULL DEFAULT 1");
    return definition;
}

// UNIQUE on date allows one row for each stored value, so writers must use the same integer for
// the same day or the day can appear twice. An insert that leaves out daily_budget_saved fails, as
// it is NOT NULL without a default.
const TableDefinition& noSpendDays() {
    static const TableDefinition definition = table("no_spend_days",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "date INTEGER NOT NULL UNIQUE, "
        "daily_budget_saved INTEGER NOT NULL, "
        "created_at TEXT NOT NULL DEFAULT (datetime('now'))");
    return definition;
}

// Describes the same table name as noSpendDays(), so whichever definition is created first on a
// file decides the shape; creating the other afterwards finds the table and changes nothing. With
// this one, an insert may omit daily_budget_saved and gets 0.
const TableDefinition& noSpendDaysWithSavedDefault() {
    static const TableDefinition definition = table("no_spend_days",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "date INTEGER NOT NULL UNIQUE, "
        "daily_budget_saved INTEGER NOT NULL DEFAULT 0, "
        "created_at TEXT NOT NULL DEFAULT (datetime('now'))");
    return definition;
}

// A row can be inserted with defaults alone: the counters and flags start at 0, while the nullable
// last_... columns stay NULL until something has been recorded.
const TableDefinition& userStats() {
    static const TableDefinition definition = table("user_stats",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "current_streak INTEGER NOT NULL DEFAULT 0, "
        "best_streak INTEGER NOT NULL DEFAULT 0, "
        "last_no_spend_date INTEGER, "
        "updated_at TEXT NOT NULL DEFAULT (datetime('now')), "
        "previous_best_streak INTEGER NOT NULL DEFAULT 0, "
        "last_celebration_shown_at INTEGER, "
        "consecutive_over_budget_days INTEGER NOT NULL DEFAULT 0, "
        "last_ended_streak INTEGER NOT NULL DEFAULT 0, "
        "streak_ended_notified INTEGER NOT NULL DEFAULT 0, "
        "last_over_budget_shown_at INTEGER, "
        "over_budget_shown_when_monthly_exhausted INTEGER NOT NULL DEFAULT 0");
    return definition;
}

// length is stored beside the two dates and no constraint ties them together, so a writer that
// changes one of the dates has to update length too.
const TableDefinition& streakHistory() {
    static const TableDefinition definition = table("streak_history",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "start_date INTEGER NOT NULL, "
        "end_date INTEGER NOT NULL, "
        "length INTEGER NOT NULL, "
        "created_at TEXT NOT NULL DEFAULT (datetime('now'))");
    return definition;
}

// Unlike expenses, this table lets go of a deleted category: with foreign keys enforced,
// category_id becomes NULL and the fixed expense remains. created_at is an integer the writer must
// supply, not the text timestamp SQLite fills in for expenses.
const TableDefinition& fixedExpenses() {
    static const TableDefinition definition = table("fixed_expenses",
        "id TEXT PRIMARY KEY, "
        "name TEXT NOT NULL, "
        "amount INTEGER NOT NULL, "
        "payment_day INTEGER NOT NULL, "
        "category_id TEXT, "
        "is_active INTEGER NOT NULL DEFAULT 1, "
        "last_registered_month INTEGER, "
        "skipped_months TEXT, "
        "is_excluded_from_budget INTEGER NOT NULL DEFAULT 0, "
        "created_at INTEGER NOT NULL, "
        "FOREIGN KEY (category_id) REFERENCES categories (id) ON DELETE SET NULL");
    return definition;
}

// Apart from the id, an insert must give only captured_at and created_at, so an entry can be
// queued before anything has been parsed. Most parsed_ and ai_ columns are nullable for that
// reason. parsed_is_excluded_from_budget has no default and so has three states: NULL, 0 and 1.
// parsed_category_id isn't a foreign key, so it can name a category that no longer exists, and
// readers must cope with that.
const TableDefinition& batchReceiptQueue() {
    static const TableDefinition definition = table("batch_receipt_queue",
        "id TEXT PRIMARY KEY, "
        "image_path TEXT, "
        "captured_at INTEGER NOT NULL, "
        "status TEXT NOT NULL DEFAULT 'pending', "
        "parsed_store TEXT, "
        "parsed_amount REAL, "
        "parsed_date TEXT, "
        "parsed_time TEXT, "
        "parsed_category_id TEXT, "
        "ocr_text TEXT, "
        "created_at INTEGER NOT NULL, "
        "source_type TEXT NOT NULL DEFAULT 'camera', "
        "notification_app_name TEXT, "
        "notification_package_name TEXT, "
        "linked_sources TEXT, "
        "parsed_is_excluded_from_budget INTEGER, "
        "parsed_category_scope TEXT NOT NULL DEFAULT 'personal', "
        "parsed_category_ref_id TEXT, "
        "parsed_shared_group_id TEXT, "
        "parsed_memo TEXT, "
        "parsed_payment_method_id TEXT, "
        "is_user_edited INTEGER NOT NULL DEFAULT 0, "
        "ai_category_id TEXT, "
        "ai_original_amount REAL, "
        "ai_original_date TEXT, "
        "ai_original_time TEXT, "
        "ai_original_store TEXT, "
        "parsed_items TEXT, "
        "parsed_date_from_captured_at_fallback INTEGER NOT NULL DEFAULT 0",
        {QStringLiteral("CREATE INDEX IF NOT EXISTS idx_batch_receipt_queue_status ON batch_receipt_queue (status)")});
    return definition;
}

// The pair is unique, not the asset: one asset_id may have a row for each of two image types, but
// a second row with the same asset and type is rejected. The index behind that constraint begins
// with asset_id, so lookups by type alone get an index of their own.
const TableDefinition& analyzedImages() {
    static const TableDefinition definition = table("analyzed_images",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "asset_id TEXT NOT NULL, "
        "image_type TEXT NOT NULL, "
        "analyzed_at INTEGER NOT NULL, "
        "UNIQUE (asset_id, image_type)",
        {QStringLiteral("CREATE INDEX IF NOT EXISTS idx_analyzed_images_type ON analyzed_images (image_type)")});
    return definition;
}

// monthly_budget may be NULL, which is distinct from a budget of 0. The remaining columns have
// defaults, so a row can be made without naming any value. No constraint limits the table to one
// row.
const TableDefinition& budgets() {
    static const TableDefinition definition = table("budgets",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "monthly_budget INTEGER, "
        "income INTEGER NOT NULL DEFAULT 0, "
        "fixed_expenses INTEGER NOT NULL DEFAULT 0, "
        "start_day INTEGER NOT NULL DEFAULT 1, "
        "use_last_day_of_month INTEGER NOT NULL DEFAULT 0, "
        "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
        "updated_at TEXT NOT NULL DEFAULT (datetime('now'))");
    return definition;
}

// Year and month together are unique, so recording a month again has to update or replace its row;
// a plain second insert for the same pair fails.
const TableDefinition& monthlyBudgetHistory() {
    static const TableDefinition definition = table("monthly_budget_history",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "year INTEGER NOT NULL, "
        "month INTEGER NOT NULL, "
        "budget INTEGER NOT NULL DEFAULT 0, "
        "spent INTEGER NOT NULL DEFAULT 0, "
        "saved INTEGER NOT NULL DEFAULT 0, "
        "status TEXT NOT NULL DEFAULT 'unknown', "
        "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
        "UNIQUE (year, month)");
    return definition;
}

// The barcode, crop, brand and product columns are nullable, so an entry can be stored with
// nothing recognised in its image. image_path and expiry_date are required even then.
const TableDefinition& gifticons() {
    static const TableDefinition definition = table("gifticons",
        "id TEXT PRIMARY KEY, "
        "image_path TEXT NOT NULL, "
        "barcode_crop_path TEXT, "
        "product_crop_path TEXT, "
        "barcode_value TEXT, "
        "barcode_format TEXT, "
        "brand TEXT, "
        "product_name TEXT, "
        "expiry_date TEXT NOT NULL, "
        "memo TEXT, "
        "status TEXT NOT NULL DEFAULT 'active', "
        "used_at TEXT, "
        "ai_recognized INTEGER NOT NULL DEFAULT 0, "
        "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
        "updated_at TEXT NOT NULL DEFAULT (datetime('now'))");
    return definition;
}

// Lacks four columns of gifticons(): the two crop paths, barcode_value and barcode_format. It uses
// the same table name, so creating it on a file that already has gifticons changes nothing.
// Columns added later by ALTER TABLE go to the end, so their position differs from that in
// gifticons(); read them by name, not by index.
const TableDefinition& gifticonsWithoutCrops() {
    static const TableDefinition definition = table("gifticons",
        "id TEXT PRIMARY KEY, "
        "image_path TEXT NOT NULL, "
        "brand TEXT, "
        "product_name TEXT, "
        "expiry_date TEXT NOT NULL, "
        "memo TEXT, "
        "status TEXT NOT NULL DEFAULT 'active', "
        "used_at TEXT, "
        "ai_recognized INTEGER NOT NULL DEFAULT 0, "
        "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
        "updated_at TEXT NOT NULL DEFAULT (datetime('now'))");
    return definition;
}

// category_ids holds several ids in one text value and defaults to the empty list '[]', so readers
// needn't handle NULL. A foreign key can't reach inside that text, so ids of deleted categories
// stay in it until code removes them.
const TableDefinition& customBudgets() {
    static const TableDefinition definition = table("custom_budgets",
        "id TEXT PRIMARY KEY, "
        "name TEXT NOT NULL, "
        "emoji TEXT, "
        "amount INTEGER NOT NULL DEFAULT 0, "
        "category_ids TEXT NOT NULL DEFAULT '[]', "
        "period_type TEXT NOT NULL DEFAULT 'monthly', "
        "start_date TEXT NOT NULL, "
        "end_date TEXT, "
        "recur_interval_days INTEGER, "
        "rollover_enabled INTEGER NOT NULL DEFAULT 0, "
        "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
        "updated_at TEXT NOT NULL DEFAULT (datetime('now'))");
    return definition;
}

// Rows are tied to a budget by id without a foreign key, so they outlast its deletion. The index
// sorts each budget's rows from the latest effective_from to the earliest, so the newest row at or
// before a given day is found by one seek. This needs effective_from in a text form that sorts by
// time, with the year first and padded numbers.
const TableDefinition& customBudgetHistory() {
    static const TableDefinition definition = table("custom_budget_history",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "custom_budget_id TEXT NOT NULL, "
        "amount INTEGER NOT NULL DEFAULT 0, "
        "category_ids TEXT NOT NULL DEFAULT '[]', "
        "rollover_enabled INTEGER NOT NULL DEFAULT 0, "
        "effective_from TEXT NOT NULL, "
        "created_at TEXT NOT NULL DEFAULT (datetime('now'))",
        {QStringLiteral("CREATE INDEX IF NOT EXISTS idx_custom_budget_history_budget "
                        "ON custom_budget_history (custom_budget_id, effective_from DESC)")});
    return definition;
}

// The tables below were born with their sync columns.
#define QUILLET_SYNC_COLUMNS \
    "cloud_id TEXT, is_dirty INTEGER NOT NULL DEFAULT 0, deleted_at TEXT, source_device TEXT DEFAULT 'mobile'"

// QUILLET_SYNC_COLUMNS is a string literal joined to the one before it, which therefore ends in ",
// "; the macro itself ends without a comma because it closes the column list. Here and in the next
// four definitions, created_at and updated_at are nullable without a default, so the writer sets
// them.
const TableDefinition& budgetPeriodSettings() {
    static const TableDefinition definition = table("budget_period_settings",
        "id TEXT PRIMARY KEY, "
        "period_type TEXT NOT NULL DEFAULT 'monthly', "
        "period_days INTEGER, "
        "anchor_date TEXT, "
        "rollover_enabled INTEGER NOT NULL DEFAULT 0, "
        "included_category_ids TEXT, "
        "daily_seed_amount INTEGER, "
        "effective_from TEXT NOT NULL, "
        "created_at TEXT, "
        "updated_at TEXT, " QUILLET_SYNC_COLUMNS);
    return definition;
}

// An insert needs just an id and a name: the icon falls back to 'payments' and the sort order to
// 0, so rows left at the default tie and need a second sort key for a stable order.
const TableDefinition& incomeCategories() {
    static const TableDefinition definition = table("income_categories",
        "id TEXT PRIMARY KEY, "
        "name TEXT NOT NULL, "
        "icon_name TEXT NOT NULL DEFAULT 'payments', "
        "sort_order INTEGER NOT NULL DEFAULT 0, "
        "is_seed INTEGER NOT NULL DEFAULT 0, "
        "created_at TEXT, "
        "updated_at TEXT, " QUILLET_SYNC_COLUMNS);
    return definition;
}

// category_id has an index but no foreign key, so deleting an income category leaves its id in the
// incomes that used it. The date index serves reads over a range of days.
const TableDefinition& incomes() {
    static const TableDefinition definition = table("incomes",
        "id TEXT PRIMARY KEY, "
        "amount REAL NOT NULL, "
        "category_id TEXT, "
        "date INTEGER NOT NULL, "
        "source TEXT, "
        "memo TEXT, "
        "is_fixed_income INTEGER NOT NULL DEFAULT 0, "
        "fixed_income_id TEXT, "
        "created_at TEXT, "
        "updated_at TEXT, " QUILLET_SYNC_COLUMNS,
        {QStringLiteral("CREATE INDEX IF NOT EXISTS idx_incomes_date ON incomes (date)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS idx_incomes_category ON incomes (category_id)")});
    return definition;
}

// alert_amount may be NULL, while alert_start_day has a default of 1, so a method without an
// amount still carries a start day.
const TableDefinition& paymentMethods() {
    static const TableDefinition definition = table("payment_methods",
        "id TEXT PRIMARY KEY, "
        "name TEXT NOT NULL, "
        "type TEXT NOT NULL DEFAULT 'card', "
        "aliases TEXT, "
        "alert_amount INTEGER, "
        "alert_start_day INTEGER NOT NULL DEFAULT 1, "
        "sort_order INTEGER NOT NULL DEFAULT 0, "
        "created_at TEXT, "
        "updated_at TEXT, " QUILLET_SYNC_COLUMNS);
    return definition;
}

// Attachments point to the expense's cloud id, not its local integer id, and the column is NOT
// NULL, so the expense must have a cloud id before an attachment can be stored. The index covers
// only rows that aren't soft-deleted; SQLite uses it just for queries that also state deleted_at
// IS NULL.
const TableDefinition& expenseAttachments() {
    static const TableDefinition definition = table("expense_attachments",
        "id TEXT PRIMARY KEY, "
        "expense_cloud_id TEXT NOT NULL, "
        "type TEXT NOT NULL DEFAULT 'memo', "
        "file_name TEXT, "
        "image_uploaded_at TEXT, "
        "image_purged_at TEXT, "
        "created_at TEXT, "
        "updated_at TEXT, " QUILLET_SYNC_COLUMNS,
        {QStringLiteral("CREATE INDEX IF NOT EXISTS idx_expense_attachments_expense "
                        "ON expense_attachments (expense_cloud_id) WHERE deleted_at IS NULL")});
    return definition;
}

#undef QUILLET_SYNC_COLUMNS

// Nothing is unique besides the id, so each change can be added as a new row. created_at has a
// resolution of one second; two changes within the same second can be told apart only by id, which
// grows with each insert.
const TableDefinition& budgetHistory() {
    static const TableDefinition definition = table("budget_history",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "budget INTEGER NOT NULL, "
        "start_day INTEGER NOT NULL DEFAULT 1, "
        "use_last_day_of_month INTEGER NOT NULL DEFAULT 0, "
        "created_at TEXT NOT NULL DEFAULT (datetime('now'))");
    return definition;
}

// budget_amount is nullable like the column in categories, so a removed budget can be recorded as
// NULL and not as 0. Without a foreign key, the history stays when its category is deleted.
const TableDefinition& categoryBudgetHistory() {
    static const TableDefinition definition = table("category_budget_history",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "category_id TEXT NOT NULL, "
        "budget_amount INTEGER, "
        "created_at TEXT NOT NULL DEFAULT (datetime('now'))");
    return definition;
}

// BIGINT has the same INTEGER affinity in SQLite as INTEGER, so last_sync_version can hold a full
// 64-bit value. The time and user columns are NULL until they are written.
const TableDefinition& syncMeta() {
    static const TableDefinition definition = table("sync_meta",
        "id INTEGER PRIMARY KEY DEFAULT 1, "
        "last_sync_at TEXT, "
        "last_sync_version BIGINT DEFAULT 0, "
        "sync_user_id TEXT");
    return definition;
}

// The table name is the key, so there is at most one row for each table. covered_at may be NULL,
// so the presence of a row alone doesn't mean that a time was recorded.
const TableDefinition& syncTableCoverage() {
    static const TableDefinition definition = table("sync_table_coverage",
        "table_name TEXT PRIMARY KEY, "
        "covered_at TEXT");
    return definition;
}

// The unique pair keeps a row from being queued twice for deletion: a second insert with the same
// cloud_table and cloud_id conflicts, and the writer has to choose between ignoring and replacing.
// Replacing would reset retry_count to 0 unless it is given. The index on created_at lets the
// queue be read by age.
const TableDefinition& pendingDeletes() {
    static const TableDefinition definition = table("pending_deletes",
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "cloud_table TEXT NOT NULL, "
        "cloud_id TEXT NOT NULL, "
        "created_at INTEGER NOT NULL, "
        "retry_count INTEGER NOT NULL DEFAULT 0, "
        "UNIQUE (cloud_table, cloud_id)",
        {QStringLiteral("CREATE INDEX IF NOT EXISTS idx_pending_deletes_created_at ON pending_deletes (created_at)")});
    return definition;
}

// The name is the key, so a step can be recorded only once and a lookup by name tells whether it
// has been applied. Renaming a step would make it look as if it had not run.
const TableDefinition& localMigrations() {
    static const TableDefinition definition = table("local_migrations",
        "name TEXT PRIMARY KEY, "
        "applied_at TEXT NOT NULL");
    return definition;
}

// Tables may be created in any order, because SQLite doesn't require the target of a foreign key
// to exist when the table is made, only when rows are written.
void create(Database& database, const TableDefinition& table) {
    // Both statements only create what is missing; looking first spares a
    // current file the compiling of every statement at each start.
    if (!database.tableExists(table.name)) database.exec(table.createSql);
    // Runs for existing tables too, so an index newly added to a definition also reaches older
    // files. The table must then already have the indexed columns, or the statement fails.
    for (const auto& index : table.indexSql) createIndex(database, index);
}

// Cuts the index name out of the statement to look it up before running anything. Only the name is
// compared: changing the columns of an index while keeping its name has no effect on files that
// already have it, so a changed index needs a new name or an explicit drop.
void createIndex(Database& database, const QString& createIndexSql) {
    // The search is case-sensitive and expects single spaces, so statements have to be written
    // exactly in this form for the lookup to work.
    static const QString marker = QStringLiteral(" IF NOT EXISTS ");
    const qsizetype start = createIndexSql.indexOf(marker);
    // Looks for the space after the name. Without the marker, or without a space after the name,
    // end is -1, the test below fails and the statement simply runs.
    const qsizetype end = start < 0 ? -1 : createIndexSql.indexOf(QLatin1Char(' '), start + marker.size());
    // For "CREATE INDEX IF NOT EXISTS idx_incomes_date ON ..." start is 12 and the marker has 15
    // characters, so the name begins at 27; the next space is at 43, and 43 - 12 - 15 = 16
    // characters give "idx_incomes_date".
    if (end > start && database.indexExists(createIndexSql.mid(start + marker.size(), end - start - marker.size()))) return;
    database.exec(createIndexSql);
}

// The last five names already have the sync columns in their definitions above, the other thirteen
// don't. Code that adds the columns has to check for them first, since SQLite rejects adding a
// column that exists.
const QStringList& syncedTables() {
    static const QStringList tables{
        QStringLiteral("expenses"),          QStringLiteral("categories"),
        QStringLiteral("budgets"),           QStringLiteral("fixed_expenses"),
        QStringLiteral("budget_history"),    QStringLiteral("monthly_budget_history"),
        QStringLiteral("category_budget_history"), QStringLiteral("no_spend_days"),
        QStringLiteral("user_stats"),        QStringLiteral("streak_history"),
        QStringLiteral("gifticons"),         QStringLiteral("custom_budgets"),
        QStringLiteral("custom_budget_history"), QStringLiteral("budget_period_settings"),
        QStringLiteral("income_categories"), QStringLiteral("incomes"),
        QStringLiteral("payment_methods"),   QStringLiteral("expense_attachments")};
    return tables;
}

// A subset of syncedTables(). It can't be derived from the id type alone: budgets and user_stats
// are synced and have integer ids as well, but aren't in it.
const QStringList& tablesWithCloudIdIndex() {
    static const QStringList tables{QStringLiteral("expenses"),
                                    QStringLiteral("budget_history"),
                                    QStringLiteral("monthly_budget_history"),
                                    QStringLiteral("category_budget_history"),
                                    QStringLiteral("no_spend_days"),
                                    QStringLiteral("streak_history"),
                                    QStringLiteral("custom_budget_history")};
    return tables;
}

}  // namespace quillet::ExpenseSchema
