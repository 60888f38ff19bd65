#pragma once

#include "features/expense_image/domain/expense_attachment_store.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider.h"

#include <functional>
#include <memory>

namespace quillet {

class ProviderContainer;

// Builds a shared ledger's attachment store from its group id; the
// shared-ledger data installs its own (until then every call fails clearly).
using SharedExpenseAttachmentStoreFactory =
    std::function<std::shared_ptr<ExpenseAttachmentStore>(ProviderContainer& container, const QString& groupId)>;
extern const ValueProvider<SharedExpenseAttachmentStoreFactory> sharedExpenseAttachmentStoreFactoryProvider;

// The photo-memo store of a ledger: the personal one for no group id and for
// an empty one, the shared one otherwise. Kept while the container lives.
extern const FamilyProvider<ExpenseAttachmentStore, LedgerRef> expenseAttachmentStoreProvider;

}  // namespace quillet
