#pragma once

#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;

// Stores the choice for the signed-in account (when there is one), then
// makes the user's stored choice and the access state evaluate again. The
// ledger scope is the caller's. A failed preferences write throws.
QCoro::Task<void> selectSharedLedgerGroup(ProviderContainer& container, QString groupId);
// The first half of it: the choice stored for the signed-in account and its
// stored-choice value invalidated; the access state is the caller's to
// invalidate (a chooser does so even after a failed write).
QCoro::Task<void> storeSharedLedgerChoice(ProviderContainer& container, QString groupId);
// Forgets the account's choice and makes the access state evaluate again.
QCoro::Task<void> clearSelectedSharedLedgerGroup(ProviderContainer& container, QString userId);

}  // namespace quillet
