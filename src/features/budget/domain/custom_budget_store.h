#pragma once

#include "base/result.h"
#include "features/budget/domain/budget_mode.h"
#include "features/budget/domain/custom_budget_entity.h"
#include "features/budget/domain/custom_budget_status_entity.h"
#include "models/category.h"

#include <QList>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// One ledger's custom budgets as the custom-budget settings screen works
// on them: the personal ledger's or a shared ledger's. Never throws.
class CustomBudgetStore {
public:
    virtual ~CustomBudgetStore() = default;

    virtual QCoro::Task<Result<QList<CustomBudgetEntity>>> getBudgets() = 0;
    // The statuses now of the budgets that have a running period.
    virtual QCoro::Task<Result<QList<CustomBudgetStatusEntity>>> getActiveStatuses() = 0;
    // The ledger's monthly budget amount; none without one.
    virtual QCoro::Task<Result<std::optional<qint64>>> getMonthlyBudget() = 0;
    virtual QCoro::Task<Result<QList<Category>>> getCategories() = 0;
    virtual QCoro::Task<VoidResult> create(CustomBudgetEntity budget) = 0;
    virtual QCoro::Task<VoidResult> update(CustomBudgetEntity budget, CustomBudgetApplyMode mode) = 0;
    virtual QCoro::Task<VoidResult> deleteBudget(QString id) = 0;
};

}  // namespace quillet
