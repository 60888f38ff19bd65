#pragma once

#include "base/result.h"
#include "features/shared_ledger/domain/shared_expense.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quillet {

// Which group activity a shared delete records.
enum class SharedDeleteActivity { deleted, movedOut, none };

// What a move between ledgers needs of the shared ledgers; the shared
// expense repository implements it. Every call can fail, and a row can be
// gone on the backend while the mirror still has it.
class SharedLedgerMovePort {
public:
    virtual ~SharedLedgerMovePort() = default;

    // Writes a new row (no local id) with its cloud id kept, backend first,
    // then the mirror, and records "moved_in"; a second save of the same
    // group and cloud id updates the same rows. The mirror row's local id.
    virtual QCoro::Task<Result<qint64>> saveMovedExpense(SharedExpense expense) = 0;
    // Needs a live mirror row ("Shared expense not found" otherwise).
    virtual QCoro::Task<Result<void>> deleteExpense(QString groupId, qint64 localId, SharedDeleteActivity activity) = 0;
    // The live row, none when it is gone here or on the backend.
    virtual QCoro::Task<Result<std::optional<SharedExpense>>> getById(QString groupId, qint64 localId) = 0;
    // The live backend row of that group with the cloud id, or none.
    virtual QCoro::Task<Result<std::optional<SharedExpense>>> getByCloudId(QString cloudId, QString groupId) = 0;
};

}  // namespace quillet
