/*
 * Counts a period's days by local date, both ends included: March 1 to March 10 is 10.
 */
#include "features/stats/domain/stats_period_range.h"

#include "core/time/calendar.h"

#include <algorithm>

namespace quillet {

int StatsPeriodRange::elapsedDays() const {
    const qint64 days = calendar::daysBetween(_start.toLocalTime().date(), _effectiveEnd.toLocalTime().date()) + 1;
    return int(std::max<qint64>(1, days));
}

}  // namespace quillet
