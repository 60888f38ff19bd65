#include "features/stats/domain/stats_chart_buckets.h"

#include "core/time/calendar.h"
#include "features/stats/domain/stats_period_service.h"

#include <algorithm>

namespace quillet {

namespace {

// A chart shows at most this many years, ending with the current one.
constexpr int kMaxChartYears = 20;

StatsChartBucket chartBucketOfDays(const QDate& first, const QDate& last) {
    return {calendar::startOfDay(first), calendar::endOfDay(last)};
}

// Weeks step by calendar days, not by 7 × 24 hours: across a daylight-saving
// change an elapsed-time step would start every later week at 01:00 or
// 23:00, and an expense stamped at midnight (every date-only import) would
// fall between two weeks.
QList<StatsChartBucket> chartWeekBuckets(const QDateTime& anchor, const QDateTime& now) {
    const QDate anchorMonday = StatsPeriodService::weekAnchor(anchor).date();
    const int year = anchor.toLocalTime().date().year();
    QDate firstMonday = StatsPeriodService::weekAnchor(calendar::startOfDay(QDate(year, 1, 1))).date();
    if (firstMonday.year() < year) firstMonday = firstMonday.addDays(7);
    const QDate today = now.toLocalTime().date();
    QList<StatsChartBucket> buckets;
    for (QDate monday = std::min(anchorMonday, firstMonday); monday.year() <= year && monday <= today;
         monday = monday.addDays(7)) {
        buckets.append(chartBucketOfDays(monday, monday.addDays(6)));
    }
    return buckets;
}

// The months of the year that have a bucket: up to the current one in the current year.
int chartMonthCount(int year, const QDateTime& now) {
    const QDate today = now.toLocalTime().date();
    return year == today.year() ? today.month() : 12;
}

QList<StatsChartBucket> chartMonthBuckets(int year, const QDateTime& now) {
    const int count = chartMonthCount(year, now);
    QList<StatsChartBucket> buckets;
    for (int month = 1; month <= count; ++month) {
        const QDate first(year, month, 1);
        buckets.append(chartBucketOfDays(first, calendar::lastDayOfMonth(first)));
    }
    return buckets;
}

QList<StatsChartBucket> chartYearBuckets(const std::optional<QDateTime>& firstDataDate, const QDateTime& lastDataDate,
                                    const QDateTime& now) {
    const int nowYear = now.toLocalTime().date().year();
    const int endYear = std::min(lastDataDate.toLocalTime().date().year(), nowYear);
    const int firstYear = firstDataDate ? firstDataDate->toLocalTime().date().year() : endYear;
    const int startYear = std::max(firstYear, nowYear - (kMaxChartYears - 1));
    QList<StatsChartBucket> buckets;
    for (int year = startYear; year <= endYear; ++year) {
        buckets.append(chartBucketOfDays(QDate(year, 1, 1), QDate(year, 12, 31)));
    }
    return buckets;
}

}  // namespace

QList<StatsChartBucket> buildStatsChartBuckets(const QDateTime& anchor, StatsChartAxis axis, const QDateTime& now,
                                               const std::optional<QDateTime>& firstDataDate,
                                               const std::optional<QDateTime>& lastDataDate) {
    switch (axis) {
        case StatsChartAxis::week: return chartWeekBuckets(anchor, now);
        case StatsChartAxis::month: return chartMonthBuckets(anchor.toLocalTime().date().year(), now);
        case StatsChartAxis::year: break;
    }
    return chartYearBuckets(firstDataDate, lastDataDate.value_or(now), now);
}

std::optional<StatsChartBucket> statsChartBucketSpan(const QDateTime& anchor, StatsChartAxis axis, const QDateTime& now) {
    if (axis == StatsChartAxis::month) {
        const int year = anchor.toLocalTime().date().year();
        return chartBucketOfDays(QDate(year, 1, 1), calendar::lastDayOfMonth(QDate(year, chartMonthCount(year, now), 1)));
    }
    const QList<StatsChartBucket> buckets = buildStatsChartBuckets(anchor, axis, now);
    if (buckets.isEmpty()) return std::nullopt;
    return StatsChartBucket{buckets.first().start, buckets.last().end};
}

}  // namespace quillet
