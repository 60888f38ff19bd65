/*
 * Answers spending sums over date ranges from a list sorted once: the constructor orders the
 * entries and builds running totals, then sum finds the range by binary search and subtracts two
 * totals or, under a category filter, walks the entries between.
 */
#include "features/budget/domain/custom_budget_spending_timeline.h"

#include <algorithm>

namespace quillet {

CustomBudgetSpendingTimeline::CustomBudgetSpendingTimeline(QList<BudgetSpendingEntry> entries) : _entries(std::move(entries)) {
    const auto byDate = [](const BudgetSpendingEntry& a, const BudgetSpendingEntry& b) { return a.dateMs < b.dateMs; };
    if (!std::is_sorted(_entries.cbegin(), _entries.cend(), byDate)) std::stable_sort(_entries.begin(), _entries.end(), byDate);
    _prefixSums.resize(size_t(_entries.size()) + 1, 0);
    for (qsizetype i = 0; i < _entries.size(); ++i) _prefixSums[size_t(i) + 1] = _prefixSums[size_t(i)] + _entries[i].amount;
}

qint64 CustomBudgetSpendingTimeline::sum(qint64 fromMs, qint64 toMs, const QSet<QString>& categoryIds) const {
    if (toMs < fromMs) return 0;
    const auto byDate = [](const BudgetSpendingEntry& entry, qint64 ms) { return entry.dateMs < ms; };
    const auto first = std::lower_bound(_entries.cbegin(), _entries.cend(), fromMs, byDate);
    // Adding 1 makes the inclusive end exclusive for the search: with toMs 200, an entry dated 200
    // is counted and one dated 201 is not.
    const auto last = std::lower_bound(first, _entries.cend(), toMs + 1, byDate);
    if (categoryIds.isEmpty()) return _prefixSums[last - _entries.cbegin()] - _prefixSums[first - _entries.cbegin()];
    qint64 total = 0;
    for (auto it = first; it != last; ++it) {
        if (categoryIds.contains(it->categoryId)) total += it->amount;
    }
    return total;
}

}  // namespace quillet
