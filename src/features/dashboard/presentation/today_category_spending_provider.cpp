/*
 * Adds up today's expenses by category name for the home's chips. One pass over the expenses sorts
 * each into skipped, outside the budget or counted under its name, and the sums are then ordered
 * by size. The provider wraps this so that an exception is logged and still ends in a value, not
 * in an error state.
 */
#include "features/dashboard/presentation/today_category_spending_provider.h"

#include "base/log.h"
#include "core/rounding.h"
#include "core/time/calendar.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/dashboard/presentation/category_spending_color.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"

#include <algorithm>

namespace quillet {

namespace {

TodaySpendingBreakdown breakdownOfToday(ExpenseRepository& expenses, BudgetRepository& budgets) {
    const QDate today = Clock::current().today();
    const Result<QList<Expense>> read = expenses.getByDateRange(calendar::startOfDay(today), calendar::startOfDay(today));
    if (read.isFailure()) return {};
    const std::optional<QStringList> included = resolveIncludedCategoryIdsAt(budgets, calendar::startOfDay(today));

    TodaySpendingBreakdown breakdown;
    QList<QString> names;  // in the order first met, so equal amounts keep a stable order
    QHash<QString, qint64> sums;
    for (const Expense& expense : read.value()) {
        // Expenses marked as excluded count nowhere, not even in the outside amount.
        if (expense.isExcludedFromBudget) continue;
        const qint64 amount = roundHalfAwayFromZero(expense.amount);
        // With no list, or an empty one, no category is outside the budget and every remaining
        // expense is counted.
        if (included && !included->isEmpty() && !included->contains(expense.categoryId)) {
            breakdown.outsideBudgetAmount += amount;
            continue;
        }
        // The sums are keyed by name, not by id, so two categories with the same name share one
        // item.
        const QString name = CategoryService::getNameSync(expense.categoryId);
        if (!sums.contains(name)) names.append(name);
        sums[name] += amount;
    }
    // Goes by `names` because a QHash has no dependable order. Amounts of 500, 900 and 500 for A,
    // B and C come out of the stable sort as B, A, C.
    for (const QString& name : names) breakdown.items.append({name, sums.value(name), getCategorySpendingColor(name)});
    std::stable_sort(breakdown.items.begin(), breakdown.items.end(),
                     [](const CategorySpendingItem& a, const CategorySpendingItem& b) { return a.amount > b.amount; });
    return breakdown;
}

}  // namespace

const FutureProvider<TodaySpendingBreakdown> todayCategorySpendingProvider{
    [](Ref& ref) -> QCoro::Task<TodaySpendingBreakdown> {
        const std::shared_ptr<ExpenseRepository> expenses = ref.watch(expenseRepositoryProvider);
        const std::shared_ptr<BudgetRepository> budgets = ref.watch(budgetRepositoryProvider);
        TodaySpendingBreakdown breakdown;
        try {
            breakdown = breakdownOfToday(*expenses, *budgets);
        } catch (...) {
            log::warning(u"todayCategorySpendingProvider",
                         QStringLiteral("Error: ") + describeException(std::current_exception()));
        }
        // After an exception this is still the default breakdown, since the assignment never took
        // place.
        co_return breakdown;
    },
    QStringLiteral("todayCategorySpendingProvider"), /*autoDispose=*/true};

}  // namespace quillet
