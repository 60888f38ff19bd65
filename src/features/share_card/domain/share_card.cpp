/*
 * Wraps each kind of card data in a ShareCard, choosing the overload by the data's type, so that
 * type and filled slot agree; code that sets the fields by hand must keep that pairing itself.
 */
#include "features/share_card/domain/share_card.h"

namespace quillet {

ShareCard ShareCard::of(PeriodSummaryCardData data) {
    ShareCard card;
    card.type = ShareCardType::periodSummary;
    card.periodSummary = std::move(data);
    return card;
}

ShareCard ShareCard::of(BudgetReviewCardData data) {
    ShareCard card;
    card.type = ShareCardType::budgetReview;
    card.budgetReview = std::move(data);
    return card;
}

ShareCard ShareCard::of(CustomBudgetCardData data) {
    ShareCard card;
    card.type = ShareCardType::customBudget;
    card.customBudget = std::move(data);
    return card;
}

ShareCard ShareCard::of(NoSpendCardData data) {
    ShareCard card;
    card.type = ShareCardType::noSpend;
    card.noSpend = std::move(data);
    return card;
}

}  // namespace quillet
