#pragma once

#include "features/budget/domain/category_budget_entity.h"
#include "platform/state/provider.h"

#include <QList>

namespace quillet {

// The category budgets of the cycle holding now (of now's month when the
// cycle cannot be read) that have an amount of at least 1. It does not
// follow the data version: the scaffold invalidates it when it refreshes
// the home. A failed read is the provider's error.
extern const FutureProvider<QList<CategoryBudgetEntity>> dashboardCategoryBudgetsProvider;

}  // namespace quillet
