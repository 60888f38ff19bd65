/*
 * Declares the custom budget store that customBudgetStoreProvider builds for a ledger without a
 * group id, combining the custom budget service with the budget repository and the category
 * service.
 */
#pragma once

#include "features/budget/domain/custom_budget_store.h"

#include <memory>

namespace quillet {

class BudgetRepository;
class CategoryService;
class CustomBudgetService;

// The personal ledger's custom budgets, over the custom budget service.
class PersonalCustomBudgetStore : public CustomBudgetStore {
public:
    PersonalCustomBudgetStore(std::shared_ptr<CustomBudgetService> service, std::shared_ptr<BudgetRepository> budgets,
                              CategoryService& categories);

    QCoro::Task<Result<QList<CustomBudgetEntity>>> getBudgets() override;
    QCoro::Task<Result<QList<CustomBudgetStatusEntity>>> getActiveStatuses() override;
    QCoro::Task<Result<std::optional<qint64>>> getMonthlyBudget() override;
    QCoro::Task<Result<QList<Category>>> getCategories() override;
    // Arguments are taken by value because a coroutine copies them into its frame; a reference
    // parameter could dangle once the caller moves on.
    QCoro::Task<VoidResult> create(CustomBudgetEntity budget) override;
    QCoro::Task<VoidResult> update(CustomBudgetEntity budget, CustomBudgetApplyMode mode) override;
    QCoro::Task<VoidResult> deleteBudget(QString id) override;

private:
    std::shared_ptr<CustomBudgetService> _service;
    std::shared_ptr<BudgetRepository> _budgets;
    // Not owned, and as a reference it also keeps the store from being assigned.
    CategoryService& _categories;
};

}  // namespace quillet
