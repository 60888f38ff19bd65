#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_ledger_group.h"
#include "platform/state/provider.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <variant>

namespace quillet {

// Where the user stands with shared ledgers. Only the ready state carries
// the groups; the others say why there is nothing to show: no signed-in
// account, no active group yet, or the group list could not be loaded.
struct SharedLedgerAccessAccountRequired {};
struct SharedLedgerAccessSetupRequired {};
struct SharedLedgerAccessError {};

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
using SharedLedgerAccess = std::variant<SharedLedgerAccessAccountRequired, SharedLedgerAccessSetupRequired,
                                        SharedLedgerAccessReady, SharedLedgerAccessError>;

// Until the shared-ledger data is in place the user has no shared access.
inline const FutureProvider<SharedLedgerAccess> sharedLedgerAccessProvider{
    [](Ref&) -> QCoro::Task<SharedLedgerAccess> { co_return SharedLedgerAccessAccountRequired{}; },
    QStringLiteral("sharedLedgerAccessProvider")};

// The ledger scope the user chose, personal at start.
inline const StateProvider<LedgerScope> ledgerScopeProvider{LedgerScope::personal, QStringLiteral("ledgerScopeProvider")};

// The group the user chose in the ledger chooser; empty: the group the
// access state selects.
inline const StateProvider<QString> chosenSharedGroupIdProvider{QString(), QStringLiteral("chosenSharedGroupIdProvider")};

// The ledger scope in force. A shared choice stays shared while the access
// is being determined, after an error and when loading the groups failed
// (the shared screens show their own loading or error view); it falls back
// to personal only when the access says there is no account or no group. A
// reload judges by the value it keeps.
inline LedgerScope effectiveLedgerScope(LedgerScope chosen, const AsyncValue<SharedLedgerAccess>& access) {
    if (chosen == LedgerScope::personal) return LedgerScope::personal;
    if (access.hasValue()) {
        const bool shown = std::holds_alternative<SharedLedgerAccessReady>(*access) ||
                           std::holds_alternative<SharedLedgerAccessError>(*access);
        return shown ? LedgerScope::shared : LedgerScope::personal;
    }
    if (access.isLoading || access.hasError()) return LedgerScope::shared;
    return LedgerScope::personal;
}

// Watches the access only while the choice is shared.
inline const ValueProvider<LedgerScope> effectiveLedgerScopeProvider{
    [](Ref& ref) {
        const LedgerScope chosen = ref.watch(ledgerScopeProvider);
        if (chosen == LedgerScope::personal) return LedgerScope::personal;
        return effectiveLedgerScope(chosen, ref.watch(sharedLedgerAccessProvider));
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
