#pragma once

#include "features/budget/domain/custom_budget_status_entity.h"
#include "features/share_card/domain/share_card.h"
#include "features/stats/domain/category_analysis_item.h"
#include "features/stats/domain/monthly_review_entity.h"
#include "features/stats/domain/period_ledger_summary.h"

#include <optional>

namespace quillet {

class CurrencyFormatter;

// What every card builder is given besides its source.
struct ShareCardInputs {
    bool hideAmounts = false;
    int periodDays = 0;
    bool inProgress = false;
    QString periodLabel;
    const CurrencyFormatter* formatter = nullptr;  // not read by the no-spend builder
};

// A card keeps this many categories at most.
inline constexpr int kShareCardMaxCategories = 6;

// Each builder gives none when the card would have nothing to show.
std::optional<PeriodSummaryCardData> buildPeriodSummaryCardData(const PeriodLedgerSummary& summary,
                                                                const QList<CategoryAnalysisItem>& categories,
                                                                const ShareCardInputs& inputs);
std::optional<BudgetReviewCardData> buildBudgetReviewCardData(const MonthlyReviewEntity& review,
                                                              const ShareCardInputs& inputs);
std::optional<CustomBudgetCardData> buildCustomBudgetCardData(const CustomBudgetStatusEntity& status,
                                                              const QList<CategoryAnalysisItem>& categories,
                                                              const ShareCardInputs& inputs);
std::optional<NoSpendCardData> buildNoSpendCardData(int noSpendDays, bool hasActivity, const ShareCardInputs& inputs);

// The first six, in the order given.
QList<ShareCardCategory> toShareCategories(const QList<CategoryAnalysisItem>& items);

}  // namespace quillet
