#pragma once

#include "base/result.h"
#include "features/budget/domain/budget_cycle.h"
#include "features/expense/domain/expense_aggregates.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace quillet {

class ExpenseRepository;

// The expense rows of a calendar month and of the month before, read in one
// statement: what the monthly statistics body derives all its figures from.
// Each list is newest first, as ExpenseRepository::getDaySpending gives the
// rows of that month alone.
struct MonthlyExpenseRows {
    BudgetCycle cycle;          // the calendar month
    BudgetCycle previousCycle;  // the calendar month before
    QList<DaySpendingEntry> current;
    QList<DaySpendingEntry> previous;
    // Each row of `current`'s payment method, row for row.
    QList<std::optional<QString>> currentPaymentMethodIds;

    // Both months' rows from one read of the window the first day of the
    // month before to the last day of the month, split at the month's first
    // local midnight.
    static Result<MonthlyExpenseRows> read(ExpenseRepository& expenses, int year, int month);

    // The budget-excluded rows left out, each amount cut to a whole number,
    // per category: what previousCalendarMonthAmountsProvider gives for the
    // month.
    QMap<QString, qint64> previousWholeAmounts() const;

    // The month's rows of whole days from `start`'s to `end`'s as
    // getPaymentSpending reads them, in its order; none when those days are
    // not all of this month's.
    std::optional<QList<PaymentSpendingEntry>> paymentSpending(const QDateTime& start, const QDateTime& end) const;
};

}  // namespace quillet
