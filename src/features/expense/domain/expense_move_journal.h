#pragma once

#include "features/expense/domain/ledger_move_journal.h"
#include "features/expense/domain/ledger_move_pending_entry.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QString>

namespace quillet {

// The journal of the expense move: an entry starts from the source ledger,
// the expense's local id there, the target ledger and the target's cloud id.
using ExpenseMoveJournal = LedgerMoveJournal<LedgerMovePendingEntry, const LedgerRef&, qint64, const LedgerRef&, const QString&>;

}  // namespace quillet
