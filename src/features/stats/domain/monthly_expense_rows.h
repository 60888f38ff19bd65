#pragma once

#include "base/result.h"
#include "features/budget/domain/budget_cycle.h"
#include "features/expense/domain/expense_aggregates.h"
#include "features/stats/domain/stats_chart_service.h"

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
    // Each row's payment method, row for row.
    QList<std::optional<QString>> currentPaymentMethodIds;
    QList<std::optional<QString>> previousPaymentMethodIds;
    // The reads' DaySpendingWithMethods::plainRows (of all of them).
    bool plainRows = false;

    // Both months' rows from one read of the window the first day of the
    // month before to the last day of the month, split at the month's first
    // local midnight.
    static Result<MonthlyExpenseRows> read(ExpenseRepository& expenses, int year, int month);
    // The same rows when `neighbour`, read from the same data, holds one of
    // the two months (it is the month after or the month before): only the
    // other month is read. A step to the next or the previous month reads
    // one month so. Another neighbour reads both.
    static Result<MonthlyExpenseRows> readBeside(ExpenseRepository& expenses, int year, int month, const MonthlyExpenseRows& neighbour);
    // The same rows when `earlier`, read before for the same month, still
    // holds the month before's (no write has reached its days since, which
    // the caller knows): only the month is read, as a save in it reads so.
    static Result<MonthlyExpenseRows> readKeepingMonthBefore(ExpenseRepository& expenses, const MonthlyExpenseRows& earlier);
    // The window of the month before's rows in the two months' read: from
    // its first local midnight up to the month's, in ms since the epoch.
    qint64 monthBeforeFromMs() const;
    qint64 monthBeforeToMs() const;

    // The budget-excluded rows left out, each amount cut to a whole number,
    // per category: what previousCalendarMonthAmountsProvider gives for the
    // month.
    QMap<QString, qint64> previousWholeAmounts() const;

    // The month's rows of whole days from `start`'s to `end`'s as
    // getPaymentSpending reads them, in its order; none when those days are
    // not all of this month's.
    std::optional<QList<PaymentSpendingEntry>> paymentSpending(const QDateTime& start, const QDateTime& end) const;

    // The month's (or the month before's) budget-counted sums per category
    // as getCategorySumsByBuckets gives them for a bucket of exactly that
    // month: in the order of the ids' bytes, each adding its rows oldest
    // first as SQLite's SUM does, rounded half away from zero. None when the
    // rows might count otherwise (plainRows) or a sum could pass the whole
    // numbers a double holds exactly, where SQLite's integer sum would differ.
    std::optional<HeldBucketSums> countedCategorySums(bool previousMonth) const;
};

}  // namespace quillet
