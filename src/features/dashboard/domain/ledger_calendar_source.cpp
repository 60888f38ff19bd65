/*
 * Supplies the default calendar reads by awaiting a source's broader read and narrowing its result
 * in memory, so a source has to implement just the broad ones.
 */
#include "features/dashboard/domain/ledger_calendar_source.h"

#include "features/expense/domain/day_spending_entries.h"

namespace quillet {

QCoro::Task<Result<QList<BudgetCycle>>> LedgerCalendarSource::listCyclesOverlapping(QDateTime now, QDateTime from, QDateTime to) {
    const Result<QList<BudgetCycle>> all = co_await listCycles(now);
    if (all.isFailure()) co_return all;
    co_return Success<QList<BudgetCycle>>{cyclesOverlapping(all.value(), from, to)};
}

QCoro::Task<Result<QList<DaySpendingEntry>>> LedgerCalendarSource::spendingInRange(QDateTime start, QDateTime end) {
    const Result<QList<Expense>> expenses = co_await expensesInRange(start, end);
    // The value type differs, so a new failure is built from the message.
    if (expenses.isFailure()) co_return Failure(expenses.message());
    co_return Success<QList<DaySpendingEntry>>{daySpendingEntriesOf(expenses.value())};
}

}  // namespace quillet
