#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_ledger_group.h"
#include "platform/state/provider.h"

#include <QList>

#include <optional>
#include <variant>

namespace quillet {

// Where the user stands with shared ledgers. Only the ready state carries
// the groups; the others say why there is nothing to show: no signed-in
// account, no active group yet, or the group list could not be loaded.
struct SharedLedgerAccessAccountRequired {};
struct SharedLedgerAccessSetupRequired {};
struct SharedLedgerAccessError {};

struct SharedLedgerAccessReady {
    QList<SharedLedgerGroup> groups;  // never empty; most recently updated first
    SharedLedgerGroup selectedGroup;  // one of `groups`: the shared ledger in use

    // The listed group with this id; null when it is not listed.
    const SharedLedgerGroup* group(const QString& groupId) const {
        for (const SharedLedgerGroup& listed : groups)
            if (listed.id == groupId) return &listed;
        return nullptr;
    }
    bool contains(const QString& groupId) const { return group(groupId) != nullptr; }
    bool operator==(const SharedLedgerAccessReady&) const = default;
};
using SharedLedgerAccess = std::variant<SharedLedgerAccessAccountRequired, SharedLedgerAccessSetupRequired,
                                        SharedLedgerAccessReady, SharedLedgerAccessError>;

// The access state of the signed-in account: no account, no active group,
// the groups with the selected one, or an error when the groups could not be
// loaded. Evaluated again when the signed-in user changes and whenever it is
// invalidated (group actions, selection, the gates' retry); released when
// nothing watches it.
extern const FutureProvider<SharedLedgerAccess> sharedLedgerAccessProvider;

// The group whose trimmed id equals the trimmed stored choice, else the first
// group; none for an empty list.
inline std::optional<SharedLedgerGroup> resolveSelectedSharedLedgerGroup(const QList<SharedLedgerGroup>& groups,
                                                                         const std::optional<QString>& stored) {
    if (groups.isEmpty()) return std::nullopt;
    const QString wanted = stored ? stored->trimmed() : QString();
    if (!wanted.isEmpty())
        for (const SharedLedgerGroup& group : groups)
            if (group.id.trimmed() == wanted) return group;
    return groups.first();
}

// Whether a gate over this access shows its content: the ready state, kept
// while the access evaluates again after its own invalidation; not on the
// first load, not while a watched change (the account) is evaluated, and not
// after an error.
inline bool sharedLedgerGateShowsReady(const AsyncValue<SharedLedgerAccess>& access) {
    if (access.isLoading && access.isReloading) return false;
    if (access.hasError()) return false;
    return access.hasValue() && std::holds_alternative<SharedLedgerAccessReady>(*access);
}

// The ledger scope the user chose, personal at start.
inline const StateProvider<LedgerScope> ledgerScopeProvider{LedgerScope::personal, QStringLiteral("ledgerScopeProvider")};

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

// Grows when the shared daily budget should be fetched from the backend
// again (the dashboard tab entered from another tab); only its change matters.
inline const StateProvider<int> sharedDashboardRefreshTickProvider{0, QStringLiteral("sharedDashboardRefreshTickProvider")};

}  // namespace quillet
