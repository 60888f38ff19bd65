#pragma once

#include "features/budget/domain/custom_budget_store.h"
#include "platform/state/provider.h"

#include <functional>
#include <memory>

namespace quillet {

class ProviderContainer;

// Builds a shared ledger's custom budget store from its group id; the
// shared-ledger data installs its own at start-up (until then every call
// fails with a clear message).
using SharedCustomBudgetStoreFactory =
    std::function<std::shared_ptr<CustomBudgetStore>(ProviderContainer& container, const QString& groupId)>;
extern const ValueProvider<SharedCustomBudgetStoreFactory> sharedCustomBudgetStoreFactoryProvider;

}  // namespace quillet
