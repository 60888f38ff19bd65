#pragma once

#include "features/budget/domain/basic_budget_store.h"
#include "platform/state/provider.h"

#include <QString>

#include <functional>
#include <memory>

namespace quillet {

class ProviderContainer;

// Builds a shared ledger's basic budget store from its group id. The
// shared-ledger data installs its own at start-up (beside the data layer's
// other seams, which is why it sits below the presentation's provider);
// until then every call fails with a clear message.
using SharedBasicBudgetStoreFactory =
    std::function<std::shared_ptr<BasicBudgetStore>(ProviderContainer& container, const QString& groupId)>;
extern const ValueProvider<SharedBasicBudgetStoreFactory> sharedBasicBudgetStoreFactoryProvider;

}  // namespace quillet
