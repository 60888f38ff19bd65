/*
 * Adds up budget spending by handing an inclusion test to one shared loop, so the sums differ only
 * in which expenses they let in. Each of these tests turns away an excluded expense whatever its
 * category.
 */
#include "features/expense/domain/cycle_spending_service.h"

#include "core/rounding.h"

namespace quillet {

bool CycleSpendingService::isBudgetIncluded(const Expense& expense) { return !expense.isExcludedFromBudget; }

bool CycleSpendingService::isBudgetIncludedInMain(const Expense& expense, const std::optional<QStringList>& includedCategoryIds) {
    if (expense.isExcludedFromBudget) return false;
    // The optional is tested before it is dereferenced, and after this line the list is known to
    // hold at least one category.
    if (!includedCategoryIds || includedCategoryIds->isEmpty()) return true;
    return includedCategoryIds->contains(expense.categoryId);
}

qint64 CycleSpendingService::budgetIncludedSum(const QList<Expense>& expenses) { return sumWhere(expenses, isBudgetIncluded); }

qint64 CycleSpendingService::budgetIncludedSumForCategories(const QList<Expense>& expenses, const QSet<QString>& categoryIds) {
    return sumWhere(expenses, [&](const Expense& expense) {
        return !expense.isExcludedFromBudget && (categoryIds.isEmpty() || categoryIds.contains(expense.categoryId));
    });
}

qint64 CycleSpendingService::budgetIncludedSumForMain(const QList<Expense>& expenses,
                                                      const std::optional<QStringList>& includedCategoryIds) {
    return sumWhere(expenses, [&](const Expense& expense) { return isBudgetIncludedInMain(expense, includedCategoryIds); });
}

// Whole numbers are added, so the order of the list does not change the result; with no match the
// sum is 0.
qint64 CycleSpendingService::sumWhere(const QList<Expense>& expenses, const std::function<bool(const Expense&)>& counts) {
    qint64 sum = 0;
    for (const Expense& expense : expenses) {
        if (counts(expense)) sum += roundHalfAwayFromZero(expense.amount);
    }
    return sum;
}

}  // namespace quillet
