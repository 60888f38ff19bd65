/*
 * Pins the arithmetic of the budget sums: which expenses count, and that each amount is rounded to
 * a whole number before it is added. The expenses are built in memory, so no store is involved.
 */
#include "features/expense/domain/cycle_spending_service.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

Expense spent(double amount, const QString& category = "food", bool excluded = false) {
    Expense expense;
    expense.amount = amount;
    expense.categoryId = category;
    expense.isExcludedFromBudget = excluded;
    return expense;
}

TEST(CycleSpendingServiceTest, EachAmountIsRoundedHalfAwayFromZeroBeforeAdding) {
    struct Case {
        QList<Expense> expenses;
        qint64 sum;
    };
    // Rounding only the total would turn 1.4 + 1.4 = 2.8 into 3, but the expected sum is 1 + 1 =
    // 2. A half goes away from zero on both sides: -2.5 becomes -3, so 10 - 3 = 7.
    const Case cases[] = {
        {{}, 0},
        {{spent(0.5), spent(1.5)}, 3},
        {{spent(1.4), spent(1.4)}, 2},
        {{spent(1.4), spent(2.3)}, 3},
        {{spent(10), spent(-2.5)}, 7},
        {{spent(1000), spent(5000, "food", true)}, 1000},
    };
    for (const Case& c : cases) EXPECT_EQ(CycleSpendingService::budgetIncludedSum(c.expenses), c.sum);
}

TEST(CycleSpendingServiceTest, CategoryFiltersCountEveryCategoryWhenEmptyAndNeverAnExcludedExpense) {
    const QList<Expense> expenses{spent(100, "food"), spent(20, "cafe"), spent(3, "food", true), spent(4000, "rent", true)};
    EXPECT_EQ(CycleSpendingService::budgetIncludedSumForCategories(expenses, {}), 120);
    // The rent row is selected but excluded, so only the 100 of food is left.
    EXPECT_EQ(CycleSpendingService::budgetIncludedSumForCategories(expenses, {"food", "rent"}), 100);
    EXPECT_EQ(CycleSpendingService::budgetIncludedSumForMain(expenses, std::nullopt), 120);
    EXPECT_EQ(CycleSpendingService::budgetIncludedSumForMain(expenses, QStringList{}), 120);
    EXPECT_EQ(CycleSpendingService::budgetIncludedSumForMain(expenses, QStringList{"cafe"}), 20);
    EXPECT_FALSE(CycleSpendingService::isBudgetIncludedInMain(spent(1, "cafe", true), QStringList{"cafe"}));
    // Only the predicate decides here, so the excluded rent row counts.
    EXPECT_EQ(CycleSpendingService::sumWhere(expenses, [](const Expense& e) { return e.categoryId == "rent"; }), 4000);
}

}  // namespace
}  // namespace quillet
