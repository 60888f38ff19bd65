#include "features/dashboard/domain/ledger_calendar_source.h"

namespace quillet {

QCoro::Task<Result<QList<DaySpendingEntry>>> LedgerCalendarSource::spendingInRange(QDateTime start, QDateTime end) {
    const Result<QList<Expense>> expenses = co_await expensesInRange(start, end);
    if (expenses.isFailure()) co_return Failure(expenses.message());
    QList<DaySpendingEntry> entries;
    entries.reserve(expenses.value().size());
    for (const Expense& expense : expenses.value())
        entries.append({expense.date, expense.amount, expense.categoryId, expense.isExcludedFromBudget});
    co_return Success<QList<DaySpendingEntry>>{entries};
}

}  // namespace quillet
