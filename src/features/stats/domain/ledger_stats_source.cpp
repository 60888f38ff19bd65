#include "features/stats/domain/ledger_stats_source.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<Result<QList<DaySpendingEntry>>> LedgerStatsSource::getDaySpending(QDateTime start, QDateTime end) {
    const Result<QList<Expense>> expenses = co_await getExpensesByDateRange(start, end);
    if (expenses.isFailure()) co_return expenses.failure();
    QList<DaySpendingEntry> entries;
    entries.reserve(expenses.value().size());
    for (const Expense& expense : expenses.value())
        entries.append({expense.date, expense.amount, expense.categoryId, expense.isExcludedFromBudget});
    co_return Success<QList<DaySpendingEntry>>{entries};
}

}  // namespace quillet
