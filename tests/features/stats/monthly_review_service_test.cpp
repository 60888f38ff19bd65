/*
 * Checks the monthly review's figures: the total, the days without spending, the largest
 * categories and the overspent ones. The fixture writes expenses, budgets and category budgets
 * straight into the test database, then builds the service over the real repositories and reads
 * the review back. Rows therefore have to be in place before a review is asked for. The expected
 * day counts depend on the test clock standing at 16 April 2025, and the last test checks the
 * entity's own arithmetic without the database.
 */
#include "stats_test_env.h"

#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/domain/category_budget_service.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/stats/domain/monthly_review_service.h"
#include "services/category_service.h"
#include "support/qt_printers.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace quillet::test {
namespace {

class MonthlyReviewServiceTest : public StatsLedgerTest {
protected:
    // The category cache is shared by the whole process, so it is emptied before and after each
    // test; otherwise categories read from one test's database could show up in the next.
    void SetUp() override {
        StatsLedgerTest::SetUp();
        CategoryService::resetCacheForTesting();
    }
    void TearDown() override {
        CategoryService::resetCacheForTesting();
        StatsLedgerTest::TearDown();
    }
    // The review and the category budgets share the same two repositories, so both work from the
    // same stored rows.
    std::shared_ptr<MonthlyReviewService> service() {
        auto expenses = std::make_shared<ExpenseRepositoryImpl>();
        auto budgets = std::make_shared<BudgetRepositoryImpl>();
        return std::make_shared<MonthlyReviewService>(
            expenses, budgets, std::make_shared<CategoryBudgetService>(budgets, expenses, CategoryService::instance()));
    }
    void setBudget(qint64 amount, int startDay = 1) {
        db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (?, ?, ?)"),
                    {amount, startDay, QStringLiteral("2024-01-01T00:00:00.000")});
    }
    // Writes past CategoryService, so call it before the first review of a test: categories
    // already cached could keep their old budget.
    void setCategoryBudget(const char* id, qint64 amount) {
        db->execute(QStringLiteral("UPDATE categories SET budget_amount = ? WHERE id = ?"), {amount, QString::fromLatin1(id)});
    }
    // ASSERT cannot be used in a function that returns a value, so a failed review is reported
    // here and an empty one handed back.
    MonthlyReviewEntity reviewOf(const BudgetCycle& cycle) {
        const Result<MonthlyReviewEntity> review = awaitTask(service()->getMonthlyReviewForCycle(cycle));
        EXPECT_TRUE(review.isSuccess()) << review.message().toStdString();
        return review.valueOr(MonthlyReviewEntity{});
    }
};

// Keeps the order of the list, so a comparison checks the ranking as well as the sums.
QList<std::pair<QString, qint64>> amountsOf(const QList<CategorySpending>& top) {
    QList<std::pair<QString, qint64>> amounts;
    for (const CategorySpending& spending : top) amounts.append({spending.categoryId, spending.amount});
    return amounts;
}

// Each case on a fresh file, at Wednesday 16 April 2025, 14:30.
TEST_P(MonthlyReviewServiceTest, ReviewsTheCycleUpToToday) {
    struct Case {
        const char* name;
        BudgetCycle cycle;
        std::vector<Spend> spends;
        // Without a value no settings row is stored, and all categories count towards the total.
        std::optional<const char*> included;  // the budget's categories, as stored
        qint64 wantSpent;
        // The cycle's days up to today, less those with an expense that is not budget-excluded. In
        // April, spending on the 1st and 16th leaves 16 - 2 = 14. A category outside the budget
        // still makes its day a spending day.
        int wantNoSpendDays;
        QList<std::pair<QString, qint64>> wantTop;
    };
    // In the past March cycle, 1000.5 + 999.4 + 300 = 2299.9 is given as 2300, and the 700 at
    // April's first moment stays out. Two spending days, the 3rd and the 31st, leave 31 - 2 = 29.
    // In the tie, shopping on April 5 is met before cafe on April 2.
    const std::vector<Case> cases = {
        {"a cycle in the future", monthCycle(2025, 5), {{5000, at(2025, 5, 2)}}, std::nullopt, 0, 0, {}},
        {"a past cycle counts all its days", monthCycle(2025, 3),
         {{1000.5, at(2025, 3, 3, 8)}, {999.4, at(2025, 3, 3, 21)}, {300, at(2025, 3, 31, 23, 59, 59, 999)},
          {700, at(2025, 4, 1, 0)}},
         std::nullopt, 2300, 29, {{"food", 2300}}},
        // New York's November has a 25-hour day: still 30 days.
        {"a past cycle of 30 days", monthCycle(2024, 11), {}, std::nullopt, 0, 30, {}},
        {"the current cycle counts up to today", monthCycle(2025, 4),
         {{1000, at(2025, 4, 1)}, {2000, at(2025, 4, 16, 20)}, {4000, at(2025, 4, 20)}}, std::nullopt, 3000, 14,
         {{"food", 3000}}},
        {"a budget-excluded expense counts nowhere", monthCycle(2025, 4),
         {{1000, at(2025, 4, 2), "food", true}, {500, at(2025, 4, 3), "cafe"}}, std::nullopt, 500, 15, {{"cafe", 500}}},
        {"another category counts by category but not in the total", monthCycle(2025, 4),
         {{1000, at(2025, 4, 2), "food"}, {3000, at(2025, 4, 3), "transport"}}, "[\"food\"]", 1000, 14,
         {{"transport", 3000}, {"food", 1000}}},
        {"a tie keeps the order first met, newest first", monthCycle(2025, 4),
         {{800, at(2025, 4, 2), "cafe"}, {800, at(2025, 4, 5), "shopping"}, {900, at(2025, 4, 1), "food"}}, std::nullopt, 2500,
         13, {{"food", 900}, {"shopping", 800}, {"cafe", 800}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->execute(QStringLiteral("DELETE FROM expenses"));
        // The cases share one database. A settings row left from the case before would keep cafe
        // and shopping out of the last case's total of 2500.
        db->execute(QStringLiteral("DELETE FROM budget_period_settings"));
        if (c.included)
            db->execute(QStringLiteral("INSERT INTO budget_period_settings (id, included_category_ids, effective_from, created_at) "
                                       "VALUES ('s', ?, '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')"),
                        {QString::fromLatin1(*c.included)});
        addSpends(c.spends);
        const MonthlyReviewEntity review = reviewOf(c.cycle);
        EXPECT_EQ(review.totalSpent, c.wantSpent);
        EXPECT_EQ(review.noSpendDays, c.wantNoSpendDays);
        EXPECT_EQ(amountsOf(review.topCategories), c.wantTop) << review.toString().toStdString();
    }
}

TEST_P(MonthlyReviewServiceTest, ListsTheThreeLargestOverspendsOfTheCycle) {
    setBudget(500000);
    // Listed out of order, so the result must be sorted by the amount over: cafe 50, transport 30,
    // shopping 20. Food, over by 10, is the fourth and drops out.
    const std::pair<const char*, qint64> overspends[] = {{"food", 10}, {"cafe", 50}, {"transport", 30}, {"shopping", 20}};
    for (const auto& [category, over] : overspends) {
        setCategoryBudget(category, 1000);
        addExpense(double(1000 + over), at(2025, 4, 3), false, QString::fromLatin1(category));
    }
    setCategoryBudget("living", 1000);
    addExpense(1000, at(2025, 4, 4), false, QStringLiteral("living"));  // at its budget, not over
    const MonthlyReviewEntity review = reviewOf(monthCycle(2025, 4));
    ASSERT_EQ(review.overBudgetCategories.size(), 3);
    EXPECT_EQ(review.overBudgetCategories[0], (OverBudgetCategory{"cafe", CategoryService::getNameSync("cafe"), "local_cafe", 1050, 1000}))
        << review.overBudgetCategories[0].toString().toStdString();
    EXPECT_EQ(review.overBudgetCategories[1].categoryId, "transport");
    EXPECT_EQ(review.overBudgetCategories[2].categoryId, "shopping");
    EXPECT_EQ(review.totalBudget, 500000);
    // 1010 + 1050 + 1030 + 1020 + 1000 = 5110 of 500000 is 1.022 percent, shown as a whole number.
    EXPECT_EQ(review.usageRateText(), "1%");
    // A fraction of the total spent, not of the budget and not times 100.
    EXPECT_DOUBLE_EQ(review.topCategories[0].percentage, 1050.0 / 5110.0);
}

TEST_P(MonthlyReviewServiceTest, TheMonthAndTheCurrentReviewFollowTheBudgetStartDay) {
    // A cycle carries the month it starts in. On April 16 the 25th has not come yet, so the
    // current cycle is still March's, and the expense at its very first moment counts.
    setBudget(300000, 25);
    addExpense(1000, at(2025, 3, 25, 0));
    const Result<MonthlyReviewEntity> current = awaitTask(service()->getCurrentMonthReview());
    ASSERT_TRUE(current.isSuccess());
    EXPECT_EQ(current.value().month, 3);  // the cycle of March 25 to April 24
    EXPECT_EQ(current.value().totalSpent, 1000);
    EXPECT_EQ(current.value().noSpendDays, 22);  // March 26 to April 16
    const Result<MonthlyReviewEntity> april = awaitTask(service()->getMonthlyReview(2025, 4));
    ASSERT_TRUE(april.isSuccess());
    EXPECT_EQ(april.value().month, 4);  // from April 25: still ahead
    EXPECT_EQ(april.value().noSpendDays, 0);
}

TEST_P(MonthlyReviewServiceTest, UsageAndTheSavedAndOverspentAmountsAreNeverNegative) {
    struct Case {
        qint64 budget, spent;
        const char* rate;
        qint64 saved, overSpent;
    };
    // Without a budget the rate stays at 0% rather than dividing by zero, yet the 500 spent still
    // counts as overspent. 2 of 3 is 66.7 percent and rounds up to 67%.
    const Case cases[] = {
        {0, 0, "0%", 0, 0}, {0, 500, "0%", 0, 500}, {500000, 100000, "20%", 400000, 0},
        {500000, 500000, "100%", 0, 0}, {500000, 600000, "120%", 0, 100000}, {3, 2, "67%", 1, 0},
    };
    for (const Case& c : cases) {
        const MonthlyReviewEntity review{.totalBudget = c.budget, .totalSpent = c.spent};
        SCOPED_TRACE(review.toString().toStdString());
        EXPECT_EQ(review.usageRateText(), c.rate);
        EXPECT_EQ(review.savedAmount(), c.saved);
        EXPECT_EQ(review.overSpentAmount(), c.overSpent);
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, MonthlyReviewServiceTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
