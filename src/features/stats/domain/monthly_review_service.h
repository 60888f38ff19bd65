#pragma once

#include "base/result.h"
#include "features/budget/domain/budget_cycle.h"
#include "features/stats/domain/monthly_review_entity.h"
#include "platform/state/provider.h"

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The review of a budget cycle. Until the statistics engine computes it,
// the review names the cycle's month and holds nothing else, so the budget
// report can already pass it through.
class MonthlyReviewService {
public:
    virtual ~MonthlyReviewService() = default;
    virtual QCoro::Task<Result<MonthlyReviewEntity>> getMonthlyReviewForCycle(BudgetCycle cycle);
    // The review of the cycle holding now (of the calendar month without one).
    virtual QCoro::Task<Result<MonthlyReviewEntity>> getCurrentMonthReview();
};

extern const FutureProvider<std::shared_ptr<MonthlyReviewService>> monthlyReviewServiceFutureProvider;

}  // namespace quillet
