#pragma once

#include "features/expense/domain/expense_ledger_move_service.h"
#include "features/expense/domain/shared_ledger_move_port.h"
#include "platform/state/provider.h"

namespace quillet {

// The shared side of a move: the shared expense repository.
extern const Provider<SharedLedgerMovePort> sharedLedgerMovePortProvider;

// The move service over the personal expense store, the shared port, the
// journal on the start-up connection and the ledgers' photo-memo stores;
// kept while the container lives, rebuilt when either port changes.
extern const Provider<ExpenseLedgerMoveService> expenseLedgerMoveServiceProvider;

}  // namespace quillet
