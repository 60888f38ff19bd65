#include "features/stats/domain/monthly_expense_rows.h"

#include "features/expense/domain/expense_repository.h"
#include "features/stats/domain/calendar_month_cycle.h"

#include <cmath>

namespace quillet {

Result<MonthlyExpenseRows> MonthlyExpenseRows::read(ExpenseRepository& expenses, int year, int month) {
    MonthlyExpenseRows rows;
    rows.cycle = calendarMonthCycle(year, month);
    rows.previousCycle = previousCalendarMonthCycle(year, month);
    // The store reads whole calendar days: this window is the two months' windows end to end.
    const Result<QList<DaySpendingEntry>> read = expenses.getDaySpending(rows.previousCycle.start, rows.cycle.end);
    if (read.isFailure()) return read.failure();
    const qint64 split = rows.cycle.start.toLocalTime().date().startOfDay().toMSecsSinceEpoch();
    const QList<DaySpendingEntry>& all = read.value();
    // Newest first: this month's rows, then the month before's.
    qsizetype at = 0;
    while (at < all.size() && all.at(at).dateMs >= split) ++at;
    rows.current = all.mid(0, at);
    rows.previous = all.mid(at);
    return Success<MonthlyExpenseRows>{std::move(rows)};
}

QMap<QString, qint64> MonthlyExpenseRows::previousWholeAmounts() const {
    QMap<QString, qint64> totals;
    for (const DaySpendingEntry& entry : previous) {
        if (entry.isExcludedFromBudget) continue;
        totals[entry.categoryId] += static_cast<qint64>(std::trunc(entry.amount));
    }
    return totals;
}

}  // namespace quillet
