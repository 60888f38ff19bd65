#pragma once

#include "features/budget/domain/custom_budget_store.h"
#include "features/budget/domain/shared_custom_budget_store_factory.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider.h"

#include <functional>
#include <memory>

namespace quillet {

// The custom budget store of a ledger: the personal store without a group
// id, the shared one for any group id (an empty one too). Made again when a
// provider it watches is. Bound in data/custom_budget_store_provider.cpp.
extern const FamilyProvider<CustomBudgetStore, LedgerRef> customBudgetStoreProvider;

}  // namespace quillet
