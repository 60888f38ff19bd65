#pragma once

#include "features/budget/domain/custom_budget_store.h"

#include <functional>
#include <memory>

namespace quillet {

class SharedCategoryRepository;
class SharedCustomBudgetRepository;
class SharedExpenseRepository;

// The custom budget store of one shared group: each operation is the
// repository's for the group, the statuses are computed over one read of the
// group's expenses, and the reference figure is the group's monthly budget.
// Keeps no state of its own; adds no failure text of its own.
class SharedCustomBudgetStore : public CustomBudgetStore {
public:
    // The group's monthly budget without a refresh; 0 when it has none.
    using MonthlyBudgetOf = std::function<QCoro::Task<Result<qint64>>(QString groupId)>;

    // Without `monthlyBudgetOf` the reference figure is 0.
    SharedCustomBudgetStore(std::shared_ptr<SharedCustomBudgetRepository> budgets, std::shared_ptr<SharedExpenseRepository> expenses,
                            std::shared_ptr<SharedCategoryRepository> categories, MonthlyBudgetOf monthlyBudgetOf,
                            QString groupId);

    QCoro::Task<Result<QList<CustomBudgetEntity>>> getBudgets() override;
    QCoro::Task<Result<QList<CustomBudgetStatusEntity>>> getActiveStatuses() override;
    QCoro::Task<Result<std::optional<qint64>>> getMonthlyBudget() override;
    QCoro::Task<Result<QList<Category>>> getCategories() override;
    QCoro::Task<VoidResult> create(CustomBudgetEntity budget) override;
    QCoro::Task<VoidResult> update(CustomBudgetEntity budget, CustomBudgetApplyMode mode) override;
    QCoro::Task<VoidResult> deleteBudget(QString id) override;

private:
    std::shared_ptr<SharedCustomBudgetRepository> _budgets;
    std::shared_ptr<SharedExpenseRepository> _expenses;
    std::shared_ptr<SharedCategoryRepository> _categories;
    MonthlyBudgetOf _monthlyBudgetOf;
    QString _groupId;
};

}  // namespace quillet
