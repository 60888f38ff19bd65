#include "features/dashboard/domain/ledger_calendar_source.h"

#include "features/expense/domain/day_spending_entries.h"

namespace quillet {

QCoro::Task<Result<QList<DaySpendingEntry>>> LedgerCalendarSource::spendingInRange(QDateTime start, QDateTime end) {
    const Result<QList<Expense>> expenses = co_await expensesInRange(start, end);
    if (expenses.isFailure()) co_return Failure(expenses.message());
    co_return Success<QList<DaySpendingEntry>>{daySpendingEntriesOf(expenses.value())};
}

}  // namespace quillet
