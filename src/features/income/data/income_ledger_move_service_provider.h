#pragma once

#include "features/income/domain/income_ledger_move_service.h"
#include "platform/state/provider.h"

namespace quillet {

// The income move service over the personal income store, the shared
// income repository (`sharedIncomeRepositoryProvider`) and the journal on
// the start-up connection; kept while the container lives.
extern const Provider<IncomeLedgerMoveService> incomeLedgerMoveServiceProvider;

}  // namespace quillet
