/*
 * Judges a move by running through its checks in a fixed order and returning at the first that
 * applies, so a single reason is given even when several hold. An expense that is both an
 * instalment and a fixed expense is reported as an instalment.
 */
#include "features/expense/domain/expense_ledger_move_policy.h"

namespace quillet {

namespace {

// A flag set, or a link present (a row of an older version may have only one of them).
bool flaggedOrLinked(bool flag, const std::optional<QString>& link) { return flag || link.has_value(); }

}  // namespace

ExpenseLedgerMoveVerdict ExpenseLedgerMovePolicy::evaluate(const Input& input) {
    using Block = ExpenseLedgerMoveBlock;
    if (input.source == input.target) return ExpenseLedgerMoveNoop{};
    if (input.isQueueEdit) return ExpenseLedgerMoveBlocked{Block::queueEdit};
    if (input.formHasInstallment) return ExpenseLedgerMoveBlocked{Block::installment};
    const std::optional<Expense>& stored = input.storedExpense;
    const std::optional<SharedExpense>& shared = input.sharedOriginal;
    if (stored && flaggedOrLinked(stored->isInstallment, stored->installmentGroupId)) return ExpenseLedgerMoveBlocked{Block::installment};
    if (shared && flaggedOrLinked(shared->isInstallment, shared->installmentGroupId)) return ExpenseLedgerMoveBlocked{Block::installment};
    if (stored && flaggedOrLinked(stored->isFixedExpense, stored->fixedExpenseId)) return ExpenseLedgerMoveBlocked{Block::fixedExpense};
    if (shared && flaggedOrLinked(shared->isFixedExpense, shared->fixedExpenseId)) return ExpenseLedgerMoveBlocked{Block::fixedExpense};
    // Leaving a shared ledger needs the connection as much as entering one, so a personal target
    // does not lift this check.
    if ((input.source.isShared() || input.target.isShared()) && !input.isOnline) return ExpenseLedgerMoveBlocked{Block::offline};
    // Availability is asked of a shared target only; a personal one passes whatever the flag says.
    if (!input.target.isShared() || input.targetAvailable) return ExpenseLedgerMoveAllowed{};
    return ExpenseLedgerMoveBlocked{Block::ledgerUnavailable};
}

}  // namespace quillet
