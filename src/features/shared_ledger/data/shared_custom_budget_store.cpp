/*
 * Passes a budget screen's calls on to the shared group's repositories, adding the stored group id
 * to the calls it makes. Budget results go back as the repository gave them, or without their
 * value for the write operations. Categories and the monthly figure come from two other sources,
 * and a failure there is rebuilt with the same message because the value type differs. Nothing is
 * cached, so results are loaded anew on every call.
 */
#include "features/shared_ledger/data/shared_custom_budget_store.h"

#include "features/shared_ledger/data/shared_category_repository.h"
#include "features/shared_ledger/data/shared_category_store.h"
#include "features/shared_ledger/data/shared_custom_budget_repository.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Keeps the outcome and the failure message but drops the value, so the entity a create or update
// answers with does not reach the caller. It also takes the Result<void> of a delete, since it
// never asks for the value.
template <typename T>
VoidResult withoutValue(const Result<T>& result) {
    if (result.isFailure()) return Failure(result.message());
    return ok();
}

}  // namespace

SharedCustomBudgetStore::SharedCustomBudgetStore(std::shared_ptr<SharedCustomBudgetRepository> budgets,
                                                 std::shared_ptr<SharedExpenseRepository> expenses,
                                                 std::shared_ptr<SharedCategoryRepository> categories,
                                                 MonthlyBudgetOf monthlyBudgetOf, QString groupId)
    : _budgets(std::move(budgets)),
      _expenses(std::move(expenses)),
      _categories(std::move(categories)),
      _monthlyBudgetOf(std::move(monthlyBudgetOf)),
      _groupId(std::move(groupId)) {}

QCoro::Task<Result<QList<CustomBudgetEntity>>> SharedCustomBudgetStore::getBudgets() { co_return co_await _budgets->getBudgets(_groupId); }

QCoro::Task<Result<QList<CustomBudgetStatusEntity>>> SharedCustomBudgetStore::getActiveStatuses() {
    co_return co_await loadSharedCustomBudgetStatuses(_expenses, _groupId, _budgets);
}

// A group without a budget row answers 0, never none.
QCoro::Task<Result<std::optional<qint64>>> SharedCustomBudgetStore::getMonthlyBudget() {
    // Calling an empty std::function throws std::bad_function_call, so this test has to come
    // before the call below.
    if (!_monthlyBudgetOf) co_return Success<std::optional<qint64>>{qint64(0)};
    const Result<qint64> monthly = co_await _monthlyBudgetOf(_groupId);
    // The message is carried into a new Failure because a Result<qint64> is not the
    // optional-valued Result this method answers.
    if (monthly.isFailure()) co_return Failure(monthly.message());
    co_return Success<std::optional<qint64>>{monthly.value()};
}

QCoro::Task<Result<QList<Category>>> SharedCustomBudgetStore::getCategories() {
    const Result<QList<SharedCategory>> loaded = co_await _categories->getCategories(_groupId, true);
    if (loaded.isFailure()) co_return Failure(loaded.message());
    co_return Success<QList<Category>>{SharedCategoryStore::toCategories(loaded.value())};
}

QCoro::Task<VoidResult> SharedCustomBudgetStore::create(CustomBudgetEntity budget) {
    co_return withoutValue(co_await _budgets->createBudget(std::move(budget), _groupId));
}

QCoro::Task<VoidResult> SharedCustomBudgetStore::update(CustomBudgetEntity budget, CustomBudgetApplyMode mode) {
    co_return withoutValue(co_await _budgets->updateBudget(std::move(budget), mode, _groupId));
}

QCoro::Task<VoidResult> SharedCustomBudgetStore::deleteBudget(QString id) {
    co_return withoutValue(co_await _budgets->deleteBudget(std::move(id), _groupId));
}

}  // namespace quillet
