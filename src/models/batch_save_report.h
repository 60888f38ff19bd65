#pragma once

#include <QList>
#include <QSet>

namespace quillet {

// What a save of many rows did: the new ids, and the positions of the given
// list that were not stored.
struct BatchSaveReport {
    QList<qint64> savedIds;
    QSet<int> failedIndexes;

    bool operator==(const BatchSaveReport&) const = default;
};

}  // namespace quillet
