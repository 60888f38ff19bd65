#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider.h"

#include <QStringList>

#include <variant>

namespace quillet {

// Where the user stands with shared ledgers. Only the ready state carries
// the groups; the others say why there is nothing to show yet.
struct SharedLedgerAccessNeedsAccount {};
struct SharedLedgerAccessNeedsFirstGroup {};
struct SharedLedgerAccessReady {
    QStringList activeGroupIds;
    QString selectedGroupId;
};
using SharedLedgerAccess =
    std::variant<SharedLedgerAccessNeedsAccount, SharedLedgerAccessNeedsFirstGroup, SharedLedgerAccessReady>;

// Until the shared-ledger data is in place the user has no shared access.
inline const FutureProvider<SharedLedgerAccess> sharedLedgerAccessProvider{
    [](Ref&) -> QCoro::Task<SharedLedgerAccess> { co_return SharedLedgerAccessNeedsAccount{}; },
    QStringLiteral("sharedLedgerAccessProvider")};

// The ledger scope in force (personal until a shared ledger is chosen).
inline const ValueProvider<LedgerScope> effectiveLedgerScopeProvider{[](Ref&) { return LedgerScope::personal; },
                                                                      QStringLiteral("effectiveLedgerScopeProvider")};

// Asks the shared dashboard to fetch its daily budget again.
inline const StateProvider<int> sharedDashboardRefreshCounterProvider{0,
                                                                       QStringLiteral("sharedDashboardRefreshCounter")};

}  // namespace quillet
