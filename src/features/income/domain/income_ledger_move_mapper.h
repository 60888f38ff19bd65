#pragma once

#include "core/time/instant.h"
#include "features/income/domain/income_ledger_move_fields.h"
#include "features/shared_ledger/domain/shared_income.h"
#include "models/income.h"

namespace quillet {

// The target row of an income move, built from the moved values. A moved
// income arrives without its fixed-income link.
class IncomeLedgerMoveMapper {
public:
    static SharedIncome toShared(const QString& targetCloudId, const QString& actorUserId, const IncomeLedgerMoveFields& fields,
                                 const QString& targetGroupId, const Instant& now);
    // Its id is the target cloud id.
    static Income toPersonal(const IncomeLedgerMoveFields& fields, const QString& targetCloudId, const Instant& now);
};

}  // namespace quillet
