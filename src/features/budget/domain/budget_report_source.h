#pragma once

#include "base/result.h"
#include "features/budget/domain/budget_cycle.h"
#include "features/budget/domain/category_budget_entity.h"
#include "features/budget/domain/custom_budget_entity.h"
#include "features/budget/domain/custom_budget_period_spending.h"
#include "features/budget/domain/custom_budget_rollover_entry.h"
#include "features/budget/domain/custom_budget_status_entity.h"
#include "features/stats/domain/monthly_review_entity.h"
#include "models/category.h"

#include <QDateTime>
#include <QList>
#include <QSet>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// Everything the budget report reads, the same for the personal ledger and
// a shared one. Never throws.
class BudgetReportSource {
public:
    virtual ~BudgetReportSource() = default;

    virtual QCoro::Task<Result<QList<BudgetCycle>>> listCycles(QDateTime now) = 0;
    virtual QCoro::Task<Result<MonthlyReviewEntity>> getReview(BudgetCycle cycle) = 0;
    // The categories the budget counted when the cycle began; none for all.
    virtual QCoro::Task<Result<std::optional<QSet<QString>>>> getIncludedCategoryIds(BudgetCycle cycle) = 0;
    virtual QCoro::Task<Result<QList<Category>>> getCategories() = 0;
    virtual QCoro::Task<Result<QList<CategoryBudgetEntity>>> getCategoryBudgets(BudgetCycle cycle) = 0;
    virtual QCoro::Task<Result<QList<CustomBudgetEntity>>> getCustomBudgets() = 0;
    // None for an unknown budget or when no period contains `now` (default: now).
    virtual QCoro::Task<Result<std::optional<CustomBudgetStatusEntity>>> getCustomStatus(QString budgetId,
                                                                                         std::optional<QDateTime> now) = 0;
    virtual QCoro::Task<Result<CustomBudgetPeriodSpending>> getPeriodSpending(QStringList categoryIds, QDateTime start,
                                                                              QDateTime end) = 0;
    virtual QCoro::Task<Result<QList<CustomBudgetRolloverEntry>>> getCustomRolloverHistory(QString budgetId) = 0;
};

}  // namespace quillet
