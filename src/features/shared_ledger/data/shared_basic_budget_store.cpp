/*
 * Serves the basic budget settings of one shared group by translating between the screen's types
 * and those of the shared budget and category repositories. `load` turns the stored budget into a
 * snapshot, and `save` picks one of three repository calls from the request. A repository failure
 * is passed on with its message.
 */
#include "features/shared_ledger/data/shared_basic_budget_store.h"

#include "features/shared_ledger/data/shared_category_repository.h"
#include "features/shared_ledger/data/shared_category_store.h"
#include "features/shared_ledger/domain/shared_budget_repository.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quillet {

namespace {

// Drops the budget that a repository write returns, since the store reports only whether the write
// worked.
VoidResult sharedBudgetVoid(const Result<SharedBudget>& result) {
    if (result.isFailure()) return Failure(result.message());
    return Success<void>{};
}

std::optional<QSet<QString>> includedSetOf(const std::optional<QStringList>& ids) {
    // An empty list counts as no selection, the same as none, so a budget that includes no
    // category at all can't be stored from here.
    if (!ids || ids->isEmpty()) return std::nullopt;
    return QSet<QString>(ids->cbegin(), ids->cend());
}

}  // namespace

SharedBasicBudgetStore::SharedBasicBudgetStore(std::shared_ptr<SharedBudgetRepository> budgets,
                                               std::shared_ptr<SharedCategoryRepository> categories, QString groupId)
    : _budgets(std::move(budgets)), _categories(std::move(categories)), _groupId(std::move(groupId)) {}

BasicBudgetSnapshot SharedBasicBudgetStore::toSnapshot(const SharedBudget& budget) {
    BasicBudgetSnapshot snapshot;
    snapshot.monthlyBudget = budget.monthlyBudget;
    snapshot.income = budget.income;
    snapshot.startDay = budget.startDay;
    snapshot.useLastDayOfMonth = budget.useLastDayOfMonth;
    if (budget.includedCategoryIds) {
        QStringList ids(budget.includedCategoryIds->cbegin(), budget.includedCategoryIds->cend());
        // A QSet has no fixed order, so the ids are sorted to give equal selections equal lists.
        std::sort(ids.begin(), ids.end());
        snapshot.includedCategoryIds = std::move(ids);
    }
    // Below 1, mode and seed keep the snapshot's defaults, while the start day and the included
    // categories are still taken over.
    if (budget.monthlyBudget >= 1) {
        snapshot.mode = budget.mode();
        snapshot.dailySeedAmount = budget.dailySeedAmount;
    }
    return snapshot;
}

QCoro::Task<Result<BasicBudgetSnapshot>> SharedBasicBudgetStore::load() {
    const Result<SharedBudget> budget = co_await _budgets->getBudget(_groupId, true);
    if (budget.isFailure()) co_return Failure(budget.message());
    co_return Success<BasicBudgetSnapshot>{toSnapshot(budget.value())};
}

QCoro::Task<VoidResult> SharedBasicBudgetStore::save(BasicBudgetSaveRequest request) {
    // The amount is checked before the mode, so a request with amount 0 clears the budget even if
    // it carries a daily seed.
    if (request.amount <= 0) co_return sharedBudgetVoid(co_await _budgets->clearBudget(_groupId));
    const std::optional<QSet<QString>> included = includedSetOf(request.includedCategoryIds);
    // A daily mode with no seed, or a seed of 0, falls through to the monthly save with the
    // request's amount. With a usable seed, say 10000, the seed is passed on and the amount is
    // not.
    if (request.mode != BudgetMode::monthly && request.dailySeedAmount && *request.dailySeedAmount > 0) {
        co_return sharedBudgetVoid(co_await _budgets->saveDailyBudget(
            _groupId, *request.dailySeedAmount, request.mode == BudgetMode::dailyCumulative, request.startDay,
            request.useLastDayOfMonth, included));
    }
    co_return sharedBudgetVoid(co_await _budgets->saveMonthlyBudget(_groupId, request.amount, request.startDay,
                                                                      request.useLastDayOfMonth, included));
}

QCoro::Task<VoidResult> SharedBasicBudgetStore::clear() {
    co_return sharedBudgetVoid(co_await _budgets->clearBudget(_groupId));
}

QCoro::Task<Result<QList<Category>>> SharedBasicBudgetStore::getCategories() {
    const Result<QList<SharedCategory>> loaded = co_await _categories->getCategories(_groupId, true);
    if (loaded.isFailure()) co_return Failure(loaded.message());
    co_return Success<QList<Category>>{SharedCategoryStore::toCategories(loaded.value())};
}

QCoro::Task<Result<QList<FixedExpense>>> SharedBasicBudgetStore::getFixedExpenses() {
    co_return Success<QList<FixedExpense>>{{}};
}

QCoro::Task<Result<QList<CategoryBudgetEntity>>> SharedBasicBudgetStore::getCategoryBudgets() {
    // Passes false where `getCategories` passes true, so this read asks for no refresh from the
    // backend.
    const Result<QList<SharedCategory>> loaded = co_await _categories->getCategories(_groupId, false);
    if (loaded.isFailure()) co_return Failure(loaded.message());
    QList<CategoryBudgetEntity> budgets;
    budgets.reserve(loaded.value().size());
    for (const SharedCategory& category : loaded.value()) {
        CategoryBudgetEntity entity;
        entity.categoryId = category.id;
        entity.categoryName = category.name;
        entity.emoji = category.emoji;
        entity.budgetAmount = category.budgetAmount;
        // With no spending summed, the whole budget remains; a category without a budget gets 0
        // here while its `budgetAmount` stays none.
        entity.remaining = category.budgetAmount.value_or(0);
        budgets << entity;
    }
    co_return Success<QList<CategoryBudgetEntity>>{std::move(budgets)};
}

}  // namespace quillet
