#pragma once

#include "features/dashboard/domain/calendar_month_data.h"

#include <QDate>
#include <QList>
#include <QMap>

#include <optional>

namespace quillet {

// What one day cell of the calendar tab shows, decided once per data change
// so that painting reads nothing.
struct CalendarCell {
    enum class Mark { none, star, amount };  // under the day number
    enum class Dot { none, withinBudget, overBudget };

    int dayNumber = 0;
    QDate date;
    bool isSelected = false;
    bool isToday = false;
    bool isFuture = false;
    Mark mark = Mark::none;
    qint64 amount = 0;  // totalSpent, for Mark::amount
    bool amountOverBudget = false;
    Dot dot = Dot::none;
    qint64 income = 0;  // "+" and the sum when above 0, future days included

    bool operator==(const CalendarCell&) const = default;
};

// Sunday first: the month's first weekday modulo 7 (Monday 1 ... Sunday 0).
int calendarLeadingBlanks(const QDate& month);

// The cells of the month, one per day, after the leading blanks. `data` is
// used only when it is of the same month; incomes are whole sums by day.
QList<CalendarCell> calendarCellsOf(const QDate& month, const CalendarMonthData* data, const QMap<QDate, qint64>& incomes,
                                    const std::optional<QDate>& selectedDay, const QDate& today);

// Whether the legend shows its budget entries: data of the displayed month
// in which some day has a budget.
bool calendarLegendShowsBudget(const QDate& displayedMonth, const CalendarMonthData* data);

}  // namespace quillet
