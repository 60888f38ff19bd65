#pragma once

#include "features/budget/domain/custom_budget_service.h"
#include "platform/state/provider.h"

namespace quillet {

// The personal custom budget service over the personal expense repository;
// kept while the container lives. Bound in data/budget_providers.cpp.
extern const Provider<CustomBudgetService> customBudgetServiceProvider;

}  // namespace quillet
