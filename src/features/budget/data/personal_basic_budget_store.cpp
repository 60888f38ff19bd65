/*
 * Loads and saves the personal ledger's basic budget, which is spread over two records: the budget
 * itself (amount, income, start day) and dated period settings (daily seed, rollover, category
 * filter). load() joins the two into one snapshot, and save() splits a request back into them,
 * budget first, because the settings row is dated by the cycle that the new start day produces.
 * The category and expense reads stand apart from that pair.
 */
#include "features/budget/data/personal_basic_budget_store.h"

#include "core/time/calendar.h"
#include "features/budget/data/budget_category_loader.h"
#include "features/budget/domain/budget_period_resolver.h"
#include "features/budget/domain/budget_repository.h"
#include "features/budget/domain/category_budget_service.h"
#include "platform/clock/clock.h"
#include "services/category_service.h"

#include <QUuid>

#include <qcoro/qcorotask.h>

namespace quillet {

PersonalBasicBudgetStore::PersonalBasicBudgetStore(std::shared_ptr<BudgetRepository> budgets,
                                                   std::shared_ptr<CategoryBudgetService> categoryBudgets,
                                                   CategoryService& categories, ActiveFixedExpenses fixedExpenses)
    : _budgets(std::move(budgets)),
      _categoryBudgets(std::move(categoryBudgets)),
      _categories(categories),
      _fixedExpenses(std::move(fixedExpenses)) {}

QCoro::Task<Result<BasicBudgetSnapshot>> PersonalBasicBudgetStore::load() {
    const Result<std::optional<BudgetEntity>> current = _budgets->getCurrent();
    if (current.isFailure()) co_return Failure(current.message());
    const std::optional<BudgetEntity>& record = current.value();

    BasicBudgetSnapshot snapshot;
    // No record and a record without an amount both come out as 0, the snapshot's value for no
    // budget.
    snapshot.monthlyBudget = record ? record->monthlyBudget.value_or(0) : 0;
    snapshot.income = record ? record->income : 0;
    snapshot.startDay = record ? record->startDay : 1;
    snapshot.useLastDayOfMonth = record && record->useLastDayOfMonth;

    // A settings read that fails leaves the defaults: monthly, every category.
    const Result<QList<BudgetPeriodSettingsEntity>> rows = _budgets->getPeriodSettingsAsc();
    if (rows.isSuccess()) {
        if (const std::optional<BudgetPeriodSettingsEntity> settings = BudgetPeriodResolver::settingsAt(Clock::current().now(), rows.value())) {
            snapshot.includedCategoryIds = settings->includedCategoryIds;
            snapshot.dailySeedAmount = settings->dailySeedAmount;
            snapshot.mode = settings->mode();
        }
    }
    // Period settings can still hold a daily mode when the amount is gone. With an amount of 0 and
    // a stored seed of 500, the snapshot says monthly with no seed, while the category filter is
    // kept.
    if (snapshot.monthlyBudget < 1) {
        snapshot.mode = BudgetMode::monthly;
        snapshot.dailySeedAmount = std::nullopt;
    }
    co_return Success<BasicBudgetSnapshot>{snapshot};
}

QCoro::Task<VoidResult> PersonalBasicBudgetStore::save(BasicBudgetSaveRequest request) {
    const Result<std::optional<BudgetEntity>> current = _budgets->getCurrent();
    const std::optional<BudgetEntity> record = current.isSuccess() ? current.value() : std::nullopt;

    BudgetEntity budget;
    budget.id = record ? record->id : std::nullopt;
    // An amount of 0 or less is stored as none rather than as a number, and load() turns it back
    // into 0.
    budget.monthlyBudget = request.amount > 0 ? std::optional<qint64>(request.amount) : std::nullopt;
    budget.income = request.income;
    // The request has no fixed expenses, so the stored figure is carried over; otherwise saving
    // the screen would reset it to 0.
    budget.fixedExpenses = record ? record->fixedExpenses : 0;
    budget.startDay = request.startDay;
    budget.useLastDayOfMonth = request.useLastDayOfMonth;
    // An id carried over from the current record selects an update of it; without one the budget
    // is saved as new. A failure here returns before any settings row is written.
    const VoidResult written = budget.id ? _budgets->update(budget) : _budgets->save(budget);
    if (written.isFailure()) co_return Failure(written.message());

    const std::optional<qint64> daily = request.mode == BudgetMode::monthly ? std::nullopt : request.dailySeedAmount;
    const QDateTime now = Clock::current().now();
    QDateTime effectiveFrom = calendar::startOfDay(now.date());
    // The cycle is cut by the start day just saved.
    const Result<BudgetCycle> cycle = _budgets->getCycleAt(now);
    // With start day 25, a save on 10 June dates the row 25 May at local midnight, so the new
    // settings cover the whole running cycle. If no cycle can be worked out, the row applies from
    // the start of today.
    if (cycle.isSuccess()) effectiveFrom = calendar::startOfDay(cycle.value().start.toLocalTime().date());

    BudgetPeriodSettingsEntity settings;
    settings.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The mode is not written as such; this flag and the seed carry it. dailyCumulative with a
    // seed of 500 gives true, and without a seed gives false.
    settings.rolloverEnabled = request.mode == BudgetMode::dailyCumulative && daily.has_value();
    // An empty list is stored as none, so "every category" has a single stored form.
    settings.includedCategoryIds =
        request.includedCategoryIds && !request.includedCategoryIds->isEmpty() ? request.includedCategoryIds : std::nullopt;
    settings.dailySeedAmount = daily;
    settings.effectiveFrom = effectiveFrom;
    co_return _budgets->savePeriodSettings(settings);
}

QCoro::Task<VoidResult> PersonalBasicBudgetStore::clear() { co_return _budgets->clearBudget(); }

QCoro::Task<Result<QList<Category>>> PersonalBasicBudgetStore::getCategories() {
    Result<QList<Category>> categories = co_await loadBudgetCategories(_categories);
    co_return categories;
}

QCoro::Task<Result<QList<FixedExpense>>> PersonalBasicBudgetStore::getFixedExpenses() {
    // Calling an empty std::function throws, so a missing loader is answered with an empty list
    // first.
    if (!_fixedExpenses) co_return Success<QList<FixedExpense>>{{}};
    co_return _fixedExpenses();
}

QCoro::Task<Result<QList<CategoryBudgetEntity>>> PersonalBasicBudgetStore::getCategoryBudgets() {
    // Budgets follow the cycle, which may span two calendar months; only when the cycle cannot be
    // read does the current calendar month stand in.
    const Result<BudgetCycle> cycle = _budgets->getCycleAt(Clock::current().now());
    if (cycle.isSuccess()) {
        Result<QList<CategoryBudgetEntity>> forCycle = co_await _categoryBudgets->getAllCategoryBudgetsForCycle(cycle.value());
        co_return forCycle;
    }
    const QDate today = Clock::current().now().date();
    Result<QList<CategoryBudgetEntity>> forMonth = co_await _categoryBudgets->getAllCategoryBudgets(today.year(), today.month());
    co_return forMonth;
}

}  // namespace quillet
