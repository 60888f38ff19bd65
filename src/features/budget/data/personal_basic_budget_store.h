#pragma once

#include "features/budget/domain/basic_budget_store.h"

#include <functional>
#include <memory>

namespace quillet {

class BudgetRepository;
class CategoryBudgetService;
class CategoryService;

// The personal ledger's basic budget, over the budget repository.
class PersonalBasicBudgetStore : public BasicBudgetStore {
public:
    // The active fixed expenses, by payment day; none until the fixed-expense
    // service exists, and then the list is empty.
    using ActiveFixedExpenses = std::function<Result<QList<FixedExpense>>()>;

    PersonalBasicBudgetStore(std::shared_ptr<BudgetRepository> budgets, std::shared_ptr<CategoryBudgetService> categoryBudgets,
                             CategoryService& categories, ActiveFixedExpenses fixedExpenses = {});

    QCoro::Task<Result<BasicBudgetSnapshot>> load() override;
    QCoro::Task<VoidResult> save(BasicBudgetSaveRequest request) override;
    QCoro::Task<VoidResult> clear() override;
    QCoro::Task<Result<QList<Category>>> getCategories() override;
    QCoro::Task<Result<QList<FixedExpense>>> getFixedExpenses() override;
    QCoro::Task<Result<QList<CategoryBudgetEntity>>> getCategoryBudgets() override;

private:
    std::shared_ptr<BudgetRepository> _budgets;
    std::shared_ptr<CategoryBudgetService> _categoryBudgets;
    CategoryService& _categories;
    ActiveFixedExpenses _fixedExpenses;
};

}  // namespace quillet
