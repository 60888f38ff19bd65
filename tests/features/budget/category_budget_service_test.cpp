/*
 * Runs the category budget service and its history data source against the test database and
 * checks which amount counts for a month or cycle. For the period that holds the fake clock's now,
 * the amount comes from the categories table; for an earlier one, it comes from the history row in
 * force at the period's end. The tests write categories, history rows and expenses directly, then
 * read entities back through the service. They also pin down how spending, usage rate and
 * remaining amount follow from that budget.
 */
#include "features/budget/domain/category_budget_service.h"

#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/data/category_budget_history_data_source.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/expense/data/expense_repository_impl.h"
#include "services/category_service.h"

#include "budget_test_env.h"

#include <qcoro/qcorotask.h>

namespace quillet {
namespace {

using test::at;
using test::awaitTask;

// Builds the service on real repositories, so a test covers the SQL as well as the arithmetic.
class CategoryBudgetServiceTest : public test::BudgetDatabaseTest {
protected:
    // The base class goes first because it prepares the database. CategoryService is a
    // process-wide singleton, so its cache is dropped here and again in TearDown; otherwise
    // categories cached by one test could answer for the rows of another.
    void SetUp() override {
        BudgetDatabaseTest::SetUp();
        CategoryService::resetCacheForTesting();
        repository = std::make_shared<BudgetRepositoryImpl>();
        service = std::make_shared<CategoryBudgetService>(repository, std::make_shared<ExpenseRepositoryImpl>(),
                                                          CategoryService::instance());
    }
    void TearDown() override {
        CategoryService::resetCacheForTesting();
        BudgetDatabaseTest::TearDown();
    }
    // Writes the column with plain SQL. An empty optional is bound as NULL, meaning no budget,
    // which the service keeps apart from a budget of 0.
    void setCategoryBudget(const char* id, std::optional<qint64> amount) {
        db->execute(QStringLiteral("UPDATE categories SET budget_amount = ? WHERE id = ?"),
                    {amount ? QVariant(*amount) : QVariant(), QString::fromLatin1(id)});
    }
    // A row with a NULL amount records that the budget was cleared at createdAt. A row with
    // deleted_at set is expected to be ignored, whatever its date or id.
    qint64 addHistory(const char* id, std::optional<qint64> amount, const QString& createdAt, bool deleted = false) {
        return db->insert(QStringLiteral("category_budget_history"),
                          Row{{"category_id", QString::fromLatin1(id)}, {"budget_amount", amount ? QVariant(*amount) : QVariant()},
                              {"created_at", createdAt},
                              {"deleted_at", deleted ? QVariant(QStringLiteral("2025-01-01T00:00:00.000")) : QVariant()}});
    }
    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. After
    // a failure the map is empty, so a later at() throws and ends the test.
    std::map<QString, CategoryBudgetEntity> byId(const Result<QList<CategoryBudgetEntity>>& result) {
        EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
        std::map<QString, CategoryBudgetEntity> entries;
        if (result.isSuccess())
            for (const CategoryBudgetEntity& entry : result.value()) entries.emplace(entry.categoryId, entry);
        return entries;
    }

    std::shared_ptr<BudgetRepositoryImpl> repository;
    std::shared_ptr<CategoryBudgetService> service;
};

TEST_F(CategoryBudgetServiceTest, TheCurrentMonthUsesTheAmountsOnTheCategories) {
    // Makes April 2025 the current month, so the amounts set on the categories apply without a
    // history row.
    clock.setNow(at(2025, 4, 15));
    setCategoryBudget("food", 10000);
    setCategoryBudget("transport", 0);
    addExpense(12000, at(2025, 4, 2));
    // 1000.5 rounds up to 1,001 and 999.4 down to 999, which gives 2,000; truncation would give
    // 1,999.
    addExpense(1000.5, at(2025, 4, 3), QStringLiteral("cafe"));
    addExpense(999.4, at(2025, 4, 30, 23), QStringLiteral("cafe"));
    addExpense(3000, at(2025, 4, 3), QStringLiteral("transport"));
    // An excluded expense must not count: food stays at 12,000 used. The next expense falls on the
    // first instant of May, just outside April.
    addExpense(50000, at(2025, 4, 4), QStringLiteral("food"), /*excluded=*/true);
    addExpense(9000, at(2025, 5, 1, 0));

    const auto entries = byId(awaitTask(service->getAllCategoryBudgets(2025, 4)));
    struct Want { const char* id; std::optional<qint64> budget; qint64 used; double rate; qint64 remaining; };
    // Food has 12,000 / 10,000 = 1.2 and 10,000 - 12,000 = -2,000. Without a budget, rate and
    // remaining are both 0 even when money was spent. A budget of 0 also has rate 0, avoiding a
    // division by zero, but its remaining amount goes negative. Shopping shows that a category
    // without expenses is still listed.
    const Want wants[] = {
        {"food", 10000, 12000, 1.2, -2000},
        {"cafe", std::nullopt, 2000, 0.0, 0},  // 1,001 + 999
        {"transport", 0, 3000, 0.0, -3000},
        {"shopping", std::nullopt, 0, 0.0, 0},
    };
    for (const Want& want : wants) {
        SCOPED_TRACE(want.id);
        ASSERT_TRUE(entries.count(QString::fromLatin1(want.id)));
        const CategoryBudgetEntity& entry = entries.at(QString::fromLatin1(want.id));
        EXPECT_EQ(entry.budgetAmount, want.budget);
        EXPECT_EQ(entry.usedAmount, want.used);
        EXPECT_DOUBLE_EQ(entry.usageRate, want.rate);
        EXPECT_EQ(entry.remaining, want.remaining);
    }
}

TEST_F(CategoryBudgetServiceTest, APastPeriodIsJudgedByTheHistoryAtItsEnd) {
    clock.setNow(at(2025, 4, 15));
    // These current amounts differ from what February should show, so an answer taken from the
    // categories table would fail the checks below.
    setCategoryBudget("food", 8000);
    setCategoryBudget("cafe", 4000);
    setCategoryBudget("shopping", 6000);
    addHistory("food", 5000, QStringLiteral("2025-01-01T00:00:00.000"));
    addHistory("food", 8000, QStringLiteral("2025-03-01T00:00:00.000"));  // raised after February
    addHistory("cafe", 4000, QStringLiteral("2025-03-05T00:00:00.000"));  // no budget yet in February
    addHistory("shopping", 6000, QStringLiteral("2025-01-01T00:00:00.000"));
    addHistory("shopping", std::nullopt, QStringLiteral("2025-02-28T23:59:59.999"));  // cleared on the last moment
    addHistory("transport", 1000, QStringLiteral("2025-02-10T00:00:00.000"), /*deleted=*/true);
    addExpense(6000, at(2025, 2, 28, 23));

    auto february = byId(awaitTask(service->getAllCategoryBudgets(2025, 2)));
    // The 5,000 row is the latest one dated by the end of February; the 8,000 row starts a day
    // later. With 6,000 spent on the evening of the 28th, 5,000 - 6,000 leaves -1,000.
    EXPECT_EQ(february.at(QStringLiteral("food")).budgetAmount, 5000);
    EXPECT_EQ(february.at(QStringLiteral("food")).remaining, -1000);
    EXPECT_EQ(february.at(QStringLiteral("cafe")).budgetAmount, std::nullopt);
    // The clearing row is stamped with the last millisecond of February, so the end of the period
    // is inclusive and this row beats the 6,000 from January.
    EXPECT_EQ(february.at(QStringLiteral("shopping")).budgetAmount, std::nullopt);
    EXPECT_EQ(february.at(QStringLiteral("transport")).budgetAmount, std::nullopt);

    // A cycle is judged by its own end; the one holding now by the categories.
    const BudgetCycle past = BudgetCycleService::cycleContaining(at(2025, 2, 10), 25);  // 25 Jan to 24 Feb
    EXPECT_EQ(byId(awaitTask(service->getAllCategoryBudgetsForCycle(past))).at(QStringLiteral("food")).budgetAmount, 5000);
    // With a start day of 25, the cycle around 15 April runs from 25 March to 24 April and holds
    // the clock's now.
    const BudgetCycle current = BudgetCycleService::cycleContaining(at(2025, 4, 15), 25);
    EXPECT_EQ(byId(awaitTask(service->getAllCategoryBudgetsForCycle(current))).at(QStringLiteral("cafe")).budgetAmount, 4000);
}

// Start-up re-dates every row to one instant, so ties are the usual case.
TEST_F(CategoryBudgetServiceTest, OfRowsAtTheSameInstantTheHighestIdDecides) {
    const QString sameInstant = QStringLiteral("2020-01-01T00:00:00.000");
    addHistory("food", 3000, sameInstant);
    addHistory("food", 9000, sameInstant);
    // This deleted row has the highest id of the three for food, so 9,000 wins only if deleted
    // rows are dropped before the tie is decided.
    addHistory("food", 1, sameInstant, /*deleted=*/true);
    addHistory("cafe", 2000, sameInstant);
    addHistory("cafe", std::nullopt, sameInstant);
    CategoryBudgetHistoryDataSource history(nullptr);
    const QMap<QString, std::optional<qint64>> budgets = awaitTask(history.getBudgetsAtDate(QDate(2025, 2, 1)));
    EXPECT_EQ(budgets.value(QStringLiteral("food")), 9000);
    // A cleared budget stays in the map as a key with an empty value. QMap::value also returns an
    // empty optional for a missing key, so contains has to be checked first.
    ASSERT_TRUE(budgets.contains(QStringLiteral("cafe")));
    EXPECT_EQ(budgets.value(QStringLiteral("cafe")), std::nullopt);
    // December ends on the 31st; a leap February on the 29th.
    addHistory("shopping", 500, QStringLiteral("2024-12-31T23:59:59.999"));
    addHistory("transport", 700, QStringLiteral("2024-02-29T12:00:00.000"));
    EXPECT_TRUE(awaitTask(history.getBudgetsForMonth(2024, 12)).contains(QStringLiteral("shopping")));
    EXPECT_TRUE(awaitTask(history.getBudgetsForMonth(2024, 2)).contains(QStringLiteral("transport")));
    // The same shopping row must be absent a month earlier, since it is dated after the end of
    // November.
    EXPECT_FALSE(awaitTask(history.getBudgetsForMonth(2024, 11)).contains(QStringLiteral("shopping")));
}

}  // namespace
}  // namespace quillet
