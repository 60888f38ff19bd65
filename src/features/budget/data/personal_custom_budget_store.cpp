/*
 * Serves the personal ledger's custom budgets by relaying reads and writes to the custom budget
 * service. Two reads come from elsewhere: the overall monthly amount from the budget repository,
 * and the categories from the shared category loader.
 */
#include "features/budget/data/personal_custom_budget_store.h"

#include "features/budget/data/budget_category_loader.h"
#include "features/budget/domain/budget_repository.h"
#include "features/budget/domain/custom_budget_service.h"

#include <qcoro/qcorotask.h>

namespace quillet {

// The service and repository are shared, but categories is kept as a reference, so it must outlive
// this store.
PersonalCustomBudgetStore::PersonalCustomBudgetStore(std::shared_ptr<CustomBudgetService> service,
                                                     std::shared_ptr<BudgetRepository> budgets, CategoryService& categories)
    : _service(std::move(service)), _budgets(std::move(budgets)), _categories(categories) {}

QCoro::Task<Result<QList<CustomBudgetEntity>>> PersonalCustomBudgetStore::getBudgets() { co_return _service->getAllBudgets(); }

QCoro::Task<Result<QList<CustomBudgetStatusEntity>>> PersonalCustomBudgetStore::getActiveStatuses() {
    co_return _service->getActiveStatuses();
}

QCoro::Task<Result<std::optional<qint64>>> PersonalCustomBudgetStore::getMonthlyBudget() {
    const Result<std::optional<BudgetEntity>> current = _budgets->getCurrent();
    if (current.isFailure()) co_return Failure(current.message(), current.exception());
    // No record and a record without an amount both succeed with nullopt. Unlike the snapshot of
    // the basic budget store, a missing amount is not turned into 0.
    co_return Success<std::optional<qint64>>{current.value() ? current.value()->monthlyBudget : std::nullopt};
}

QCoro::Task<Result<QList<Category>>> PersonalCustomBudgetStore::getCategories() {
    Result<QList<Category>> categories = co_await loadBudgetCategories(_categories);
    co_return categories;
}

QCoro::Task<VoidResult> PersonalCustomBudgetStore::create(CustomBudgetEntity budget) { co_return _service->createBudget(budget); }

QCoro::Task<VoidResult> PersonalCustomBudgetStore::update(CustomBudgetEntity budget, CustomBudgetApplyMode mode) {
    co_return _service->updateBudget(budget, mode);
}

QCoro::Task<VoidResult> PersonalCustomBudgetStore::deleteBudget(QString id) { co_return _service->deleteBudget(id); }

}  // namespace quillet
