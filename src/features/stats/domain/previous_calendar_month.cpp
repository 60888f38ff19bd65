/*
 * Steps back by passing month - 1 to the calendar's normalization, so January goes in as month 0.
 */
#include "features/stats/domain/previous_calendar_month.h"

#include "core/time/calendar.h"

namespace quillet {

StatsDateRange previousCalendarMonth(int year, int month) {
    const QDate first = calendar::normalizedDate(year, month - 1, 1);
    return {calendar::startOfDay(first), calendar::endOfDay(calendar::lastDayOfMonth(first))};
}

}  // namespace quillet
