#pragma once

#include "features/budget/domain/custom_budget_store.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider.h"

#include <functional>
#include <memory>

namespace quillet {

class ProviderContainer;

// Builds a shared ledger's custom budget store from its group id; the
// shared-ledger data installs its own (until then every call fails with a
// clear message).
using SharedCustomBudgetStoreFactory =
    std::function<std::shared_ptr<CustomBudgetStore>(ProviderContainer& container, const QString& groupId)>;
extern const ValueProvider<SharedCustomBudgetStoreFactory> sharedCustomBudgetStoreFactoryProvider;

// The custom budget store of a ledger: the personal store without a group
// id, the shared one for any group id (an empty one too). Made again when a
// provider it watches is.
extern const FamilyProvider<CustomBudgetStore, LedgerRef> customBudgetStoreProvider;

}  // namespace quillet
