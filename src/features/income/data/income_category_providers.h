#pragma once

#include "data/default_categories.h"
#include "features/income/domain/income_category_repository.h"
#include "features/income/domain/income_category_store.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider.h"

#include <functional>
#include <memory>

namespace quillet {

class ProviderContainer;

// The personal income categories over the connection start-up opened; kept
// while the container lives.
extern const Provider<IncomeCategoryRepository> incomeCategoryRepositoryProvider;

// Builds a shared ledger's income-category store from the group id and its
// seed categories. Start-up installs the shared-ledger data's factory
// (`sharedIncomeOverrides`, part of `sharedLedgerDataOverrides`); a container without it gets a store whose every
// call fails with a clear message.
using SharedIncomeCategoryStoreFactory = std::function<std::shared_ptr<IncomeCategoryStore>(
    ProviderContainer& container, const QString& groupId, const QList<DefaultCategory>& seeds)>;
extern const ValueProvider<SharedIncomeCategoryStoreFactory> sharedIncomeCategoryStoreFactoryProvider;

// The income-category store of a ledger: the personal one for no group id,
// the group's shared store (seeded in the application's language) otherwise.
extern const FamilyProvider<IncomeCategoryStore, LedgerRef> incomeCategoryStoreProvider;

// The management list of a ledger: seeds ensured, then read with a refresh;
// again after every change of the data version. A failure is an error whose
// text is the store's message. Released when unwatched.
extern const FutureFamilyProvider<QList<IncomeCategory>, LedgerRef> incomeCategoryManagementListProvider;

// The personal ledger's live income categories in display order; an empty
// list when they cannot be read. Follows the data version where the
// categories may have changed (the store's write mark moved, or it has
// none). Released when unwatched.
extern const FutureProvider<QList<IncomeCategory>> incomeCategoriesProvider;

}  // namespace quillet
