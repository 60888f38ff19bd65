#pragma once

#include <QtGlobal>

namespace quillet {

class BudgetRecommendationService {
public:
    // The budget's share of the income, 0 to 1; 0.6 when there is no income
    // to compare with.
    static double calculatePercentage(qint64 income, qint64 budgetAmount);
};

}  // namespace quillet
