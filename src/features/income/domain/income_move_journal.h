#pragma once

#include "features/expense/domain/ledger_move_journal.h"
#include "features/income/domain/income_move_source.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QString>

namespace quillet {

// The journal of the income move: an entry starts from the income's source,
// the target ledger and the target's cloud id.
using IncomeMoveJournal = LedgerMoveJournal<IncomeMovePendingEntry, const IncomeMoveSource&, const LedgerRef&, const QString&>;

}  // namespace quillet
