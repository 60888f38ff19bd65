/*
 * Runs the category budget history migration against a test database and compares the table's rows
 * and the log with what each starting state should give. The fixture writes history rows straight
 * into the table, runs the migration to its end and reads the rows back as strings in id order, so
 * insertion order fixes the expected lists. A history whose oldest live row is later than
 * 2020-01-01 is re-dated, a table without live rows is filled from the budgets in categories, and
 * an error ends in a log line. CategoryService keeps a process-wide cache, so it is reset around
 * each test.
 */
#include "app/category_budget_history_migration.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "services/category_service.h"
#include "support/database_test_env.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Both the date written by the migration and the boundary of its test: a history that starts
// exactly here is left as it is.
const QString kReference = QStringLiteral("2020-01-01T00:00:00.000");

class CategoryBudgetHistoryMigrationTest : public ::testing::Test {
protected:
    // The cache is emptied before the database is opened, so categories remembered from an earlier
    // test's database cannot reach this one.
    void SetUp() override {
        CategoryService::resetCacheForTesting();
        db = test::awaitTask(ExpenseDatabase::instance().database());
    }
    void TearDown() override { CategoryService::resetCacheForTesting(); }

    void addHistory(const QString& category, qint64 amount, const QString& createdAt, bool deleted = false) {
        db->insert(QStringLiteral("category_budget_history"),
                   Row{{"category_id", category},
                       {"budget_amount", amount},
                       {"created_at", createdAt},
                       {"deleted_at", deleted ? QVariant(QStringLiteral("2024-01-01T00:00:00.000")) : QVariant()}});
    }
    // Soft-deleted rows are listed too, since the query does not filter on deleted_at; a row reads
    // like "food 300000 2023-05-01T10:00:00.000".
    QStringList historyRows() {
        QStringList rows;
        for (const Row& row : db->query(QStringLiteral(
                 "SELECT category_id, budget_amount, created_at FROM category_budget_history ORDER BY id")))
            rows << QStringLiteral("%1 %2 %3").arg(row.value("category_id").toString(),
                                                   row.value("budget_amount").toString(),
                                                   row.value("created_at").toString());
        return rows;
    }
    void migrate() { test::awaitTask(migrateCategoryBudgetHistory(CategoryService::instance())); }

    test::DatabaseTestEnv env;
    // Declared after env, so the fixture lets go of this handle before the environment is torn
    // down.
    std::shared_ptr<Database> db;
    test::LogCapture log;
};

TEST_F(CategoryBudgetHistoryMigrationTest, AHistoryStartingLaterIsReDatedWholeAndAnEarlierOneIsLeftAlone) {
    struct Case {
        const char* name;
        QString oldestLive;
        bool expectFixed;
    };
    const Case cases[] = {
        {"later", QStringLiteral("2023-05-01T10:00:00.000"), true},
        {"exactly the reference", kReference, false},
        {"earlier", QStringLiteral("2019-12-31T23:59:59.000"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so rows and log lines of the previous case must go first.
        db->execute(QStringLiteral("DELETE FROM category_budget_history"));
        log.clear();
        addHistory(QStringLiteral("food"), 300000, c.oldestLive);
        addHistory(QStringLiteral("food"), 350000, QStringLiteral("2024-02-01T09:00:00.000"));
        // Soft-deleted rows do not decide, but are re-dated with the rest.
        addHistory(QStringLiteral("cafe"), 50000, QStringLiteral("2018-01-01T00:00:00.000"), /*deleted=*/true);
        // In the unchanged cases this includes the food row of 2024-02-01: it is later than the
        // reference but stays, because the oldest live row decides for the whole table.
        const QStringList before = historyRows();

        migrate();

        if (c.expectFixed) {
            EXPECT_EQ(historyRows(), (QStringList{QStringLiteral("food 300000 ") + kReference,
                                                  QStringLiteral("food 350000 ") + kReference,
                                                  QStringLiteral("cafe 50000 ") + kReference}));
            EXPECT_TRUE(log.contains(
                QStringLiteral("[Desktop Migration] Category budget history dates fixed to 2020-01-01")));
        } else {
            EXPECT_EQ(historyRows(), before);
            EXPECT_FALSE(log.contains(QStringLiteral("dates fixed")));
        }
        // The table has live rows in each case, so the branch that fills it from categories must
        // not run.
        EXPECT_FALSE(log.contains(QStringLiteral("initialized")));
    }
}

TEST_F(CategoryBudgetHistoryMigrationTest, AnEmptyHistoryGetsOneRowPerBudgetedCategory) {
    struct Case {
        const char* name;
        bool onlySoftDeletedRows;
        std::vector<std::pair<QString, QVariant>> budgets;  // category id -> budget_amount
        QStringList expectedNewRows;
    };
    const Case cases[] = {
        {"budgets above zero only",
         false,
         {{QStringLiteral("food"), 300000}, {QStringLiteral("cafe"), 0}, {QStringLiteral("transport"), QVariant()}},
         {QStringLiteral("food 300000 ") + kReference}},
        {"no category with a budget", false, {}, {}},
        {"soft-deleted rows count as none", true, {{QStringLiteral("transport"), 80000}},
         {QStringLiteral("transport 80000 ") + kReference}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->execute(QStringLiteral("DELETE FROM category_budget_history"));
        // Without this the food budget of 300000 from the first case would still be set in the
        // third and add a row that is not expected there.
        db->execute(QStringLiteral("UPDATE categories SET budget_amount = NULL"));
        log.clear();
        QStringList expected;
        if (c.onlySoftDeletedRows) {
            addHistory(QStringLiteral("food"), 1000, QStringLiteral("2024-01-01T00:00:00.000"), /*deleted=*/true);
            // Read before the migration runs: the soft-deleted row must keep its own date and come
            // first, with the new transport row after it.
            expected << historyRows();
        }
        for (const auto& [id, amount] : c.budgets)
            db->execute(QStringLiteral("UPDATE categories SET budget_amount = ? WHERE id = ?"), {amount, id});
        expected << c.expectedNewRows;

        migrate();

        EXPECT_EQ(historyRows(), expected);
        // Logged even when no category has a budget and no row is added.
        EXPECT_TRUE(log.contains(QStringLiteral("[Desktop Migration] Category budget history initialized")));
    }
}

TEST_F(CategoryBudgetHistoryMigrationTest, AnErrorIsLoggedAndGoesNoFurther) {
    // A table of an older shape, without the soft-delete column the repair reads.
    db->exec(QStringLiteral("DROP TABLE category_budget_history"));
    db->exec(QStringLiteral(
        "CREATE TABLE category_budget_history (id INTEGER PRIMARY KEY, category_id TEXT NOT NULL, "
        "budget_amount INTEGER, created_at TEXT NOT NULL)"));

    // The migration handles the failing query itself, so the caller sees a normal end and only the
    // log tells of it.
    EXPECT_NO_THROW(migrate());
    EXPECT_TRUE(log.contains(QStringLiteral("[Desktop Migration] Category budget history migration failed: ")));
}

}  // namespace
}  // namespace quillet
