/*
 * Answers a shared group's calendar questions from two injected loaders and a statistics source,
 * keeping each load so that the many per-day questions of a month share it. An instant is first
 * resolved to a cycle through the cycle list, and that cycle's id then keys the budget load. The
 * order of the list matters, because its last entry is taken as the current cycle. A failed list
 * or budget is handed on to the caller, except in currentCycle, which turns it into none.
 */
#include "features/shared_ledger/data/shared_ledger_calendar_source.h"

#include "features/budget/domain/budget_cycle_service.h"
#include "features/shared_ledger/data/shared_load_cache.h"
#include "features/stats/domain/ledger_stats_source.h"
#include "platform/clock/clock.h"

#include <qcoro/qcorotask.h>

namespace quillet {

SharedLedgerCalendarSource::SharedLedgerCalendarSource(BudgetLoader budgetOf, QString groupId, CycleLoader listCycles,
                                                       std::shared_ptr<LedgerStatsSource> stats)
    : _budgetLoader(std::move(budgetOf)),
      _groupId(std::move(groupId)),
      _cycleLoader(std::move(listCycles)),
      _stats(std::move(stats)) {}

QCoro::Task<Result<QList<BudgetCycle>>> SharedLedgerCalendarSource::listCycles(QDateTime now) {
    co_return co_await awaitHeldLoad(_cyclesLoad, [&] { return _cycleLoader(now); });
}

QCoro::Task<Result<BudgetCycle>> SharedLedgerCalendarSource::cycleAt(QDateTime instant) {
    // The list is asked for with the present time, not with `instant`, so a question about an old
    // day does not shape the list that later calls share.
    const Result<QList<BudgetCycle>> cycles = co_await listCycles(Clock::current().now());
    if (cycles.isFailure()) co_return cycles.failure();
    for (const BudgetCycle& cycle : cycles.value())
        if (cycle.contains(instant)) co_return Success<BudgetCycle>{cycle};
    if (cycles.value().isEmpty()) co_return Failure(QStringLiteral("No budget cycle"));
    // Before the list as after it: the current settings, not the oldest cycle's.
    const BudgetCycle& current = cycles.value().last();
    // With cycles listed from March to May, a day in January or in August gets a cycle cut with
    // May's start day and last-day setting.
    co_return Success<BudgetCycle>{BudgetCycleService::cycleContaining(instant, current.startDay, current.useLastDayOfMonth)};
}

QCoro::Task<std::optional<BudgetCycle>> SharedLedgerCalendarSource::currentCycle() {
    const Result<QList<BudgetCycle>> cycles = co_await listCycles(Clock::current().now());
    if (cycles.isFailure() || cycles.value().isEmpty()) co_return std::nullopt;
    co_return cycles.value().last();
}

QCoro::Task<Result<std::optional<SharedBudget>>> SharedLedgerCalendarSource::budgetOf(BudgetCycle cycle) {
    if (cycle.start > Clock::current().now()) {
        // A failed or empty list gives no current cycle, and the future cycle's own budget is then
        // loaded below.
        const std::optional<BudgetCycle> current = co_await currentCycle();
        // The id check ends the recursion: if the last listed cycle itself starts after now,
        // calling again with it would otherwise never stop. Example: in May, a question about
        // July's cycle is answered with May's budget.
        if (current && current->cycleId() != cycle.cycleId()) co_return co_await budgetOf(*current);
    }
    // Keyed by cycle id, so thirty days that fall in one cycle lead to one budget load.
    co_return co_await awaitCachedLoad(_budgetLoads, cycle.cycleId(), [&] { return _budgetLoader(cycle); });
}

QCoro::Task<Result<qint64>> SharedLedgerCalendarSource::budgetForCycle(BudgetCycle cycle) {
    const Result<std::optional<SharedBudget>> budget = co_await budgetOf(std::move(cycle));
    if (budget.isFailure()) co_return budget.failure();
    // A missing budget and a budget of 0 look the same to the caller here; settingsAt keeps them
    // apart by answering none.
    co_return Success<qint64>{budget.value() ? budget.value()->monthlyBudget : 0};
}

QCoro::Task<Result<std::optional<CalendarBudgetSettings>>> SharedLedgerCalendarSource::settingsAt(QDateTime instant) {
    const Result<BudgetCycle> cycle = co_await cycleAt(std::move(instant));
    if (cycle.isFailure()) co_return cycle.failure();
    // Going through budgetOf gives an instant in a future cycle the current cycle's settings, in
    // step with the amount budgetForCycle reports.
    const Result<std::optional<SharedBudget>> budget = co_await budgetOf(cycle.value());
    if (budget.isFailure()) co_return budget.failure();
    if (!budget.value()) co_return Success<std::optional<CalendarBudgetSettings>>{std::nullopt};
    const SharedBudget& settings = *budget.value();
    co_return Success<std::optional<CalendarBudgetSettings>>{
        CalendarBudgetSettings{settings.includedCategoryIds, settings.dailySeedAmount, settings.isCumulativeMode()}};
}

QCoro::Task<QSet<int>> SharedLedgerCalendarSource::paymentDaysInMonth(QDate) { co_return QSet<int>{}; }

QCoro::Task<Result<QList<Expense>>> SharedLedgerCalendarSource::expensesInRange(QDateTime start, QDateTime end) {
    co_return co_await _stats->getExpensesByDateRange(std::move(start), std::move(end));
}

}  // namespace quillet
