/*
 * Turns a month's budget data, income sums, selected day and today's date into plain cell values,
 * with no state kept between calls, so equal inputs give equal cells.
 */
#include "features/calendar/presentation/calendar_grid_cells.h"

#include "core/time/calendar.h"

namespace quillet {

// A month starting on Wednesday gets 3 blanks; one starting on Sunday gets 7 % 7 = 0, not a full
// empty week.
int calendarLeadingBlanks(const QDate& month) { return calendar::firstDayOfMonth(month).dayOfWeek() % 7; }

QList<CalendarCell> calendarCellsOf(const QDate& month, const CalendarMonthData* data, const QMap<QDate, qint64>& incomes,
                                    const std::optional<QDate>& selectedDay, const QDate& today) {
    const QDate first = calendar::firstDayOfMonth(month);
    // Data of another month yields no marks or dots, but the cells are still built with dates,
    // selection and incomes.
    const bool sameMonth = data && data->month == first;
    QList<CalendarCell> cells;
    cells.reserve(first.daysInMonth());
    for (int dayNumber = 1; dayNumber <= first.daysInMonth(); ++dayNumber) {
        CalendarCell cell;
        cell.dayNumber = dayNumber;
        cell.date = QDate(first.year(), first.month(), dayNumber);
        cell.isSelected = selectedDay && *selectedDay == cell.date;
        cell.isToday = cell.date == today;
        cell.isFuture = cell.date > today;
        cell.income = incomes.value(cell.date, 0);
        const CalendarDayData* day = sameMonth ? data->day(cell.date) : nullptr;
        // Future days keep their income, set above, but get neither mark nor dot.
        if (day && !cell.isFuture) {
            const bool noSpend = day->isNoSpendDay(today);
            if (noSpend) {
                // The star is tested first, so a no-spend day shows no amount even if hasExpense
                // is set.
                cell.mark = CalendarCell::Mark::star;
            } else if (day->hasExpense) {
                cell.mark = CalendarCell::Mark::amount;
                cell.amount = day->totalSpent;
                cell.amountOverBudget = day->isOverBudget();
            }
            // Spending on a day without a budget shows its amount alone, with no dot.
            if (!noSpend && day->hasExpense && day->hasBudget)
                cell.dot = day->isOverBudget() ? CalendarCell::Dot::overBudget : CalendarCell::Dot::withinBudget;
        }
        cells.append(cell);
    }
    return cells;
}

bool calendarLegendShowsBudget(const QDate& displayedMonth, const CalendarMonthData* data) {
    return data && data->month == calendar::firstDayOfMonth(displayedMonth) && data->hasAnyBudget();
}

}  // namespace quillet
