#pragma once

#include "core/database/row.h"

#include <QString>

#include <optional>

namespace quillet {

// Where local writes of synced rows are handed for pushing to the backend.
// The push service implements it; every call returns at once (the push runs
// without being awaited) and a failed push marks the row dirty there.
class RowPushTarget {
public:
    virtual ~RowPushTarget() = default;
    virtual void pushRow(const QString& table, const Row& row) = 0;
    virtual void pushDelete(const QString& table, const QString& localId, const std::optional<QString>& cloudId) = 0;
    virtual bool isPushSessionActive() const = 0;
};

}  // namespace quillet
