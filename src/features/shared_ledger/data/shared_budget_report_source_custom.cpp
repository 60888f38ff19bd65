// The custom-budget side of a group's budget report: which budget, which
// settings rows and which expenses go into the shared status and rollover
// computation, and the breakdown of a period's spending.
#include "features/shared_ledger/data/shared_budget_report_source.h"

#include "features/budget/domain/custom_budget_period_service.h"
#include "features/shared_ledger/data/shared_custom_budget_repository.h"
#include "features/shared_ledger/domain/shared_budget_report_figures.h"
#include "features/shared_ledger/domain/shared_custom_budget_status.h"
#include "platform/clock/clock.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quillet {

QCoro::Task<Result<QList<CustomBudgetEntity>>> SharedBudgetReportSource::getCustomBudgets() {
    co_return co_await _customBudgets->getBudgets(_groupId);
}

// Both the status and the rollover history load through here, so they work from the same rows. The
// steps run one after another and the first failure ends the load. Success has two shapes: a
// filled set of inputs, or an empty optional when the group has no budget with this id.
QCoro::Task<Result<std::optional<SharedBudgetReportSource::CustomBudgetInputs>>> SharedBudgetReportSource::customBudgetInputs(
    QString budgetId, QDateTime now) {
    const Result<QList<CustomBudgetEntity>> budgets = co_await _customBudgets->getBudgets(_groupId);
    if (budgets.isFailure()) co_return budgets.failure();
    const auto found = std::find_if(budgets.value().cbegin(), budgets.value().cend(),
                                    [&budgetId](const CustomBudgetEntity& budget) { return budget.id == budgetId; });
    // An unknown id is found out before any history or expense query runs. Callers must test the
    // optional as well as the failure.
    if (found == budgets.value().cend()) co_return Success<std::optional<CustomBudgetInputs>>{std::nullopt};
    const CustomBudgetEntity budget = *found;
    const Result<QList<CustomBudgetHistoryEntity>> histories = co_await _customBudgets->getHistories(budget.id, _groupId);
    if (histories.isFailure()) co_return histories.failure();

    // From the oldest completed period the status needs to the end of the
    // current one (to now when no period holds it).
    const std::optional<CustomBudgetPeriod> period = CustomBudgetPeriodService::periodContaining(now, budget);
    // The start may lie well before the current period, because rollover needs the spending of
    // earlier periods too.
    const QDateTime fetchStart = sharedCustomBudgetFetchStart(budget, now);
    const QDateTime fetchEnd = period ? period->end : now;
    const Result<QList<SharedExpense>> expenses = co_await expensesIn(fetchStart, fetchEnd);
    if (expenses.isFailure()) co_return expenses.failure();
    co_return Success<std::optional<CustomBudgetInputs>>{CustomBudgetInputs{budget, expenses.value(), histories.value()}};
}

QCoro::Task<Result<std::optional<CustomBudgetStatusEntity>>> SharedBudgetReportSource::getCustomStatus(QString budgetId,
                                                                                                       std::optional<QDateTime> now) {
    // The instant is fixed once and used for both the fetch range and the computation. Reading the
    // clock twice could load expenses for one period and compute the status for the next one.
    const QDateTime at = now.value_or(Clock::current().now());
    const Result<std::optional<CustomBudgetInputs>> inputs = co_await customBudgetInputs(std::move(budgetId), at);
    if (inputs.isFailure()) co_return inputs.failure();
    if (!inputs.value()) co_return Success<std::optional<CustomBudgetStatusEntity>>{std::nullopt};
    const CustomBudgetInputs& found = *inputs.value();
    co_return Success<std::optional<CustomBudgetStatusEntity>>{
        computeSharedCustomBudgetStatus(at, found.budget, found.expenses, found.histories)};
}

QCoro::Task<Result<QList<CustomBudgetRolloverEntry>>> SharedBudgetReportSource::getCustomRolloverHistory(QString budgetId) {
    const QDateTime now = Clock::current().now();
    const Result<std::optional<CustomBudgetInputs>> inputs = co_await customBudgetInputs(std::move(budgetId), now);
    if (inputs.isFailure()) co_return inputs.failure();
    // An unknown budget is an empty history here, not a failure, so a caller cannot tell it from a
    // budget that has no completed period yet.
    if (!inputs.value()) co_return Success<QList<CustomBudgetRolloverEntry>>{{}};
    const CustomBudgetInputs& found = *inputs.value();
    // Outside every period there is no history to show. The status differs: it is still computed
    // from inputs fetched up to now.
    if (!CustomBudgetPeriodService::periodContaining(now, found.budget)) co_return Success<QList<CustomBudgetRolloverEntry>>{{}};
    const QList<CustomBudgetPeriod> completed = CustomBudgetPeriodService::completedPeriodsBefore(now, found.budget);
    if (completed.isEmpty()) co_return Success<QList<CustomBudgetRolloverEntry>>{{}};
    // The history rows pass through filterHistoriesForGrid before they reach the chain, while
    // getCustomStatus hands over the unfiltered rows.
    const CustomBudgetRolloverChain::Chain chain = sharedCustomBudgetRolloverChain(
        found.budget, completed, found.expenses, filterHistoriesForGrid(found.budget, found.histories));
    co_return Success<QList<CustomBudgetRolloverEntry>>{chain.entries};
}

QCoro::Task<Result<CustomBudgetPeriodSpending>> SharedBudgetReportSource::getPeriodSpending(QStringList categoryIds,
                                                                                           QDateTime start, QDateTime end) {
    // The same start and end bound the query and the breakdown below, so the two must stay in
    // step. No budget row is read: the caller supplies the categories and the period.
    const Result<QList<SharedExpense>> expenses = co_await expensesIn(start, end);
    if (expenses.isFailure()) co_return expenses.failure();
    co_return Success<CustomBudgetPeriodSpending>{
        sharedCustomPeriodSpending(expenses.value(), categoryIds, start, end, Clock::current().now())};
}

}  // namespace quillet
