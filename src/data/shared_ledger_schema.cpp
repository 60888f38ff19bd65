/*
 * Creates and upgrades the local tables that mirror shared ledgers, with their indexes.
 * `ensureLocalTables` is the entry point: it creates missing tables, then adds columns that older
 * files lack, then builds the indexes, and that order matters because each stage needs the one
 * before. Every stage is conditional, so a repeated run changes nothing. Column definitions used
 * in more than one place come from shared helpers, and the table lists at the end also drive the
 * generated indexes.
 */
#include "data/shared_ledger_schema.h"

#include "core/database/database.h"
#include "data/database_helper.h"
#include "data/expense_core_field_contract.h"
#include "data/expense_schema.h"

namespace quillet::SharedLedgerSchema {

namespace {

// One column definition, kept in two parts because CREATE TABLE needs them joined while the column
// guard takes them separately.
struct MirrorColumn {
    QString name;
    // Everything that follows the name, constraints and default included, for example `INTEGER NOT
    // NULL DEFAULT 0`.
    QString type;
};

// The budget-type columns of `shared_budgets` and `shared_budget_history`:
// new tables have them, older files gain them with these definitions.
const QList<MirrorColumn>& budgetTypeColumns() {
    // These definitions must also work for adding a column to a table that has rows: SQLite then
    // accepts NOT NULL only with a default that is not null, and the default must be a constant.
    // That is why the two NOT NULL entries carry 0 and 'monthly', and the others may be null.
    static const QList<MirrorColumn> columns{
        {QStringLiteral("daily_seed_amount"), QStringLiteral("INTEGER")},
        {QStringLiteral("rollover_enabled"), QStringLiteral("INTEGER NOT NULL DEFAULT 0")},
        {QStringLiteral("included_category_ids"), QStringLiteral("TEXT")},
        {QStringLiteral("budget_type"), QStringLiteral("TEXT NOT NULL DEFAULT 'monthly'")},
        {QStringLiteral("total_budget"), QStringLiteral("INTEGER")},
        {QStringLiteral("period_start_date"), QStringLiteral("TEXT")},
        {QStringLiteral("period_end_date"), QStringLiteral("TEXT")},
    };
    return columns;
}

QString budgetTypeColumnSql() {
    // Gives `daily_seed_amount INTEGER`, then `rollover_enabled INTEGER NOT NULL DEFAULT 0`, and
    // so on. The join leaves no comma at either end, so the caller must supply the separators
    // around the fragment.
    QStringList lines;
    for (const MirrorColumn& column : budgetTypeColumns()) lines << column.name + QLatin1Char(' ') + column.type;
    return lines.join(QStringLiteral(",\n"));
}

// The synchronisation bookkeeping that closes both budget tables.
QString budgetBookkeepingSql() {
    // Ends without a comma, as it is the last part of the column list. `datetime('now')` stands in
    // parentheses because SQLite requires them around an expression used as a default; it yields
    // UTC text. `updated_at` has no default and stays null until a writer sets it.
    return QStringLiteral("cloud_id TEXT,\n"
                          "is_dirty INTEGER NOT NULL DEFAULT 0,\n"
                          "deleted_at TEXT,\n"
                          "source_device TEXT DEFAULT 'mobile',\n"
                          "created_at TEXT NOT NULL DEFAULT (datetime('now')),\n"
                          "updated_at TEXT");
}

// A table is created only when the file lacks it: a current file then costs
// one lookup in the schema snapshot per table.
void createMirrorTable(Database& database, const QString& table, const QString& columns) {
    // An existing table is left exactly as it is, whatever `columns` says. A column added to one
    // of the texts below therefore reaches new files only, and older files need a matching guard
    // in one of the ensure functions. The names and columns are joined into the SQL unescaped, so
    // callers pass fixed text.
    if (database.tableExists(table)) return;
    database.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table + QStringLiteral(" (") + columns +
                  QLatin1Char(')'));
}

// The last two columns also appear in `ensureArchiveColumns`, which adds them to files whose table
// was made without them. Keep both definitions the same, or new and upgraded files will differ.
void createGroupsTable(Database& database) {
    createMirrorTable(database, QStringLiteral("shared_groups"),
                      QStringLiteral("id TEXT PRIMARY KEY,\n"
                                     "name TEXT NOT NULL,\n"
                                     "owner_user_id TEXT NOT NULL,\n"
                                     "status TEXT NOT NULL DEFAULT 'active',\n"
                                     "created_at TEXT NOT NULL DEFAULT (datetime('now')),\n"
                                     "updated_at TEXT,\n"
                                     "deleted_at TEXT,\n"
                                     "deleted_by_user_id TEXT,\n"
                                     "purge_after_at TEXT"));
}

void createMembersTable(Database& database) {
    // The key allows one row per user and group, while the same user may belong to several groups.
    // A row with `deleted_at` set still holds its key, so a member who comes back needs an update
    // or a replace; a plain insert would conflict.
    createMirrorTable(database, QStringLiteral("shared_members"),
                      QStringLiteral("group_id TEXT NOT NULL,\n"
                                     "user_id TEXT NOT NULL,\n"
                                     "role TEXT NOT NULL DEFAULT 'member',\n"
                                     "status TEXT NOT NULL DEFAULT 'active',\n"
                                     "display_name TEXT,\n"
                                     "created_at TEXT NOT NULL DEFAULT (datetime('now')),\n"
                                     "updated_at TEXT,\n"
                                     "deleted_at TEXT,\n"
                                     "PRIMARY KEY (group_id, user_id)"));
}

void createBudgetsTable(Database& database) {
    // `group_id` is UNIQUE, so a group has at most one budget row, and a row marked deleted still
    // takes that place. `monthly_budget` may be null, which keeps a budget that is not set apart
    // from one of 0. The two shared fragments are joined with explicit commas, since neither
    // brings its own.
    createMirrorTable(database, QStringLiteral("shared_budgets"),
                      QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                     "group_id TEXT NOT NULL UNIQUE,\n"
                                     "monthly_budget INTEGER,\n"
                                     "income INTEGER NOT NULL DEFAULT 0,\n"
                                     "fixed_expenses INTEGER NOT NULL DEFAULT 0,\n"
                                     "start_day INTEGER NOT NULL DEFAULT 1,\n"
                                     "use_last_day_of_month INTEGER NOT NULL DEFAULT 0,\n") +
                          budgetTypeColumnSql() + QStringLiteral(",\n") + budgetBookkeepingSql());
}

// Two columns keep the camel case of the personal `categories` table.
void createCategoriesTable(Database& database) {
    // The key is the pair of group and id, so two groups can each hold a category with the same
    // id, and a lookup by id alone may find several rows. Both key columns say NOT NULL because
    // SQLite otherwise allows nulls in a primary key of this kind. The index on `sortOrder` must
    // use the same spelling.
    createMirrorTable(database, QStringLiteral("shared_categories"),
                      QStringLiteral("id TEXT NOT NULL,\n"
                                     "group_id TEXT NOT NULL,\n"
                                     "name TEXT NOT NULL,\n"
                                     "emoji TEXT NOT NULL,\n"
                                     "sortOrder INTEGER NOT NULL,\n"
                                     "isDefault INTEGER NOT NULL DEFAULT 0,\n"
                                     "budget_amount INTEGER,\n"
                                     "cloud_id TEXT,\n"
                                     "is_dirty INTEGER NOT NULL DEFAULT 0,\n"
                                     "deleted_at TEXT,\n"
                                     "source_device TEXT DEFAULT 'mobile',\n"
                                     "created_at TEXT NOT NULL DEFAULT (datetime('now')),\n"
                                     "updated_at TEXT,\n"
                                     "PRIMARY KEY (group_id, id)"));
}

// The image markers come with the column step, as on files made before them.
void createExpensesTable(Database& database) {
    // The amount, date and similar fields come from `expenseCoreColumnSql`, between the columns
    // for the shared ledger and those for synchronisation. The index on group and date needs a
    // `date` column, which this text does not name itself, so the core fields must keep supplying
    // it.
    createMirrorTable(database, QStringLiteral("shared_expenses"),
                      QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                     "group_id TEXT NOT NULL,\n"
                                     "shared_category_id TEXT NOT NULL,\n"
                                     "created_by_user_id TEXT NOT NULL,\n") +
                          expenseCoreColumnSql() +
                          QStringLiteral(",\n"
                                         "cloud_id TEXT,\n"
                                         "is_dirty INTEGER NOT NULL DEFAULT 0,\n"
                                         "deleted_at TEXT,\n"
                                         "source_device TEXT DEFAULT 'mobile'"));
}

// Unlike an expense, an income may have no category: `shared_income_category_id` is nullable.
// `created_at` has no default here either, so it stays null unless the writer fills it in.
void createIncomesTable(Database& database) {
    createMirrorTable(database, QStringLiteral("shared_incomes"),
                      QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                     "group_id TEXT NOT NULL,\n"
                                     "shared_income_category_id TEXT,\n"
                                     "created_by_user_id TEXT NOT NULL,\n"
                                     "amount REAL NOT NULL,\n"
                                     "date INTEGER NOT NULL,\n"
                                     "source TEXT,\n"
                                     "memo TEXT,\n"
                                     "is_fixed_income INTEGER NOT NULL DEFAULT 0,\n"
                                     "fixed_income_id TEXT,\n"
                                     "cloud_id TEXT,\n"
                                     "is_dirty INTEGER NOT NULL DEFAULT 0,\n"
                                     "deleted_at TEXT,\n"
                                     "source_device TEXT DEFAULT 'mobile',\n"
                                     "created_at TEXT,\n"
                                     "updated_at TEXT"));
}

void createIncomeCategoriesTable(Database& database) {
    // Keyed by group and id like the expense categories, but the order column is `sort_order` here
    // and `sortOrder` there. SQL written for one table does not fit the other without changing
    // that name.
    createMirrorTable(database, QStringLiteral("shared_income_categories"),
                      QStringLiteral("id TEXT NOT NULL,\n"
                                     "group_id TEXT NOT NULL,\n"
                                     "name TEXT NOT NULL,\n"
                                     "icon_name TEXT NOT NULL DEFAULT 'payments',\n"
                                     "sort_order INTEGER NOT NULL DEFAULT 0,\n"
                                     "is_seed INTEGER NOT NULL DEFAULT 0,\n"
                                     "cloud_id TEXT,\n"
                                     "is_dirty INTEGER NOT NULL DEFAULT 0,\n"
                                     "deleted_at TEXT,\n"
                                     "source_device TEXT DEFAULT 'mobile',\n"
                                     "created_at TEXT,\n"
                                     "updated_at TEXT,\n"
                                     "PRIMARY KEY (group_id, id)"));
}

// A shared ledger's methods carry no spending target.
void createPaymentMethodsTable(Database& database) {
    // Ids are unique within a group only, so `shared_expenses.payment_method_id` identifies a
    // method only together with the group of the expense.
    createMirrorTable(database, QStringLiteral("shared_payment_methods"),
                      QStringLiteral("id TEXT NOT NULL,\n"
                                     "group_id TEXT NOT NULL,\n"
                                     "name TEXT NOT NULL,\n"
                                     "type TEXT NOT NULL DEFAULT 'card',\n"
                                     "aliases TEXT,\n"
                                     "sort_order INTEGER NOT NULL DEFAULT 0,\n"
                                     "cloud_id TEXT,\n"
                                     "is_dirty INTEGER NOT NULL DEFAULT 0,\n"
                                     "deleted_at TEXT,\n"
                                     "source_device TEXT DEFAULT 'mobile',\n"
                                     "created_at TEXT,\n"
                                     "updated_at TEXT,\n"
                                     "PRIMARY KEY (group_id, id)"));
}

// Here `group_id` is not UNIQUE, so a group can gather many rows. `budget` is NOT NULL, unlike
// `monthly_budget` in `shared_budgets`, so a budget that is not set cannot be copied over as null.
void createBudgetHistoryTable(Database& database) {
    createMirrorTable(database, QStringLiteral("shared_budget_history"),
                      QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                     "group_id TEXT NOT NULL,\n"
                                     "budget INTEGER NOT NULL,\n"
                                     "start_day INTEGER NOT NULL DEFAULT 1,\n"
                                     "use_last_day_of_month INTEGER NOT NULL DEFAULT 0,\n") +
                          budgetTypeColumnSql() + QStringLiteral(",\n") + budgetBookkeepingSql());
}

void createCategoryBudgetHistoryTable(Database& database) {
    // A null `budget_amount` is allowed, as in `shared_categories`, so a row can record that a
    // category had no budget. The last six columns match `budgetBookkeepingSql` but are written
    // out, so a change to that helper does not reach this table.
    createMirrorTable(database, QStringLiteral("shared_category_budget_history"),
                      QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                     "group_id TEXT NOT NULL,\n"
                                     "shared_category_id TEXT NOT NULL,\n"
                                     "budget_amount INTEGER,\n"
                                     "cloud_id TEXT,\n"
                                     "is_dirty INTEGER NOT NULL DEFAULT 0,\n"
                                     "deleted_at TEXT,\n"
                                     "source_device TEXT DEFAULT 'mobile',\n"
                                     "created_at TEXT NOT NULL DEFAULT (datetime('now')),\n"
                                     "updated_at TEXT"));
}

// One row per group holds its sync position. A row inserted with the group alone starts with no
// sync time and version 0. SQLite gives BIGINT the same integer affinity as INTEGER.
void createSyncMetaTable(Database& database) {
    createMirrorTable(database, QStringLiteral("shared_sync_meta"),
                      QStringLiteral("group_id TEXT PRIMARY KEY,\n"
                                     "last_sync_at TEXT,\n"
                                     "last_sync_version BIGINT NOT NULL DEFAULT 0"));
}

void createPendingDeletesTable(Database& database) {
    // The UNIQUE triple keeps a deletion from being queued twice: a second plain insert for the
    // same group, table and cloud id fails. `created_at` is an integer without a default, unlike
    // the text timestamps of most tables here, so the writer must supply it. `retry_count` starts
    // at 0.
    createMirrorTable(database, QStringLiteral("shared_pending_deletes"),
                      QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                     "group_id TEXT NOT NULL,\n"
                                     "cloud_table TEXT NOT NULL,\n"
                                     "cloud_id TEXT NOT NULL,\n"
                                     "created_at INTEGER NOT NULL,\n"
                                     "retry_count INTEGER NOT NULL DEFAULT 0,\n"
                                     "UNIQUE (group_id, cloud_table, cloud_id)"));
}

void createCustomBudgetsTable(Database& database) {
    // There is no local id: `cloud_id` is part of the key and NOT NULL, so a row needs its cloud
    // id before it can be stored. The key already makes that id unique within a group.
    // `category_ids` holds a list as text and defaults to '[]', so a reader gets an empty list,
    // not null. `start_date` is required, while `end_date` may be null.
    createMirrorTable(database, QStringLiteral("shared_custom_budgets"),
                      QStringLiteral("cloud_id TEXT NOT NULL,\n"
                                     "group_id TEXT NOT NULL,\n"
                                     "name TEXT NOT NULL,\n"
                                     "emoji TEXT NOT NULL,\n"
                                     "amount INTEGER NOT NULL,\n"
                                     "category_ids TEXT NOT NULL DEFAULT '[]',\n"
                                     "period_type TEXT NOT NULL DEFAULT 'monthly',\n"
                                     "start_date TEXT NOT NULL,\n"
                                     "end_date TEXT,\n"
                                     "recur_interval_days INTEGER,\n"
                                     "rollover_enabled INTEGER NOT NULL DEFAULT 0,\n"
                                     "is_dirty INTEGER NOT NULL DEFAULT 0,\n"
                                     "deleted_at TEXT,\n"
                                     "source_device TEXT DEFAULT 'mobile',\n"
                                     "created_at TEXT NOT NULL DEFAULT (datetime('now')),\n"
                                     "updated_at TEXT,\n"
                                     "PRIMARY KEY (group_id, cloud_id)"));
}

void createCustomBudgetHistoryTable(Database& database) {
    // `custom_budget_cloud_id` names the budget by its cloud id, but no foreign key is declared,
    // so removing a budget row leaves its history in place. `effective_from` has no default and
    // must be given with every row. Amount, categories and rollover are stored again here, so a
    // history row keeps its own values when the budget changes.
    createMirrorTable(database, QStringLiteral("shared_custom_budget_history"),
                      QStringLiteral("cloud_id TEXT NOT NULL,\n"
                                     "group_id TEXT NOT NULL,\n"
                                     "custom_budget_cloud_id TEXT NOT NULL,\n"
                                     "amount INTEGER NOT NULL,\n"
                                     "category_ids TEXT NOT NULL DEFAULT '[]',\n"
                                     "rollover_enabled INTEGER NOT NULL DEFAULT 0,\n"
                                     "effective_from TEXT NOT NULL,\n"
                                     "is_dirty INTEGER NOT NULL DEFAULT 0,\n"
                                     "deleted_at TEXT,\n"
                                     "source_device TEXT DEFAULT 'mobile',\n"
                                     "created_at TEXT NOT NULL DEFAULT (datetime('now')),\n"
                                     "updated_at TEXT,\n"
                                     "PRIMARY KEY (group_id, cloud_id)"));
}

// Attachments are never marked dirty: they have no such column.
void createExpenseAttachmentsTable(Database& database) {
    // An attachment names its expense by `expense_cloud_id`, which is NOT NULL, so the expense
    // must have a cloud id first; its local integer id is not stored here. The image markers are
    // part of this table from the start, while `shared_expenses` gets its own from a guard.
    createMirrorTable(database, QStringLiteral("shared_expense_attachments"),
                      QStringLiteral("cloud_id TEXT NOT NULL,\n"
                                     "group_id TEXT NOT NULL,\n"
                                     "expense_cloud_id TEXT NOT NULL,\n"
                                     "created_by_user_id TEXT,\n"
                                     "type TEXT NOT NULL DEFAULT 'memo',\n"
                                     "file_name TEXT,\n"
                                     "image_uploaded_at TEXT,\n"
                                     "image_purged_at TEXT,\n"
                                     "deleted_at TEXT,\n"
                                     "source_device TEXT DEFAULT 'mobile',\n"
                                     "created_at TEXT,\n"
                                     "updated_at TEXT,\n"
                                     "PRIMARY KEY (group_id, cloud_id)"));
}

// The argument order differs from the helper's: column, type, table here, but table, column, type
// there. All of them are strings, so a swapped pair still compiles. This overload serves the
// definitions held as `QString` in `budgetTypeColumns`.
void addColumnIfMissing(Database& database, const QString& column, const QString& type, const QString& table) {
    DatabaseHelper::addColumnIfNotExists(database, table, column, type);
}

// The same guard for names written as literals in the functions below, which must be Latin-1 text.
void addColumnIfMissing(Database& database, const char* column, const char* type, const QString& table) {
    DatabaseHelper::addColumnIfNotExists(database, table, QString::fromLatin1(column), QString::fromLatin1(type));
}

// On a new file both guards find their column already there, since `createGroupsTable` includes
// them. On an older file the existing groups get null in both.
void ensureArchiveColumns(Database& database) {
    const QString groups = QStringLiteral("shared_groups");
    addColumnIfMissing(database, "deleted_by_user_id", "TEXT", groups);
    addColumnIfMissing(database, "purge_after_at", "TEXT", groups);
}

void ensureBudgetTypeColumns(Database& database) {
    // Two tables with seven columns each make 14 checks. Rows that were there before the upgrade
    // read as 'monthly' with rollover 0, and the columns without a default are null.
    for (const QString& table : {QStringLiteral("shared_budgets"), QStringLiteral("shared_budget_history")}) {
        for (const MirrorColumn& column : budgetTypeColumns()) addColumnIfMissing(database, column.name, column.type, table);
    }
}

void ensurePaymentMethodColumns(Database& database) {
    // The column is nullable, so expenses stored before it existed stay valid and simply name no
    // payment method. The guard does nothing if the core fields already supplied the column.
    addColumnIfMissing(database, "payment_method_id", "TEXT", QStringLiteral("shared_expenses"));
}

// These guards also run on a new file, right after its table is created, so new and upgraded files
// get the two columns in the same way.
void ensureImageMarkerColumns(Database& database) {
    const QString expenses = QStringLiteral("shared_expenses");
    addColumnIfMissing(database, "image_uploaded_at", "TEXT", expenses);
    addColumnIfMissing(database, "image_purged_at", "TEXT", expenses);
}

// The unique cloud-id indexes of expenses, incomes and the two history tables
// span groups; those of the two category tables are per group.
const QStringList& namedIndexes() {
    // IF NOT EXISTS compares names only: a changed definition under an old name leaves the index
    // of an existing file as it was. The partial unique indexes leave out rows without a cloud id,
    // so any number of rows can wait for one. A query can use a partial index only if its own
    // WHERE implies the index condition, such as `deleted_at IS NULL` for attachments.
    static const QStringList statements{
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_shared_members_user ON shared_members (user_id, status)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_shared_categories_group_order ON shared_categories "
                       "(group_id, sortOrder)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_shared_expenses_cloud_id ON shared_expenses (cloud_id) "
                       "WHERE cloud_id IS NOT NULL"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_shared_expenses_group_date ON shared_expenses "
                       "(group_id, date DESC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_shared_expenses_group_category ON shared_expenses "
                       "(group_id, shared_category_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_shared_attachments_expense ON shared_expense_attachments "
                       "(group_id, expense_cloud_id) WHERE deleted_at IS NULL"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_shared_categories_cloud_id ON shared_categories "
                       "(group_id, cloud_id) WHERE cloud_id IS NOT NULL"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_shared_incomes_cloud_id ON shared_incomes (cloud_id) "
                       "WHERE cloud_id IS NOT NULL"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_shared_incomes_group_date ON shared_incomes "
                       "(group_id, date DESC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_shared_incomes_group_category ON shared_incomes "
                       "(group_id, shared_income_category_id)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_shared_income_categories_cloud_id ON "
                       "shared_income_categories (group_id, cloud_id) WHERE cloud_id IS NOT NULL"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_shared_income_categories_group_order ON "
                       "shared_income_categories (group_id, sort_order)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_shared_budget_history_cloud_id ON shared_budget_history "
                       "(cloud_id) WHERE cloud_id IS NOT NULL"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_shared_category_budget_history_cloud_id ON "
                       "shared_category_budget_history (cloud_id) WHERE cloud_id IS NOT NULL"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_shared_pending_deletes_created_at ON shared_pending_deletes "
                       "(created_at)"),
    };
    return statements;
}

// Builds the 15 named indexes first and then two for each of the ten group-scoped tables, 35 in
// all.
void createIndexes(Database& database) {
    for (const QString& statement : namedIndexes()) ExpenseSchema::createIndex(database, statement);
    // The names come from the fixed table list.
    for (const QString& table : groupScopedTables()) {
        // For `shared_expenses` this gives `idx_shared_expenses_dirty`. It holds only rows with
        // `is_dirty = 1`, so it stays small when few changes are waiting, and a search for dirty
        // rows need not scan the table.
        ExpenseSchema::createIndex(database, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_") + table +
                                                 QStringLiteral("_dirty ON ") + table +
                                                 QStringLiteral(" (is_dirty) WHERE is_dirty = 1"));
        // The counterpart for rows marked deleted, for example `idx_shared_expenses_deleted_at`;
        // live rows take no space in it.
        ExpenseSchema::createIndex(database, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_") + table +
                                                 QStringLiteral("_deleted_at ON ") + table +
                                                 QStringLiteral(" (deleted_at) WHERE deleted_at IS NOT NULL"));
    }
}

}  // namespace

// Names the same 15 tables that `ensureLocalTables` creates, in the same order. Neither is derived
// from the other, so a new table must be entered in both places.
const QStringList& localTables() {
    static const QStringList tables{
        QStringLiteral("shared_groups"),          QStringLiteral("shared_members"),
        QStringLiteral("shared_budgets"),         QStringLiteral("shared_categories"),
        QStringLiteral("shared_expenses"),        QStringLiteral("shared_incomes"),
        QStringLiteral("shared_income_categories"), QStringLiteral("shared_payment_methods"),
        QStringLiteral("shared_budget_history"),  QStringLiteral("shared_category_budget_history"),
        QStringLiteral("shared_sync_meta"),       QStringLiteral("shared_pending_deletes"),
        QStringLiteral("shared_custom_budgets"),  QStringLiteral("shared_custom_budget_history"),
        QStringLiteral("shared_expense_attachments")};
    return tables;
}

// Every table listed here must have both `is_dirty` and `deleted_at`, because `createIndexes`
// builds an index on each and SQLite rejects an index on an unknown column. Groups, members and
// attachments have no `is_dirty`, and the sync position and pending deletes have neither column,
// so those five stay out.
const QStringList& groupScopedTables() {
    static const QStringList tables{QStringLiteral("shared_expenses"),
                                    QStringLiteral("shared_incomes"),
                                    QStringLiteral("shared_categories"),
                                    QStringLiteral("shared_income_categories"),
                                    QStringLiteral("shared_payment_methods"),
                                    QStringLiteral("shared_budgets"),
                                    QStringLiteral("shared_budget_history"),
                                    QStringLiteral("shared_category_budget_history"),
                                    QStringLiteral("shared_custom_budgets"),
                                    QStringLiteral("shared_custom_budget_history")};
    return tables;
}

QString expenseCoreColumnSql() {
    QStringList columns;
    // The columns follow the order of `expenseCoreFields`, each as its local name, a space and its
    // SQL type. The join puts commas only between them, so `createExpensesTable` adds the one that
    // follows. A field added to the contract later appears in new tables only; an existing
    // `shared_expenses` needs a guard as well.
    for (const ExpenseCoreField& field : expenseCoreFields()) columns << field.localColumn + QLatin1Char(' ') + field.sqlType;
    return columns.join(QStringLiteral(",\n"));
}

// `SchemaMigration` runs this inside one transaction, so a failure at any point leaves none of it
// behind. A file already recorded as current skips the call, so a change to the tables, columns or
// indexes here reaches it only when `kRevision` is raised.
void ensureLocalTables(Database& database) {
    createGroupsTable(database);
    createMembersTable(database);
    createBudgetsTable(database);
    createCategoriesTable(database);
    createExpensesTable(database);
    createIncomesTable(database);
    createIncomeCategoriesTable(database);
    createPaymentMethodsTable(database);
    createBudgetHistoryTable(database);
    createCategoryBudgetHistoryTable(database);
    createSyncMetaTable(database);
    createPendingDeletesTable(database);
    createCustomBudgetsTable(database);
    createCustomBudgetHistoryTable(database);
    createExpenseAttachmentsTable(database);

    // The guards come after all the creates because a column can only be added to a table that
    // exists. They do not depend on each other.
    ensureArchiveColumns(database);
    ensureBudgetTypeColumns(database);
    ensurePaymentMethodColumns(database);
    ensureImageMarkerColumns(database);

    // Comes last, when every table and column an index may name is in place.
    createIndexes(database);
}

}  // namespace quillet::SharedLedgerSchema
