/*
 * Turns a report's share request into the source of a share-card sheet and starts that sheet
 * without waiting for it. Callers reach the function through the provider below, which makes it
 * replaceable.
 */
#include "features/budget/presentation/desktop/budget_share_card_presenter.h"

#include "base/fire_and_forget.h"
#include "features/share_card/presentation/widgets/share_card_sheet.h"

namespace quillet {

void presentBudgetShareCard(QWidget* parent, ProviderContainer& container, const BudgetShareCardRequest& request) {
    ShareCardSheetSource source;
    source.entry = request.entry;
    source.periodDays = request.dayCount;
    source.inProgress = request.inProgress;
    source.periodLabel = request.label;
    // A custom status wins over the review: the review is copied only when no custom status is
    // present, so the source never carries both.
    if (request.customStatus) {
        source.customStatus = request.customStatus;
        source.categories = request.categories;
    } else {
        source.review = request.review;
    }
    fireAndForget(showShareCardSheet(parent, container, std::move(source)), QStringLiteral("[ShareCard]"));
}

const ValueProvider<BudgetShareCardPresenter> budgetShareCardPresenterProvider{
    [](Ref&) -> BudgetShareCardPresenter { return presentBudgetShareCard; }, QStringLiteral("budgetShareCardPresenterProvider")};

}  // namespace quillet
