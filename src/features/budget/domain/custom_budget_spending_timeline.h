#pragma once

#include "models/expense.h"

#include <QList>
#include <QSet>
#include <QString>

#include <vector>

namespace quillet {

// The budget-counted expenses of a span sorted by date once, so that the
// spending of many consecutive periods is one pass over them instead of a
// pass per period. Excluded expenses never count; each amount is rounded
// (halves away from zero) before it is added.
class CustomBudgetSpendingTimeline {
public:
    explicit CustomBudgetSpendingTimeline(const QList<Expense>& expenses);

    // The counted spending dated from `fromMs` through `toMs` (both
    // inclusive) in the categories, an empty set counting every category.
    qint64 sum(qint64 fromMs, qint64 toMs, const QSet<QString>& categoryIds) const;

private:
    struct Entry {
        qint64 dateMs;
        qint64 amount;
        QString categoryId;
    };
    std::vector<Entry> _entries;  // by date
    std::vector<qint64> _prefixSums;  // _prefixSums[i] = sum of the first i amounts
};

}  // namespace quillet
