#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <variant>

namespace quillet {

// Where the user stands with shared ledgers. Only the ready state carries
// the groups; the others say why there is nothing to show yet.
struct SharedLedgerAccessNeedsAccount {};
struct SharedLedgerAccessNeedsFirstGroup {};

// A shared ledger the user belongs to, as the ledger choosers list it.
struct SharedLedgerGroup {
    QString id;
    QString name;
    bool operator==(const SharedLedgerGroup&) const = default;
};

struct SharedLedgerAccessReady {
    QStringList activeGroupIds;
    QString selectedGroupId;
    // Names by group id, as far as the shared-ledger data knows them.
    QHash<QString, QString> groupNames = {};

    // The active groups in order; a group without a known name is named by its id.
    QList<SharedLedgerGroup> groups() const {
        QList<SharedLedgerGroup> list;
        for (const QString& id : activeGroupIds) list.append({id, groupNames.value(id, id)});
        return list;
    }
};
using SharedLedgerAccess =
    std::variant<SharedLedgerAccessNeedsAccount, SharedLedgerAccessNeedsFirstGroup, SharedLedgerAccessReady>;

// Until the shared-ledger data is in place the user has no shared access.
inline const FutureProvider<SharedLedgerAccess> sharedLedgerAccessProvider{
    [](Ref&) -> QCoro::Task<SharedLedgerAccess> { co_return SharedLedgerAccessNeedsAccount{}; },
    QStringLiteral("sharedLedgerAccessProvider")};

// The ledger scope the user chose, personal at start.
inline const StateProvider<LedgerScope> ledgerScopeProvider{LedgerScope::personal, QStringLiteral("ledgerScopeProvider")};

// The group the user chose in the ledger chooser; empty: the group the
// access state selects.
inline const StateProvider<QString> chosenSharedGroupIdProvider{QString(), QStringLiteral("chosenSharedGroupIdProvider")};

// The ledger scope in force: the chosen one, except that a shared choice
// falls back to personal while the user still needs an account or a first
// ledger. While the access loads or has failed it stays shared.
inline const ValueProvider<LedgerScope> effectiveLedgerScopeProvider{
    [](Ref& ref) {
        if (ref.watch(ledgerScopeProvider) == LedgerScope::personal) return LedgerScope::personal;
        const AsyncValue<SharedLedgerAccess> access = ref.watch(sharedLedgerAccessProvider);
        if (access.hasValue() && !std::holds_alternative<SharedLedgerAccessReady>(*access)) return LedgerScope::personal;
        return LedgerScope::shared;
    },
    QStringLiteral("effectiveLedgerScopeProvider")};

// The group a shared view shows: the chosen one while it is active, else
// the access state's selection.
inline QString shownSharedGroupId(const SharedLedgerAccessReady& ready, const QString& chosen) {
    return !chosen.isEmpty() && ready.activeGroupIds.contains(chosen) ? chosen : ready.selectedGroupId;
}

// Asks the shared dashboard to fetch its daily budget again.
inline const StateProvider<int> sharedDashboardRefreshCounterProvider{0,
                                                                       QStringLiteral("sharedDashboardRefreshCounter")};

}  // namespace quillet
