#pragma once

#include "features/budget/domain/basic_budget_store.h"
#include "features/shared_ledger/domain/shared_budget.h"

#include <QString>

#include <memory>

namespace quillet {

class SharedBudgetRepository;
class SharedCategoryRepository;

// The basic budget settings of one shared group: the screen's snapshot and
// save request in terms of the shared budget repository. Keeps no state.
class SharedBasicBudgetStore : public BasicBudgetStore {
public:
    SharedBasicBudgetStore(std::shared_ptr<SharedBudgetRepository> budgets,
                           std::shared_ptr<SharedCategoryRepository> categories, QString groupId);

    // Refreshed from the backend; a total below 1 reads as monthly without a seed.
    QCoro::Task<Result<BasicBudgetSnapshot>> load() override;
    // Daily with a usable seed, monthly with any other positive amount, a
    // clear for 0 or less. The request's income is not written: the group's
    // row keeps its own.
    QCoro::Task<VoidResult> save(BasicBudgetSaveRequest request) override;
    QCoro::Task<VoidResult> clear() override;
    QCoro::Task<Result<QList<Category>>> getCategories() override;
    // A shared ledger has no fixed expenses.
    QCoro::Task<Result<QList<FixedExpense>>> getFixedExpenses() override;
    // Every category of the mirror with its budget; spending is not summed here.
    QCoro::Task<Result<QList<CategoryBudgetEntity>>> getCategoryBudgets() override;

    static BasicBudgetSnapshot toSnapshot(const SharedBudget& budget);

private:
    std::shared_ptr<SharedBudgetRepository> _budgets;
    std::shared_ptr<SharedCategoryRepository> _categories;
    QString _groupId;
};

}  // namespace quillet
