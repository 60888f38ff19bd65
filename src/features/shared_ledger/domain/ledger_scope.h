#pragma once

#include <QString>

namespace quillet {

// Whether the user looks at the personal ledger or at the shared ledgers;
// which shared group is meant is the access state's selection.
enum class LedgerScope { personal, shared };

// The value's name, also the prefix of keys that mix both ledgers.
inline QString ledgerScopeName(LedgerScope scope) {
    return scope == LedgerScope::personal ? QStringLiteral("personal") : QStringLiteral("shared");
}

// "LedgerScope.personal" or "LedgerScope.shared".
inline QString toString(LedgerScope scope) { return QStringLiteral("LedgerScope.") + ledgerScopeName(scope); }

}  // namespace quillet
