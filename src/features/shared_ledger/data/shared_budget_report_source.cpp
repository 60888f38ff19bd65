/*
 * Computes a shared group's budget report from its budget, category and expense repositories. The
 * cycle that holds now is reported from the current settings, any other cycle from those in force
 * at its end. `getReview` draws on most of the other reads, which overlap in what they need; the
 * load caches let them share a read instead of repeating it.
 */
#include "features/shared_ledger/data/shared_budget_report_source.h"

#include "features/shared_ledger/data/shared_category_repository.h"
#include "features/shared_ledger/data/shared_category_store.h"
#include "features/shared_ledger/data/shared_custom_budget_repository.h"
#include "features/shared_ledger/data/shared_load_cache.h"
#include "features/shared_ledger/domain/shared_budget_report_figures.h"
#include "features/shared_ledger/domain/shared_budget_repository.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "platform/clock/clock.h"

#include <qcoro/qcorotask.h>

namespace quillet {

SharedBudgetReportSource::SharedBudgetReportSource(std::shared_ptr<SharedBudgetRepository> budgets,
                                                   std::shared_ptr<SharedExpenseRepository> expenses,
                                                   std::shared_ptr<SharedCategoryRepository> categories,
                                                   std::shared_ptr<SharedCustomBudgetRepository> customBudgets, QString groupId)
    : _budgets(std::move(budgets)),
      _expenses(std::move(expenses)),
      _categories(std::move(categories)),
      _customBudgets(std::move(customBudgets)),
      _groupId(std::move(groupId)) {}

// `getExpenses` takes local dates, so the times of day are dropped here and a UTC time falls on
// its local day: 15:30 UTC on 3 March counts as 4 March at UTC+9.
QCoro::Task<Result<QList<SharedExpense>>> SharedBudgetReportSource::expensesIn(QDateTime start, QDateTime end) {
    co_return co_await awaitCachedLoad(_expenseLoads, sharedRangeKey(start, end), [&] {
        // The inner lambda captures its values by copy and is handed the repository, so a load
        // shared with other callers does not depend on this call's locals.
        return keepingAlive(_expenses, [group = _groupId, from = start.toLocalTime().date(),
                                        to = end.toLocalTime().date()](SharedExpenseRepository& expenses) {
            return expenses.getExpenses(group, from, to);
        });
    });
}

// Held in a single slot without a key, as it does not depend on a cycle; `listCycles` and
// `budgetForCycle` share it.
QCoro::Task<Result<SharedBudget>> SharedBudgetReportSource::currentBudget() {
    co_return co_await awaitHeldLoad(_currentBudgetLoad, [&] {
        return keepingAlive(_budgets, [group = _groupId](SharedBudgetRepository& budgets) {
            return budgets.getBudget(group, /*refreshRemote=*/true);
        });
    });
}

QCoro::Task<Result<QList<SharedCategory>>> SharedBudgetReportSource::categories() {
    co_return co_await awaitHeldLoad(_categoriesLoad, [&] {
        return keepingAlive(_categories, [group = _groupId](SharedCategoryRepository& categories) {
            return categories.getCategories(group, /*refreshRemote=*/true);
        });
    });
}

QCoro::Task<Result<QHash<QString, std::optional<qint64>>>> SharedBudgetReportSource::categoryBudgetsAt(QDate date) {
    co_return co_await awaitCachedLoad(_categoryBudgetsAtLoads, date.toString(Qt::ISODate), [&] {
        return keepingAlive(_categories, [group = _groupId, date](SharedCategoryRepository& categories) {
            return categories.getCategoryBudgetsAtDate(date, group);
        });
    });
}

QCoro::Task<Result<std::optional<SharedBudget>>> SharedBudgetReportSource::budgetForCycle(BudgetCycle cycle) {
    if (cycle.contains(Clock::current().now())) {
        const Result<SharedBudget> current = co_await currentBudget();
        if (current.isFailure()) co_return current.failure();
        co_return Success<std::optional<SharedBudget>>{current.value()};
    }
    // The end is turned into a local date, so a cycle that ends on 31 March at 23:59:59 local time
    // asks for the budget of 31 March.
    const QDate lastDay = cycle.end.toLocalTime().date();
    co_return co_await awaitCachedLoad(_budgetAtDateLoads, lastDay.startOfDay().toString(Qt::ISODateWithMs), [&] {
        return keepingAlive(_budgets, [group = _groupId, lastDay](SharedBudgetRepository& budgets) {
            return budgets.getBudgetAtDate(group, lastDay);
        });
    });
}

QCoro::Task<Result<QList<BudgetCycle>>> SharedBudgetReportSource::listCycles(QDateTime now) {
    // The reads run one after another and each must succeed, since all three results go into the
    // cycles. Only the current budget is held; the history and the earliest date are read again on
    // every call.
    const Result<SharedBudget> current = co_await currentBudget();
    if (current.isFailure()) co_return current.failure();
    const Result<QList<SharedBudgetSettingsRecord>> history = co_await _budgets->getBudgetSettingsHistoryAsc(_groupId);
    if (history.isFailure()) co_return history.failure();
    const Result<std::optional<QDateTime>> earliest = co_await _expenses->getEarliestExpenseDate(_groupId);
    if (earliest.isFailure()) co_return earliest.failure();
    co_return Success<QList<BudgetCycle>>{sharedBudgetReportCycles(history.value(), current.value(), earliest.value(), now)};
}

QCoro::Task<Result<MonthlyReviewEntity>> SharedBudgetReportSource::getReview(BudgetCycle cycle) {
    const Result<std::optional<SharedBudget>> budget = co_await budgetForCycle(cycle);
    if (budget.isFailure()) co_return budget.failure();
    // `getCategoryBudgets` works out its range in the same way; when both come to the same key, it
    // takes the expenses from `_expenseLoads` rather than reading them again.
    const StatsDateRange range = resolveSharedBudgetReportExpenseRange(cycle, Clock::current().now());
    const Result<QList<SharedExpense>> expenses = co_await expensesIn(range.start, range.end);
    if (expenses.isFailure()) co_return expenses.failure();
    // Without category budgets no category is over budget; without the
    // categories each is named by its id.
    const Result<QList<CategoryBudgetEntity>> categoryBudgets = co_await getCategoryBudgets(cycle);
    // The new variable is already in scope in its own initializer, so a bare `categories()` would
    // name the variable and not compile; `this->` picks the method.
    const Result<QList<SharedCategory>> categories = co_await this->categories();
    co_return Success<MonthlyReviewEntity>{sharedBudgetReview(cycle, range, budget.value(), expenses.value(),
                                                              categories.valueOr({}), categoryBudgets.valueOr({}))};
}

QCoro::Task<Result<std::optional<QSet<QString>>>> SharedBudgetReportSource::getIncludedCategoryIds(BudgetCycle cycle) {
    const Result<std::optional<SharedBudget>> budget = co_await budgetForCycle(cycle);
    if (budget.isFailure()) co_return budget.failure();
    // None means either that no budget governed the cycle or that its budget has no category
    // selection; a caller can't tell the two apart here.
    co_return Success<std::optional<QSet<QString>>>{budget.value() ? budget.value()->includedCategoryIds : std::nullopt};
}

QCoro::Task<Result<QList<Category>>> SharedBudgetReportSource::getCategories() {
    const Result<QList<SharedCategory>> categories = co_await this->categories();
    if (categories.isFailure()) co_return categories.failure();
    co_return Success<QList<Category>>{SharedCategoryStore::toCategories(categories.value())};
}

QCoro::Task<Result<QList<CategoryBudgetEntity>>> SharedBudgetReportSource::getCategoryBudgets(BudgetCycle cycle) {
    const Result<QList<SharedCategory>> categories = co_await this->categories();
    if (categories.isFailure()) co_return categories.failure();
    // Taken once, so that the choice of budgets and the expense range rest on the same moment even
    // if the cycle ends while the reads below are waiting.
    const QDateTime now = Clock::current().now();
    // Stays none for the cycle that holds now, whereas an empty hash means that the dated read
    // found no entries. `sharedCategoryBudgets` is handed the optional as it is, so the two cases
    // must stay distinct.
    std::optional<QHash<QString, std::optional<qint64>>> budgetsAtEnd;
    if (!cycle.contains(now)) {
        const Result<QHash<QString, std::optional<qint64>>> atEnd = co_await categoryBudgetsAt(cycle.end.toLocalTime().date());
        if (atEnd.isFailure()) co_return atEnd.failure();
        budgetsAtEnd = atEnd.value();
    }
    const StatsDateRange range = resolveSharedBudgetReportExpenseRange(cycle, now);
    const Result<QList<SharedExpense>> expenses = co_await expensesIn(range.start, range.end);
    if (expenses.isFailure()) co_return expenses.failure();
    co_return Success<QList<CategoryBudgetEntity>>{sharedCategoryBudgets(categories.value(), budgetsAtEnd, expenses.value())};
}

}  // namespace quillet
