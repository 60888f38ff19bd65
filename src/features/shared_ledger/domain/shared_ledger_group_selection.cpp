/*
 * Saves or clears a user's chosen ledger, then invalidates the providers that depend on it. The
 * store is changed before the invalidation, so a provider that is read again finds the new choice.
 */
#include "features/shared_ledger/domain/shared_ledger_group_selection.h"

#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"
#include "features/shared_ledger/domain/shared_ledger_selection_store.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

// Does nothing when no user is signed in, since choices are kept per user.
QCoro::Task<void> storeSharedLedgerChoice(ProviderContainer& container, QString groupId) {
    if (const std::optional<QString> userId = signedInAccountUserId(container)) {
        container.read(sharedLedgerSelectionStoreProvider)->selectGroup(groupId, *userId);
        container.invalidate(sharedLedgerSelectedGroupIdProvider(*userId));
    }
    co_return;
}

// Access is invalidated last, once the stored choice is in place, and also when nothing was
// stored.
QCoro::Task<void> selectSharedLedgerGroup(ProviderContainer& container, QString groupId) {
    co_await storeSharedLedgerChoice(container, groupId);
    container.invalidate(sharedLedgerAccessProvider);
}

QCoro::Task<void> clearSelectedSharedLedgerGroup(ProviderContainer& container, QString userId) {
    container.read(sharedLedgerSelectionStoreProvider)->clear(userId);
    container.invalidate(sharedLedgerSelectedGroupIdProvider(userId));
    container.invalidate(sharedLedgerAccessProvider);
    co_return;
}

}  // namespace quillet
