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

// What the provider gives: the sheet of the custom budget with its
// breakdown, or else of the review, without waiting for it to close.
void presentBudgetShareCard(QWidget* parent, ProviderContainer& container, const BudgetShareCardRequest& request);

}  // namespace quillet
