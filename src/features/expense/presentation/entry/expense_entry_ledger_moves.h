#pragma once

#include "features/expense/domain/expense_ledger_move_policy.h"
#include "features/expense/presentation/entry/shared_entry_host.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace quillet {

class SharedExpenseEntrySession;

// Moving the edited shared expense to another ledger from the entry screen:
// the ledger row's lock, the policy's verdict for a picked target, the
// confirmation (with the duplicate question for a shared target) and the
// move itself through the ledger move service, with every outcome's text.
// One move at a time: from the first tap until the move has returned (or
// thrown) a further tap does nothing.
class ExpenseEntryLedgerMoves {
public:
    ExpenseEntryLedgerMoves(SharedEntryHost& host, SharedExpenseEntrySession& session);

    // The form targets another ledger than the edited expense's.
    bool isPending() const;
    // The move service is running.
    bool isMoving() const { return _isMoving; }
    // The reason the ledger row is locked whatever the target: an
    // instalment, a fixed expense or queue-edit mode; none otherwise.
    std::optional<ExpenseLedgerMoveBlock> lockReason() const;

    QCoro::Task<ExpenseLedgerMoveVerdict> evaluate(LedgerRef target);
    QCoro::Task<void> showBlocked(ExpenseLedgerMoveBlock block);
    // The save button's action while a move is pending.
    QCoro::Task<void> confirmAndMove();

private:
    ExpenseLedgerMovePolicy::Input policyInput(const LedgerRef& target) const;
    QCoro::Task<bool> askToMove(QString source, QString target);
    QCoro::Task<void> execute();

    SharedEntryHost& _host;
    SharedExpenseEntrySession& _session;
    bool _isMoving = false;
    bool _confirming = false;
};

}  // namespace quillet
