#include "features/budget/domain/custom_budget_spending_timeline.h"

#include "core/rounding.h"

#include <algorithm>

namespace quillet {

CustomBudgetSpendingTimeline::CustomBudgetSpendingTimeline(const QList<Expense>& expenses) {
    _entries.reserve(expenses.size());
    for (const Expense& expense : expenses) {
        if (expense.isExcludedFromBudget) continue;
        _entries.push_back({expense.date, roundHalfAwayFromZero(expense.amount), expense.categoryId});
    }
    // Repositories hand out newest first; stable keeps equal dates in a fixed order.
    std::stable_sort(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) { return a.dateMs < b.dateMs; });
    _prefixSums.resize(_entries.size() + 1, 0);
    for (size_t i = 0; i < _entries.size(); ++i) _prefixSums[i + 1] = _prefixSums[i] + _entries[i].amount;
}

qint64 CustomBudgetSpendingTimeline::sum(qint64 fromMs, qint64 toMs, const QSet<QString>& categoryIds) const {
    if (toMs < fromMs) return 0;
    const auto byDate = [](const Entry& entry, qint64 ms) { return entry.dateMs < ms; };
    const auto first = std::lower_bound(_entries.begin(), _entries.end(), fromMs, byDate);
    const auto last = std::lower_bound(first, _entries.end(), toMs + 1, byDate);
    if (categoryIds.isEmpty()) return _prefixSums[last - _entries.begin()] - _prefixSums[first - _entries.begin()];
    qint64 total = 0;
    for (auto it = first; it != last; ++it) {
        if (categoryIds.contains(it->categoryId)) total += it->amount;
    }
    return total;
}

}  // namespace quillet
