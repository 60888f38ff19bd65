/*
 * Builds calendar months as budget cycles, each from local midnight of day 1 to the end of the
 * month's last day.
 */
#include "features/stats/domain/calendar_month_cycle.h"

#include "core/time/calendar.h"

namespace quillet {

BudgetCycle calendarMonthCycle(int year, int month) {
    const QDate first(year, month, 1);
    return BudgetCycle{first.startOfDay(), calendar::endOfDay(calendar::lastDayOfMonth(first)), 1, false};
}

BudgetCycle previousCalendarMonthCycle(int year, int month) {
    // January arrives as month 0, which QDate itself would treat as invalid.
    const QDate previous = calendar::normalizedDate(year, month - 1, 1);
    return calendarMonthCycle(previous.year(), previous.month());
}

}  // namespace quillet
