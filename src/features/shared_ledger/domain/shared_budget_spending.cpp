/*
 * Turns a group's expenses into the dated entries that custom budget sums run over. Excluded
 * expenses are dropped first and the order is checked afterwards, so entries already in either
 * date order are not sorted again.
 */
#include "features/shared_ledger/domain/shared_budget_spending.h"

#include "core/rounding.h"

#include <algorithm>

namespace quillet {

QList<BudgetSpendingEntry> sharedBudgetSpendingOf(const QList<SharedExpense>& expenses) {
    QList<BudgetSpendingEntry> entries;
    entries.reserve(expenses.size());
    for (const SharedExpense& expense : expenses) {
        if (expense.isExcludedFromBudget) continue;
        entries.append({expense.date, roundHalfAwayFromZero(expense.amount), expense.sharedCategoryId});
    }
    // Strictly earlier, so neighbours of equal date pass both order checks below.
    const auto byDate = [](const BudgetSpendingEntry& a, const BudgetSpendingEntry& b) { return a.dateMs < b.dateMs; };
    // Mirror reads come newest first; equal dates sum alike in any order.
    if (std::is_sorted(entries.crbegin(), entries.crend(), byDate)) std::reverse(entries.begin(), entries.end());
    else if (!std::is_sorted(entries.cbegin(), entries.cend(), byDate)) std::stable_sort(entries.begin(), entries.end(), byDate);
    return entries;
}

}  // namespace quillet
