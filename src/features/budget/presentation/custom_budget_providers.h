#pragma once

#include "features/budget/domain/custom_budget_service_provider.h"
#include "features/budget/domain/custom_budget_status_entity.h"
#include "platform/state/provider.h"

#include <QList>

namespace quillet {

// The statuses of the personal custom budgets for the home dashboard's
// cards, computed again after every change of expense data. On the way it
// drops pinned cards of budgets that no longer exist (never when there are
// no budgets at all, so a failed read cannot clear the pins). Released when
// nobody watches it.
extern const FutureProvider<QList<CustomBudgetStatusEntity>> activeCustomBudgetStatusesProvider;

}  // namespace quillet
