/*
 * Checks the local mirror tables of the shared ledger against real SQLite files in temporary
 * folders. Three tests call ensureLocalTables directly on an opened database: an empty file, one
 * with older tables and rows, and one probed with clashing inserts. The last goes through
 * ExpenseDatabase, to see that a failure in this step stops the whole opening. Results are read
 * back from sqlite_master and the column lists, so a schema change has to be matched by the names,
 * order and counts expected here.
 */
#include "core/database/database.h"
#include "data/expense_core_field_contract.h"
#include "data/expense_database.h"
#include "data/shared_ledger_schema.h"
#include "support/database_test_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// In LIKE the underscore of a prefix such as shared_ stands for any single character, and the
// percent sign added here matches the rest. The names come back in SQLite's byte order, which for
// ASCII names agrees with the sort() applied to the expected lists.
QStringList names(Database& db, const char* type, const QString& prefix) {
    QStringList found;
    for (const Row& row : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name LIKE ? "
                                                  "ORDER BY name"),
                                   {QString::fromLatin1(type), QString(prefix + QLatin1Char('%'))}))
        found << row.value(QStringLiteral("name")).toString();
    return found;
}

// Holds the full CREATE text of each schema object, so comparing two snapshots shows a changed
// definition as well as an added or dropped object.
QStringList masterText(Database& db) {
    QStringList lines;
    for (const Row& row : db.query(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name")))
        lines << row.value(QStringLiteral("type")).toString() + QLatin1Char(' ') +
                     row.value(QStringLiteral("name")).toString() + QLatin1Char(' ') +
                     row.value(QStringLiteral("sql")).toString();
    return lines;
}

}  // namespace

TEST(SharedLedgerSchemaTest, AnEmptyFileGetsTheFifteenTablesAndTheirIndexesOnce) {
    TempDir dir;
    auto db = Database::open(dir.file(QStringLiteral("mirror.db")));
    SharedLedgerSchema::ensureLocalTables(*db);

    QStringList tables = SharedLedgerSchema::localTables();
    tables.sort();
    EXPECT_EQ(names(*db, "table", QStringLiteral("shared_")), tables);
    EXPECT_EQ(SharedLedgerSchema::localTables().size(), 15);

    QStringList indexes{
        "idx_shared_members_user", "idx_shared_categories_group_order", "idx_shared_expenses_cloud_id",
        "idx_shared_expenses_group_date", "idx_shared_expenses_group_category", "idx_shared_attachments_expense",
        "idx_shared_categories_cloud_id", "idx_shared_incomes_cloud_id", "idx_shared_incomes_group_date",
        "idx_shared_incomes_group_category", "idx_shared_income_categories_cloud_id",
        "idx_shared_income_categories_group_order", "idx_shared_budget_history_cloud_id",
        "idx_shared_category_budget_history_cloud_id", "idx_shared_pending_deletes_created_at"};
    // Each group-scoped table brings two more indexes. The 15 names above and two for each of ten
    // such tables make the 35 checked below, so another group-scoped table raises that count by
    // two.
    for (const QString& table : SharedLedgerSchema::groupScopedTables())
        indexes << QStringLiteral("idx_") + table + QStringLiteral("_dirty")
                << QStringLiteral("idx_") + table + QStringLiteral("_deleted_at");
    indexes.sort();
    EXPECT_EQ(indexes.size(), 35);
    EXPECT_EQ(names(*db, "index", QStringLiteral("idx_shared")), indexes);

    // The core block in order, then the bookkeeping, then the two markers added after creation.
    QStringList expenseColumns{"id", "group_id", "shared_category_id", "created_by_user_id"};
    // The contract supplies the middle of the list: 4 leading columns, 20 core ones and 6 trailing
    // ones, 30 in this exact order. A field moved in the contract moves this expectation too, so
    // the count and the start of the SQL are pinned separately below.
    for (const ExpenseCoreField& field : expenseCoreFields()) expenseColumns << field.localColumn;
    expenseColumns << "cloud_id" << "is_dirty" << "deleted_at" << "source_device" << "image_uploaded_at"
                   << "image_purged_at";
    EXPECT_EQ(expenseCoreFields().size(), 20);
    EXPECT_EQ(db->columnNames(QStringLiteral("shared_expenses")), expenseColumns);
    EXPECT_TRUE(SharedLedgerSchema::expenseCoreColumnSql().startsWith(
        QStringLiteral("store TEXT NOT NULL,\namount REAL NOT NULL,\ndate INTEGER NOT NULL,\noriginalText TEXT,\n")));

    // The step also meets files that already have the tables, so a second run must leave their
    // definitions word for word as they were.
    const QStringList before = masterText(*db);
    SharedLedgerSchema::ensureLocalTables(*db);
    EXPECT_EQ(masterText(*db), before);
}

TEST(SharedLedgerSchemaTest, AnOlderFileGainsTheLaterColumnsWithTheirDefaults) {
    TempDir dir;
    auto db = Database::open(dir.file(QStringLiteral("older.db")));
    // Tables in an earlier shape, each already holding a row, so the step has to extend them
    // rather than create them. shared_groups lacks the two archive columns, and both budget tables
    // lack the seven columns selected below.
    db->exec(QStringLiteral(
        "CREATE TABLE shared_groups (id TEXT PRIMARY KEY, name TEXT NOT NULL, owner_user_id TEXT NOT NULL, "
        "status TEXT NOT NULL DEFAULT 'active', created_at TEXT NOT NULL DEFAULT (datetime('now')), updated_at TEXT, "
        "deleted_at TEXT);"
        "CREATE TABLE shared_budgets (id INTEGER PRIMARY KEY AUTOINCREMENT, group_id TEXT NOT NULL UNIQUE, "
        "monthly_budget INTEGER, income INTEGER NOT NULL DEFAULT 0, fixed_expenses INTEGER NOT NULL DEFAULT 0, "
        "start_day INTEGER NOT NULL DEFAULT 1, use_last_day_of_month INTEGER NOT NULL DEFAULT 0, cloud_id TEXT, "
        "is_dirty INTEGER NOT NULL DEFAULT 0, deleted_at TEXT, source_device TEXT DEFAULT 'mobile', "
        "created_at TEXT NOT NULL DEFAULT (datetime('now')), updated_at TEXT);"
        "CREATE TABLE shared_budget_history (id INTEGER PRIMARY KEY AUTOINCREMENT, group_id TEXT NOT NULL, "
        "budget INTEGER NOT NULL, start_day INTEGER NOT NULL DEFAULT 1, "
        "use_last_day_of_month INTEGER NOT NULL DEFAULT 0, cloud_id TEXT, is_dirty INTEGER NOT NULL DEFAULT 0, "
        "deleted_at TEXT, source_device TEXT DEFAULT 'mobile', created_at TEXT NOT NULL DEFAULT (datetime('now')), "
        "updated_at TEXT);"
        "INSERT INTO shared_groups (id, name, owner_user_id) VALUES ('g1', 'Home', 'u1');"
        "INSERT INTO shared_budgets (group_id, monthly_budget) VALUES ('g1', 500000);"
        "INSERT INTO shared_budget_history (group_id, budget) VALUES ('g1', 400000);"));

    SharedLedgerSchema::ensureLocalTables(*db);

    for (const char* column : {"deleted_by_user_id", "purge_after_at"})
        EXPECT_TRUE(db->columnNames(QStringLiteral("shared_groups")).contains(QLatin1String(column))) << column;
    for (const char* table : {"shared_budgets", "shared_budget_history"}) {
        SCOPED_TRACE(table);
        // Naming all seven columns is itself a check: SQLite rejects the statement if one is
        // absent, even where its value is not compared below. The row is older than the columns,
        // so it shows what the step gives to existing rows.
        const QString sql = QStringLiteral("SELECT budget_type, rollover_enabled, daily_seed_amount, "
                                           "included_category_ids, total_budget, period_start_date, period_end_date "
                                           "FROM ") + QLatin1String(table);
        const std::optional<Row> row = db->queryFirst(sql);
        // Leaves the test if no row came back, since the lines below dereference it.
        ASSERT_TRUE(row);
        EXPECT_EQ(row->value(QStringLiteral("budget_type")).toString(), "monthly");
        EXPECT_EQ(row->value(QStringLiteral("rollover_enabled")).toInt(), 0);
        EXPECT_TRUE(row->isNull(QStringLiteral("daily_seed_amount")));
        EXPECT_TRUE(row->isNull(QStringLiteral("period_end_date")));
    }
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT name FROM shared_groups WHERE id = 'g1'")).toString(), "Home");
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT monthly_budget FROM shared_budgets")).toInt(), 500000);
}

TEST(SharedLedgerSchemaTest, CloudIdsOfExpensesSpanGroupsWhileCategoriesAndBudgetsAreKeyedByGroup) {
    TempDir dir;
    auto db = Database::open(dir.file(QStringLiteral("keys.db")));
    SharedLedgerSchema::ensureLocalTables(*db);
    // Only the group varies, so the second insert repeats cloud_id c-1 under g2. Its rejection
    // shows that an expense's cloud_id is unique across the whole table, not within a group.
    const QString expense = QStringLiteral(
        "INSERT INTO shared_expenses (group_id, shared_category_id, created_by_user_id, store, amount, date, cloud_id) "
        "VALUES (?, 'food', 'u1', 'Mart', 1000, 0, 'c-1')");
    db->execute(expense, {QStringLiteral("g1")});
    EXPECT_THROW(db->execute(expense, {QStringLiteral("g2")}), std::exception);

    // Here the id food and the cloud_id cat-1 both repeat, yet g2 accepts them, because a
    // category's keys include its group.
    const QString category = QStringLiteral(
        "INSERT INTO shared_categories (id, group_id, name, emoji, sortOrder, cloud_id) VALUES ('food', ?, 'Food', "
        "'restaurant', 0, 'cat-1')");
    db->execute(category, {QStringLiteral("g1")});
    EXPECT_NO_THROW(db->execute(category, {QStringLiteral("g2")}));

    // A group has at most one budget row: the second insert for g1 fails, while g2 gets its own.
    const QString budget = QStringLiteral("INSERT INTO shared_budgets (group_id) VALUES (?)");
    db->execute(budget, {QStringLiteral("g1")});
    EXPECT_THROW(db->execute(budget, {QStringLiteral("g1")}), std::exception);
    EXPECT_NO_THROW(db->execute(budget, {QStringLiteral("g2")}));
}

TEST(SharedLedgerSchemaTest, AFailingMirrorStepFailsTheOpeningAndLeavesTheFileForTheNextStart) {
    DatabaseTestEnv env;
    {
        // A view by the groups table's name takes no column, so the archive columns cannot be added.
        auto blocker = Database::open(env.databasePath());
        blocker->exec(QStringLiteral("CREATE VIEW shared_groups AS SELECT 1 AS id"));
    }
    // The blocker's connection was released at the end of its block, so the opening meets the view
    // and not a second open handle.
    expectFailedOpening();
    {
        auto check = Database::open(env.databasePath());
        EXPECT_FALSE(check->tableExists(QStringLiteral("shared_expenses")));  // the failed step left nothing
        // With the view gone, the same file must open on the next start and receive the full set
        // of tables with no other repair.
        check->exec(QStringLiteral("DROP VIEW shared_groups"));
    }
    env.restart();
    auto db = awaitTask(ExpenseDatabase::instance().database());
    for (const QString& table : SharedLedgerSchema::localTables()) EXPECT_TRUE(db->tableExists(table)) << table.toStdString();
}
