/*
 * Opens ExpenseDatabase on new, older, newer and damaged files and compares schema and rows with
 * what is expected. Schemas are compared as text dumps and rows as counts or joined lines.
 * env.restart() plays the end and new start of the app: the next database() call opens and
 * migrates again, so tests let go of their own connection before it. Database::open is used where
 * a test must inspect or damage a file without setting off the migration.
 */
#include "core/database/app_database_config.h"
#include "core/database/database.h"
#include "data/database_helper.h"
#include "core/database/local_database_file.h"
#include "data/expense_database.h"
#include "data/legacy_data_repairs.h"
#include "data/schema_migration.h"
#include "data/shared_ledger_schema.h"
#include "legacy_fixtures.h"
#include "support/database_test_env.h"
#include "support/log_capture.h"

#include <QFile>
#include <QFileInfo>

#include "models/row_values.h"

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// Gives an empty text when the file cannot be read; the first test asserts against that, so a
// missing file is not taken for a wrong schema.
QString expectedSchema() {
    QFile file(QStringLiteral(QUILLET_TEST_SOURCE_DIR "/data/expense_database_v5.schema"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The schema a new file has, with each table's columns listed by name.
QString newFileSchemaSorted() {
    // Columns added to an existing table land at its end, so a migrated file may order them
    // differently from a new one; sorting makes the two comparable. dir is declared before db and
    // so is destroyed after it, when the file is already closed.
    TempDir dir;
    auto db = Database::open(dir.file(QStringLiteral("reference.db")));
    ExpenseDatabase::createDatabase(*db, 5);
    SchemaMigration::run(*db);
    return schemaDump(*db, /*sortColumns=*/true);
}

// SQLite cannot bind a table name as a parameter, so the name is joined into the statement and
// must be a plain identifier.
qint64 count(Database& db, const QString& table) {
    return db.queryValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

// Every row of every table, to compare two states of one file.
QString contents(Database& db) {
    // Tables are sorted by name and rows by their first column, so equal contents give equal text
    // whatever the storage order. SQLite's internal tables are left out. NULL and empty text look
    // the same here.
    QStringList lines;
    for (const auto& table : db.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"))) {
        const QString name = table.value(QStringLiteral("name")).toString();
        for (const auto& row : db.query(QStringLiteral("SELECT * FROM ") + name + QStringLiteral(" ORDER BY 1"))) {
            QStringList values;
            for (const auto& value : row.values()) values << value.toString();
            lines << name + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

TEST(ExpenseDatabaseTest, NewFileHasTheCurrentSchemaAndBothEntriesShareIt) {
    DatabaseTestEnv env;
    auto db = awaitTask(ExpenseDatabase::instance().database());
    auto helperDb = awaitTask(DatabaseHelper::instance().database());

    // Compares addresses, because two connections to the same path would satisfy a comparison of
    // paths.
    EXPECT_EQ(db.get(), helperDb.get());
    // Later calls and the synchronous lookup keep handing out that one connection.
    EXPECT_EQ(awaitTask(ExpenseDatabase::instance().database()).get(), db.get());
    EXPECT_EQ(awaitTask(ExpenseDatabase::instance().database()).get(), db.get());
    EXPECT_EQ(ExpenseDatabase::instance().openDatabase().get(), db.get());
    EXPECT_EQ(awaitTask(DatabaseHelper::instance().database()).get(), db.get());
    EXPECT_EQ(DatabaseHelper::instance().openDatabase().get(), db.get());
    // Both sides are made absolute, so that two spellings of one path do not count as different.
    EXPECT_EQ(QFileInfo(db->path()).absoluteFilePath(), QFileInfo(env.databasePath()).absoluteFilePath());
    EXPECT_EQ(db->userVersion(), 5);
    const QString expected = expectedSchema();
    ASSERT_FALSE(expected.isEmpty());
    // Not sorted here: a new file has to match in the order of its columns as well.
    EXPECT_EQ(schemaDump(*db), expected);

    EXPECT_EQ(count(*db, QStringLiteral("categories")), 7);
    EXPECT_EQ(count(*db, QStringLiteral("income_categories")), 4);
    const auto settings = db->queryFirst(QStringLiteral("SELECT * FROM notification_settings"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->value(QStringLiteral("id")).toInt(), 1);
    EXPECT_EQ(settings->value(QStringLiteral("challenge_reminder_hour")).toInt(), 20);
    EXPECT_EQ(settings->value(QStringLiteral("has_seen_auto_expense_intro")).toInt(), 0);
    EXPECT_EQ(settings->value(QStringLiteral("payment_method_alert_enabled")).toInt(), 1);
}

TEST(ExpenseDatabaseTest, HelperFirstBuildsTheFileAndTheMigrationStillRuns) {
    DatabaseTestEnv env;
    auto helperDb = awaitTask(DatabaseHelper::instance().database());
    EXPECT_TRUE(helperDb->tableExists(QStringLiteral("gifticons")));
    // The helper alone does not create this table, so its later presence in the schema shows that
    // the migration ran on a file already built.
    EXPECT_FALSE(helperDb->tableExists(QStringLiteral("batch_receipt_queue")));

    auto db = awaitTask(ExpenseDatabase::instance().database());
    EXPECT_EQ(db.get(), helperDb.get());
    // The helper's own no-spend table gives the saved amount a default; all else is the same.
    QString expected = expectedSchema();
    expected.replace(QStringLiteral("  column daily_budget_saved INTEGER not-null\n"),
                     QStringLiteral("  column daily_budget_saved INTEGER not-null default=0\n"));
    EXPECT_EQ(schemaDump(*db), expected);
}

TEST(ExpenseDatabaseTest, OlderFilesMigrateToTheCurrentSchemaKeepingEveryRow) {
    // Built once, before the loop, since each case is compared with the same new file.
    const QString reference = newFileSchemaSorted();
    struct Case {
        int version;
        bool helperFirst;
    };
    // The helper goes first for versions 3 and 4, so that the migration also meets legacy files
    // that the helper has already opened.
    const Case cases[] = {{1, false}, {2, false}, {3, true}, {4, false}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("version %1, helper first %2").arg(c.version).arg(c.helperFirst).toStdString());
        DatabaseTestEnv env;
        writeLegacyFile(env.databasePath(), c.version);
        // Has to exist before the file is opened, because the repairs checked below write their
        // log lines during the opening.
        LogCapture logs;
        if (c.helperFirst) awaitTask(DatabaseHelper::instance().database());
        auto db = awaitTask(ExpenseDatabase::instance().database());

        EXPECT_EQ(db->userVersion(), 5);
        EXPECT_EQ(schemaDump(*db, true), reference);
        EXPECT_EQ(count(*db, QStringLiteral("expenses")), 3);
        EXPECT_EQ(count(*db, QStringLiteral("categories")), 4);
        EXPECT_EQ(count(*db, QStringLiteral("fixed_expenses")), 1);
        EXPECT_EQ(count(*db, QStringLiteral("no_spend_days")), 1);
        EXPECT_EQ(count(*db, QStringLiteral("monthly_budget_history")), 1);
        // The legacy files hold a row in these two tables from version 4 on; for earlier ones the
        // tables are there after the migration but empty.
        EXPECT_EQ(count(*db, QStringLiteral("gifticons")), c.version >= 4 ? 1 : 0);
        EXPECT_EQ(count(*db, QStringLiteral("budget_history")), c.version >= 4 ? 1 : 0);

        // The first two categories end up with icon names and the third keeps its emoji, which
        // agrees with the 2 in the log line.
        const auto icons = db->query(QStringLiteral("SELECT id, emoji FROM categories ORDER BY sortOrder"));
        EXPECT_EQ(icons[0].value(QStringLiteral("emoji")).toString(), QStringLiteral("restaurant"));
        EXPECT_EQ(icons[1].value(QStringLiteral("emoji")).toString(), QStringLiteral("local_cafe"));
        EXPECT_EQ(icons[2].value(QStringLiteral("emoji")).toString(), QString::fromUcs4(U"\U0001F37D"));
        EXPECT_TRUE(logs.contains(QStringLiteral("[CategoryIcons] 레거시 이모지 2건 정규화 완료")));

        const auto paths = db->query(QStringLiteral("SELECT imagePath FROM expenses ORDER BY id"));
        EXPECT_EQ(paths[0].value(QStringLiteral("imagePath")).toString(), QStringLiteral("r1.jpg"));
        EXPECT_EQ(paths[1].value(QStringLiteral("imagePath")).toString(), QStringLiteral("r2.jpg"));
        // Still holds "receipts/" after the repair, so the search for legacy paths finds this row
        // again on a later start.
        EXPECT_EQ(paths[2].value(QStringLiteral("imagePath")).toString(), QStringLiteral("old/receipts/r3.jpg"));
        EXPECT_TRUE(logs.contains(QStringLiteral("[ExpenseImage] 레거시 이미지 경로 3건 정규화")));

        const auto budget = db->queryFirst(QStringLiteral("SELECT monthly_budget, is_dirty, income FROM budgets"));
        // The cleared budget is marked dirty, as a change still to be sent, while the income in
        // the same row is untouched.
        EXPECT_TRUE(budget->isNull(QStringLiteral("monthly_budget")));
        EXPECT_EQ(budget->value(QStringLiteral("is_dirty")).toInt(), 1);
        EXPECT_EQ(budget->value(QStringLiteral("income")).toInt(), 3000000);

        const auto stats = db->queryFirst(QStringLiteral("SELECT current_streak, best_streak, last_ended_streak FROM user_stats"));
        EXPECT_EQ(stats->value(QStringLiteral("current_streak")).toInt(), 0);
        EXPECT_EQ(stats->value(QStringLiteral("last_ended_streak")).toInt(), 0);
        EXPECT_EQ(stats->value(QStringLiteral("best_streak")).toInt(), 9);
        EXPECT_EQ(count(*db, QStringLiteral("income_categories")), 4);
    }
}

TEST(ExpenseDatabaseTest, SecondStartChangesNothingAndZeroBudgetsAreOnlyClearedOnce) {
    DatabaseTestEnv env;
    writeLegacyFile(env.databasePath(), 2);
    auto db = awaitTask(ExpenseDatabase::instance().database());
    const QString schemaAfterFirst = schemaDump(*db);
    const QString rowsAfterFirst = contents(*db);
    // Written after the clearing has run. If the clearing ran on each start, this zero would
    // become NULL and the comparison after the restart would fail.
    db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget) VALUES (0)"));
    const QString rowsWithNewZero = contents(*db);
    // Lets go of this test's hold on the connection, so that it does not outlast the restart.
    db.reset();

    env.restart();
    LogCapture logs;
    db = awaitTask(ExpenseDatabase::instance().database());
    EXPECT_EQ(schemaDump(*db), schemaAfterFirst);
    EXPECT_EQ(contents(*db), rowsWithNewZero);
    // Shows that contents() notices the added row; without that, the equality above would prove
    // little.
    EXPECT_NE(rowsAfterFirst, rowsWithNewZero);
    EXPECT_FALSE(logs.contains(QStringLiteral("[CategoryIcons]")));
    // The already relative path still matches the search, so it is counted again.
    EXPECT_TRUE(logs.contains(QStringLiteral("[ExpenseImage] 레거시 이미지 경로 1건 정규화")));
}

// A start on a current file looks up its columns once and finds legacy
// paths through their index; what changed between two starts is still
// found: a column dropped by another program, a legacy path written again.
TEST(ExpenseDatabaseTest, LaterStartsStillRepairWhatChangedSinceTheLastOne) {
    DatabaseTestEnv env;
    writeLegacyFile(env.databasePath(), 4);
    auto db = awaitTask(ExpenseDatabase::instance().database());
    const QString schema = schemaDump(*db, true);
    // An absolute path like those of older files, put in after the first start has already
    // repaired them.
    db->execute(QStringLiteral("UPDATE expenses SET imagePath = '/home/kim/receipts/again.jpg' WHERE id = 1"));
    db->exec(QStringLiteral("ALTER TABLE expenses DROP COLUMN ai_suggested_category_id"));
    db.reset();

    env.restart();
    db = awaitTask(ExpenseDatabase::instance().database());
    // Sorted on both sides, because the restored column comes back at the end of the table and not
    // in its old place.
    EXPECT_EQ(schemaDump(*db, true), schema);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT imagePath FROM expenses WHERE id = 1")).toString(), QStringLiteral("again.jpg"));
    QStringList plan;
    // Uses the very condition that LegacyDataRepairs offers, since SQLite picks an index on an
    // expression or with a WHERE clause only when the query's terms fit it. The plan names the
    // index if it was chosen; the query itself is not run.
    for (const Row& row : db->query(QStringLiteral("EXPLAIN QUERY PLAN SELECT id, imagePath FROM expenses WHERE ") +
                                    LegacyDataRepairs::legacyReceiptPathCondition()))
        plan << row.value(QStringLiteral("detail")).toString();
    EXPECT_TRUE(plan.join(QLatin1Char(' ')).contains(QStringLiteral("idx_expenses_legacy_receipt_path"))) << plan.join(QLatin1Char('|')).toStdString();
}

// A newer release's file is not rewritten as version 5 (its rows and tables
// stay for that release to open).
TEST(ExpenseDatabaseTest, FileFromANewerReleaseIsRefusedAndKeepsItsRows) {
    DatabaseTestEnv env;
    {
        auto db = awaitTask(ExpenseDatabase::instance().database());
        db->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date) VALUES ('Mart', 5.0, 'food', 1)"));
        db->execute(QStringLiteral("CREATE TABLE future_table (x INTEGER)"));
        // Any number above 5 marks the file as newer than this code knows.
        db->setUserVersion(7);
    }
    env.restart();
    EXPECT_THROW(awaitTask(ExpenseDatabase::instance().database()), NewerDatabaseVersionError);
    env.restart();
    // Opened directly, since going through ExpenseDatabase would be refused again and the file
    // could not be inspected.
    auto db = Database::open(env.databasePath());
    EXPECT_EQ(db->userVersion(), 7);
    EXPECT_EQ(count(*db, QStringLiteral("expenses")), 1);
    EXPECT_TRUE(db->tableExists(QStringLiteral("future_table")));
}

TEST(ExpenseDatabaseTest, AFailedMigrationStepLeavesAUsableFileThatTheNextStartCompletes) {
    DatabaseTestEnv env;
    writeLegacyFile(env.databasePath(), 4);
    {
        // An object that collides with an index of the sync step makes that step fail.
        auto blocker = Database::open(env.databasePath());
        // SQLite keeps tables, views and indexes under one set of names, so creating the index
        // fails while a view holds its name.
        blocker->exec(QStringLiteral("CREATE VIEW idx_pending_deletes_created_at AS SELECT 1"));
    }
    expectFailedOpening();

    {
        auto check = Database::open(env.databasePath());
        // Steps commit one by one. The step that added input_source stays, while the one that
        // failed is undone as a whole, including the columns it had added before reaching the
        // index.
        const QStringList columns = check->columnNames(QStringLiteral("expenses"));
        EXPECT_TRUE(columns.contains(QStringLiteral("input_source")));  // earlier step committed
        EXPECT_FALSE(columns.contains(QStringLiteral("cloud_id")));     // failed step left nothing
        EXPECT_FALSE(check->tableExists(QStringLiteral("sync_meta")));
        EXPECT_EQ(count(*check, QStringLiteral("expenses")), 3);
        // With the name free again, the next start can repeat the failed step and those after it.
        check->exec(QStringLiteral("DROP VIEW idx_pending_deletes_created_at"));
    }
    env.restart();
    auto db = awaitTask(ExpenseDatabase::instance().database());
    EXPECT_EQ(schemaDump(*db, true), newFileSchemaSorted());
}

TEST(ExpenseDatabaseTest, ClearUserDataEmptiesEveryTableOfANewFileTheSharedMirrorsIncluded) {
    DatabaseTestEnv env;
    auto db = awaitTask(ExpenseDatabase::instance().database());
    // Puts a row into four of the mirrors, so that their emptiness below comes from the clearing.
    db->exec(QStringLiteral(
        "INSERT INTO shared_groups (id, name, owner_user_id) VALUES ('g1', 'Home', 'u1');"
        "INSERT INTO shared_members (group_id, user_id) VALUES ('g1', 'u1');"
        "INSERT INTO shared_expenses (group_id, shared_category_id, created_by_user_id, store, amount, date) "
        "VALUES ('g1', 'food', 'u1', 'Mart', 5.0, 1);"
        "INSERT INTO shared_expense_attachments (cloud_id, group_id, expense_cloud_id) VALUES ('a1', 'g1', 'e1');"));

    LogCapture logs;
    awaitTask(ExpenseDatabase::instance().clearUserData());
    EXPECT_TRUE(logs.contains(QStringLiteral("[ExpenseDatabase] User data cleared (41/41 tables)"))) << logs.lines().join('\n').toStdString();
    // Takes the names from the schema itself, so a mirror added there is checked here without
    // changing the test.
    for (const QString& table : SharedLedgerSchema::localTables()) {
        EXPECT_TRUE(db->tableExists(table)) << table.toStdString();
        EXPECT_EQ(count(*db, table), 0) << table.toStdString();
    }
}

TEST(ExpenseDatabaseTest, ClearUserDataEmptiesTheTablesThatExistAndReseedsIncomeCategories) {
    DatabaseTestEnv env;
    auto db = awaitTask(ExpenseDatabase::instance().database());
    // A missing table is skipped and does not stop the clearing, so 41 minus these two leaves the
    // 39 in the log line.
    db->exec(QStringLiteral("DROP TABLE analyzed_images; DROP TABLE receipt_images"));
    db->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date) VALUES ('Mart', 5.0, 'food', 1)"));
    // Leaves three of the four seeds, so the count of 4 below shows that the missing one was put
    // back.
    db->execute(QStringLiteral("DELETE FROM income_categories WHERE id = 'income_bonus'"));
    db->execute(QStringLiteral("UPDATE notification_settings SET master_enabled = 0"));

    LogCapture logs;
    awaitTask(ExpenseDatabase::instance().clearUserData());
    // All 41 listed tables exist on a new file, the fifteen shared-ledger mirrors among them; two were dropped.
    EXPECT_TRUE(logs.contains(QStringLiteral("[ExpenseDatabase] User data cleared (39/41 tables)"))) << logs.lines().join('\n').toStdString();
    EXPECT_EQ(count(*db, QStringLiteral("expenses")), 0);
    // Unlike the income categories, these are not seeded again by the clearing.
    EXPECT_EQ(count(*db, QStringLiteral("categories")), 0);
    EXPECT_EQ(count(*db, QStringLiteral("income_categories")), 4);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM income_categories WHERE is_seed = 1 AND cloud_id = id")).toInt(), 4);
    // The notification settings are not among the cleared tables: the 0 written above is still
    // there, and so are the two rows of local_migrations.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT master_enabled FROM notification_settings")).toInt(), 0);
    EXPECT_EQ(count(*db, QStringLiteral("local_migrations")), 2);
}

TEST(ExpenseDatabaseTest, MalformedStoredExpenseIsAFailureNotACrash) {
    DatabaseTestEnv env;
    auto db = awaitTask(ExpenseDatabase::instance().database());
    // The item's name is a number where text is needed. A fault inside items costs only the items:
    // the list comes back empty and the expense with its amount is kept.
    db->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date, items) VALUES ('Ok', 5, 'food', 2, '[{\"name\":1}]')"));
    auto expenses = awaitTask(ExpenseDatabase::instance().getActiveExpenses());
    ASSERT_EQ(expenses.size(), 1);
    EXPECT_TRUE(expenses[0].items.isEmpty());
    EXPECT_EQ(expenses[0].amount, 5.0);

    // SQLite stores text that it cannot turn into a number as it is, even in a numeric column, so
    // such a row can really exist.
    db->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date) VALUES ('Bad', 'twelve', 'food', 1)"));
    // One unreadable amount makes the whole read throw; the good row is not returned without it.
    EXPECT_THROW(awaitTask(ExpenseDatabase::instance().getActiveExpenses()), RecordFormatError);
    const auto row = db->queryFirst(QStringLiteral("SELECT * FROM expenses WHERE store = 'Bad'"));
    // The same bad row read through tryFromMap gives a failure with a message to inspect, where
    // the list read throws.
    const auto result = Expense::tryFromMap(*row);
    EXPECT_TRUE(result.isFailure());
    EXPECT_TRUE(result.message().startsWith(QStringLiteral("Failed to read expense: type error")));
}
