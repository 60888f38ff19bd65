#include "features/income/domain/income_ledger_move_policy.h"

namespace quillet {

IncomeLedgerMoveVerdict IncomeLedgerMovePolicy::evaluate(const QSet<QString>& groupIds, bool isOnline, const LedgerRef& source,
                                                         const LedgerRef& target) {
    if (source == target) return IncomeLedgerMoveNoop{};
    // An unknown target is named before the connection: going online would not help.
    if (target.isShared() && !groupIds.contains(*target.sharedGroupId)) return IncomeLedgerMoveBlocked{IncomeLedgerMoveBlock::ledgerUnavailable};
    if ((!source.isShared() && !target.isShared()) || isOnline) return IncomeLedgerMoveAllowed{};
    return IncomeLedgerMoveBlocked{IncomeLedgerMoveBlock::offline};
}

}  // namespace quillet
