#pragma once

#include "core/database/row.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quillet {

// Where local writes of synced rows are handed for pushing to the backend.
// The push service implements it; every call returns at once (the push runs
// without being awaited) and a failed push marks the row dirty there.
class RowPushTarget {
public:
    virtual ~RowPushTarget() = default;
    virtual void pushRow(const QString& table, const Row& row) = 0;
    // The same push for a caller that waits until it is done.
    virtual QCoro::Task<void> pushRowAwaited(QString table, Row row) {
        pushRow(table, row);
        co_return;
    }
    virtual void pushDelete(const QString& table, const QString& localId, const std::optional<QString>& cloudId) = 0;
    virtual bool isPushSessionActive() const = 0;
};

}  // namespace quillet
