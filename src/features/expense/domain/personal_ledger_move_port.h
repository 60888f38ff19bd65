#pragma once

#include "base/result.h"
#include "models/expense.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quillet {

// What a move between ledgers needs of the personal ledger. Never throws:
// every error is a Failure.
class PersonalLedgerMovePort {
public:
    virtual ~PersonalLedgerMovePort() = default;

    // Stores the moved row without pushing it; a live row that already has
    // its cloud id is taken instead, so a retried move writes no second row.
    virtual QCoro::Task<Result<qint64>> insertDeferred(Expense expense) = 0;
    // Pushes the stored row now; a missing row is no failure.
    virtual Result<void> publishDeferred(qint64 localId) = 0;
    // Removes an unpublished moved row again; "Moved expense rollback found
    // no row" when there was none.
    virtual Result<void> discardDeferred(qint64 localId) = 0;
    // The ordinary soft delete, with attachments and images.
    virtual Result<void> softDelete(qint64 localId) = 0;
    virtual Result<std::optional<QString>> cloudIdOf(qint64 localId) = 0;
    virtual Result<std::optional<qint64>> findActiveLocalIdByCloudId(const QString& cloudId) = 0;
};

}  // namespace quillet
