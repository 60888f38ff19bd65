#pragma once

#include "features/stats/domain/stats_date_range.h"

namespace quillet {

// The calendar month before (year, month), from its first day's midnight to
// 23:59:59.999 of its last day; month 1 gives December of the year before.
StatsDateRange previousCalendarMonth(int year, int month);

}  // namespace quillet
