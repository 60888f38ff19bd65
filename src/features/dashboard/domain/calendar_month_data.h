#pragma once

#include <QDate>
#include <QMap>

namespace quillet {

// One day of a ledger's budget calendar.
struct CalendarDayData {
    QDate date;
    qint64 totalSpent = 0;     // every expense of the day, summed in whole units
    qint64 includedSpent = 0;  // what counted for the budget under the day's category filter
    qint64 dailyBudget = 0;    // the day's limit, never negative; 0 for future days and days outside every cycle
    bool hasExpense = false;
    bool hasIncludedExpense = false;  // spending not excluded from the budget, whatever its category
    bool isToday = false;
    bool hasBudget = false;  // the day's cycle has a budget above 0

    // A day before today without budget-counted spending; today and future
    // days never are.
    bool isNoSpendDay(const QDate& today) const { return !hasIncludedExpense && !isToday && date < today; }
    // The same against the product clock's today.
    bool isNoSpendDay() const;
    // Over the limit: strictly more counted spending than the limit, on a
    // day whose cycle has a budget. Equal spending stays within it.
    bool isOverBudget() const { return hasBudget && hasIncludedExpense && includedSpent > dailyBudget; }

    bool operator==(const CalendarDayData&) const = default;
};

// One month of the budget calendar: the days that have data, keyed by date.
struct CalendarMonthData {
    QDate month;  // its first day
    QMap<QDate, CalendarDayData> days;

    const CalendarDayData* day(const QDate& date) const {
        const auto it = days.constFind(date);
        return it == days.constEnd() ? nullptr : &it.value();
    }
    bool hasAnyBudget() const;

    bool operator==(const CalendarMonthData&) const = default;
};

}  // namespace quillet
