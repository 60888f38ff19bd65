#pragma once

#include "base/result.h"
#include "features/budget/domain/budget_cycle.h"
#include "features/stats/domain/monthly_review_entity.h"
#include "platform/state/provider.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BudgetRepository;
class CustomBudgetService;
class ExpenseRepository;

// The review of a budget cycle of the personal ledger. Until the statistics
// engine computes it whole, the review holds what the budget report and the
// home show: the cycle's budget and counted spending, from the same sums the
// home's daily budget reads, and the spending by category from the report's
// breakdown. The no-spend days and the categories over budget stay empty.
class MonthlyReviewService {
public:
    // Without a budget repository the budget is 0; without expenses nothing was spent.
    explicit MonthlyReviewService(std::shared_ptr<BudgetRepository> budgets = {},
                                  std::shared_ptr<ExpenseRepository> expenses = {});
    virtual ~MonthlyReviewService();

    virtual QCoro::Task<Result<MonthlyReviewEntity>> getMonthlyReviewForCycle(BudgetCycle cycle);
    // The review of the cycle holding now (of the calendar month's cycle when
    // that lookup fails).
    virtual QCoro::Task<Result<MonthlyReviewEntity>> getCurrentMonthReview();

private:
    Result<MonthlyReviewEntity> reviewOf(const BudgetCycle& cycle);
    std::optional<QStringList> includedCategoryIdsAt(const QDateTime& instant);

    std::shared_ptr<BudgetRepository> _budgets;
    std::shared_ptr<ExpenseRepository> _expenses;
    std::shared_ptr<CustomBudgetService> _breakdown;
};

extern const FutureProvider<std::shared_ptr<MonthlyReviewService>> monthlyReviewServiceFutureProvider;

}  // namespace quillet
