/*
 * Supplies today's date to the no-spend check and scans a month's days for a budget; an empty
 * month has none.
 */
#include "features/dashboard/domain/calendar_month_data.h"

#include "platform/clock/clock.h"

#include <algorithm>

namespace quillet {

bool CalendarDayData::isNoSpendDay() const { return isNoSpendDay(Clock::current().today()); }

bool CalendarMonthData::hasAnyBudget() const {
    return std::any_of(days.cbegin(), days.cend(), [](const CalendarDayData& day) { return day.hasBudget; });
}

}  // namespace quillet
