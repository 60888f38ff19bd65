#pragma once

#include "features/budget/domain/budget_repository.h"
#include "platform/state/provider.h"

namespace quillet {

// The personal budget repository over the shared database.
// Bound in data/budget_repository_provider.cpp.
extern const Provider<BudgetRepository> budgetRepositoryProvider;

}  // namespace quillet
