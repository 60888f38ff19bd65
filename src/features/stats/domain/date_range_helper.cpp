/*
 * Turns a period filter into a start and end in local time, counts a range's days and formats it
 * for display. Month ends and weeks that cross a month are written as out-of-range days and
 * months, which calendar::localDateTime has to normalize. The static methods go by local dates and
 * ignore the time of day.
 */
#include "features/stats/domain/date_range_helper.h"

#include "core/time/calendar.h"
#include "platform/clock/clock.h"

namespace quillet {

namespace {

QDateTime lastSecondOf(int year, int month, int day) { return calendar::localDateTime(year, month, day, 23, 59, 59, 0); }

}  // namespace

Result<StatsDateRange> DateRangeHelper::getRange(stats::PeriodFilter filter,
                                                 const std::optional<StatsDateRange>& customRange) const {
    const QDate today = Clock::current().now().toLocalTime().date();
    const int year = today.year();
    const int month = today.month();
    switch (filter) {
        case stats::PeriodFilter::thisWeek: {
            // On Wednesday the 1st this is 1 - 3 + 1 = -1, two days before the 1st, so the week
            // starts in the previous month.
            const int monday = today.day() - today.dayOfWeek() + 1;
            return Success<StatsDateRange>{{calendar::localDateTime(year, month, monday), lastSecondOf(year, month, monday + 6)}};
        }
        case stats::PeriodFilter::thisMonth:
            // Day 0 of the next month stands for the last day of this one.
            return Success<StatsDateRange>{{calendar::localDateTime(year, month, 1), lastSecondOf(year, month + 1, 0)}};
        case stats::PeriodFilter::lastMonth:
            return Success<StatsDateRange>{{calendar::localDateTime(year, month - 1, 1), lastSecondOf(year, month, 0)}};
        case stats::PeriodFilter::custom: break;
    }
    // Only custom gets here; the other filters have returned and ignore customRange.
    if (customRange) return Success<StatsDateRange>{*customRange};
    return Failure(QStringLiteral("customRange is required for PeriodFilter.custom"));
}

int DateRangeHelper::getDaysInRange(const StatsDateRange& range) {
    // 1 and 31 March are 30 days apart, which makes 31 days.
    return int(calendar::daysBetween(range.start.toLocalTime().date(), range.end.toLocalTime().date())) + 1;
}

QString DateRangeHelper::formatRange(const StatsDateRange& range) {
    const QDate start = range.start.toLocalTime().date();
    const QDate end = range.end.toLocalTime().date();
    if (start.year() == end.year() && start.month() == end.month())
        return QStringLiteral("%1월 %2일 ~ %3일").arg(start.month()).arg(start.day()).arg(end.day());
    if (start.year() == end.year())
        return QStringLiteral("%1월 %2일 ~ %3월 %4일").arg(start.month()).arg(start.day()).arg(end.month()).arg(end.day());
    return QStringLiteral("%1년 %2월 %3일 ~ %4년 %5월 %6일")
        .arg(start.year())
        .arg(start.month())
        .arg(start.day())
        .arg(end.year())
        .arg(end.month())
        .arg(end.day());
}

}  // namespace quillet
