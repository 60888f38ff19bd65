#pragma once

#include "data/default_categories.h"
#include "features/category/domain/category_store.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider.h"

#include <functional>
#include <memory>

namespace quillet {

class ProviderContainer;

// Builds a shared ledger's category store from the group id and the default
// categories an empty group is seeded with; the shared-ledger data installs
// its own (until then every call fails with a clear message).
using SharedCategoryStoreFactory = std::function<std::shared_ptr<CategoryStore>(
    ProviderContainer& container, const QString& groupId, const QList<DefaultCategory>& seeds)>;
extern const ValueProvider<SharedCategoryStoreFactory> sharedCategoryStoreFactoryProvider;

// The category store of a ledger: the personal store for no group id, a
// shared store (seeded in the application's language) for any group id,
// an empty one included. Kept while the window lives; a change of the
// language builds a new shared store.
extern const FamilyProvider<CategoryStore, LedgerRef> categoryStoreProvider;

}  // namespace quillet
