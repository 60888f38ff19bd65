#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quillet {

// The outcome of a pull or of a synchronisation cycle. A run that could not
// start is a Failure of the Result around it; a run that did start carries
// the texts of what failed in `errors`.
struct SyncResult {
    int pushed = 0;
    int pulled = 0;
    QStringList errors;
    QDateTime syncedAt;

    bool hasErrors() const { return !errors.isEmpty(); }
    // "SyncResult(pushed: 0, pulled: 3, errors: [], syncedAt: ...)"
    QString toString() const;

    bool operator==(const SyncResult& other) const = default;
};

}  // namespace quillet
