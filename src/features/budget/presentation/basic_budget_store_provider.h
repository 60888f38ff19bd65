#pragma once

#include "features/budget/domain/basic_budget_store.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider.h"

#include <functional>
#include <memory>

namespace quillet {

class ProviderContainer;

// Builds a shared ledger's basic budget store from its group id; the
// shared-ledger data installs its own (until then every call fails with a
// clear message).
using SharedBasicBudgetStoreFactory =
    std::function<std::shared_ptr<BasicBudgetStore>(ProviderContainer& container, const QString& groupId)>;
extern const ValueProvider<SharedBasicBudgetStoreFactory> sharedBasicBudgetStoreFactoryProvider;

// The basic budget store of a ledger: the personal store for no group id,
// the shared one otherwise. Made again when a repository it watches is.
extern const FamilyProvider<BasicBudgetStore, LedgerRef> basicBudgetStoreProvider;

}  // namespace quillet
