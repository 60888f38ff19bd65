#pragma once

#include "features/expense/domain/expense_aggregates.h"

#include <QList>
#include <QSet>
#include <QString>

#include <vector>

namespace quillet {

// The budget-counted expenses of a span sorted by date once, so that the
// spending of many consecutive periods is one pass over them instead of a
// pass per period. The entries come as ExpenseRepository::getBudgetSpending
// gives them: excluded expenses left out, amounts already rounded.
class CustomBudgetSpendingTimeline {
public:
    explicit CustomBudgetSpendingTimeline(QList<BudgetSpendingEntry> entries);

    // The counted spending dated from `fromMs` through `toMs` (both
    // inclusive) in the categories, an empty set counting every category.
    qint64 sum(qint64 fromMs, qint64 toMs, const QSet<QString>& categoryIds) const;

private:
    QList<BudgetSpendingEntry> _entries;  // by date
    std::vector<qint64> _prefixSums;  // _prefixSums[i] = sum of the first i amounts
};

}  // namespace quillet
