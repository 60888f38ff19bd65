#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"

#include <QSet>
#include <QString>

#include <variant>

namespace quillet {

enum class IncomeLedgerMoveBlock { offline, ledgerUnavailable };

struct IncomeLedgerMoveNoop {
    bool operator==(const IncomeLedgerMoveNoop&) const = default;
};
struct IncomeLedgerMoveAllowed {
    bool operator==(const IncomeLedgerMoveAllowed&) const = default;
};
struct IncomeLedgerMoveBlocked {
    IncomeLedgerMoveBlock block;
    bool operator==(const IncomeLedgerMoveBlocked&) const = default;
};
using IncomeLedgerMoveVerdict = std::variant<IncomeLedgerMoveNoop, IncomeLedgerMoveAllowed, IncomeLedgerMoveBlocked>;

// Whether an income may start moving from one ledger to another.
class IncomeLedgerMovePolicy {
public:
    // `groupIds`: the shared ledgers the user belongs to.
    static IncomeLedgerMoveVerdict evaluate(const QSet<QString>& groupIds, bool isOnline, const LedgerRef& source, const LedgerRef& target);
};

}  // namespace quillet
