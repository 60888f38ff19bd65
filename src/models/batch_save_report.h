#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace quillet {

// What a save of many rows did: the new ids, and the positions of the given
// list that were not stored.
template <typename Id>
struct BasicBatchSaveReport {
    QList<Id> savedIds;
    QSet<int> failedIndexes;

    bool operator==(const BasicBatchSaveReport&) const = default;
};

// Expenses are keyed by their local row id, incomes by their text id.
using BatchSaveReport = BasicBatchSaveReport<qint64>;
using IncomeBatchSaveReport = BasicBatchSaveReport<QString>;

}  // namespace quillet
