#pragma once

#include "features/budget/domain/basic_budget_store.h"
#include "features/budget/domain/shared_basic_budget_store_factory.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider.h"

#include <functional>
#include <memory>

namespace quillet {

class ProviderContainer;

// The basic budget store of a ledger: the personal store for no group id,
// the shared one otherwise. Made again when a repository it watches is.
// Bound in data/basic_budget_store_provider.cpp.
extern const FamilyProvider<BasicBudgetStore, LedgerRef> basicBudgetStoreProvider;

}  // namespace quillet
