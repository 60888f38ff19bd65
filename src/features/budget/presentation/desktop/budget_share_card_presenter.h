#pragma once

#include "features/budget/presentation/budget_share_card.h"
#include "platform/state/provider.h"

#include <functional>

class QWidget;

namespace quillet {

class ProviderContainer;

// Opens the share-card sheet for what the report shows; tests replace it.
using BudgetShareCardPresenter =
    std::function<void(QWidget* parent, ProviderContainer& container, const BudgetShareCardRequest& request)>;
extern const ValueProvider<BudgetShareCardPresenter> budgetShareCardPresenterProvider;

}  // namespace quillet
