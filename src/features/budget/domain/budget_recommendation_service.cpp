/*
 * Divides the budget by the income and clamps the share: 150 against 100 gives 1.0, −5 gives 0.0.
 */
#include "features/budget/domain/budget_recommendation_service.h"

#include <algorithm>

namespace quillet {

double BudgetRecommendationService::calculatePercentage(qint64 income, qint64 budgetAmount) {
    if (income < 1) return 0.6;
    return std::clamp(static_cast<double>(budgetAmount) / static_cast<double>(income), 0.0, 1.0);
}

}  // namespace quillet
