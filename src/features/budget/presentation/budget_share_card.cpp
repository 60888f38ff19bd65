/*
 * Provides the function that receives a budget share-card request and writes its label, day count
 * and progress flag to the log; the widget and the request's other fields are not used.
 */
#include "features/budget/presentation/budget_share_card.h"

#include "base/log.h"

namespace quillet {

const ValueProvider<BudgetShareCardPresenter> budgetShareCardPresenterProvider{
    [](Ref&) -> BudgetShareCardPresenter {
        return [](QWidget*, const BudgetShareCardRequest& request) {
            log::info(u"BudgetReport", QStringLiteral("share card: %1, %2 days, in progress %3")
                                           .arg(request.label)
                                           .arg(request.dayCount)
                                           .arg(request.inProgress));
        };
    },
    QStringLiteral("budgetShareCardPresenterProvider")};

}  // namespace quillet
