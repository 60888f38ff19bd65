/*
 * Supplies the default day-spending read: it awaits the expenses of the range, reduces them to day
 * entries, and hands on the failure if that read fails.
 */
#include "features/stats/domain/ledger_stats_source.h"

#include "features/expense/domain/day_spending_entries.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<Result<QList<DaySpendingEntry>>> LedgerStatsSource::getDaySpending(QDateTime start, QDateTime end) {
    const Result<QList<Expense>> expenses = co_await getExpensesByDateRange(start, end);
    if (expenses.isFailure()) co_return expenses.failure();
    co_return Success<QList<DaySpendingEntry>>{daySpendingEntriesOf(expenses.value())};
}

}  // namespace quillet
