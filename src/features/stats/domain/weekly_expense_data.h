#pragma once

#include "base/result.h"
#include "features/expense/domain/expense_aggregates.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// One day of a week of the month: its budget-counted spending, whole units.
struct DailyExpense {
    QDateTime date;  // local midnight
    qint64 amount = 0;
    QString weekdayLabel;
    bool operator==(const DailyExpense&) const = default;
};

// One Monday-to-Sunday week of a calendar month, cut to the month's days.
struct WeeklyExpenseData {
    int weekNumber = 1;
    QList<DailyExpense> days;  // never empty, Monday first
    qint64 total = 0;
    // None for a first week that is not whole: nothing fair to compare with.
    std::optional<qint64> previousWeekTotal;

    qint64 change() const { return previousWeekTotal ? total - *previousWeekTotal : 0; }
    bool isIncrease() const { return change() > 0; }
    bool isDecrease() const { return change() < 0; }
    bool operator==(const WeeklyExpenseData&) const = default;
};

// Reads the expenses of the whole days from the first date through the last.
using WeeklyExpenseFetch = std::function<QCoro::Task<Result<QList<DaySpendingEntry>>>(QDateTime first, QDateTime last)>;

// The first and last day the weeks of a month read: the Monday a week before
// the month's first week, and the month's last day.
std::pair<QDate, QDate> weeklyExpenseReadSpan(const QDate& month);

// The weeks of the month of `month` from the rows of weeklyExpenseReadSpan.
// Each day's running sum is cut to whole units after every expense.
QList<WeeklyExpenseData> weeklyExpenseDataOf(const QDate& month, const QList<DaySpendingEntry>& rows, const QLocale& locale);

// Reads the span and builds the weeks; a failed read gives no weeks.
QCoro::Task<QList<WeeklyExpenseData>> buildWeeklyExpenseData(QDateTime month, WeeklyExpenseFetch fetch, QLocale locale);

}  // namespace quillet
