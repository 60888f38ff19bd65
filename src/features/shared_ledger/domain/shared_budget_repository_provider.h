#pragma once

#include "features/shared_ledger/domain/shared_budget.h"
#include "platform/state/provider.h"

#include <QString>

namespace quillet {

class SharedBudgetRepository;

// Kept for the life of the container, over the one expense database and
// backend client. Bound by the shared-ledger data (`shared_budget_repository_impl`).
extern const Provider<SharedBudgetRepository> sharedBudgetRepositoryProvider;
// A group's budget from the mirror (the backend when it has no row); fails
// with the Failure's text. Released when nobody watches it.
extern const FutureFamilyProvider<SharedBudget, QString> sharedBudgetProvider;
// The same, refreshed from the backend first.
extern const FutureFamilyProvider<SharedBudget, QString> sharedBudgetRemoteProvider;

}  // namespace quillet
