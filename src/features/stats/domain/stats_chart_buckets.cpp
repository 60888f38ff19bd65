#include "features/stats/domain/stats_chart_buckets.h"

#include "core/time/calendar.h"
#include "features/stats/domain/stats_period_service.h"
#include "features/stats/domain/zone_kept_values.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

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

// The first `count` months of a year with their bounds in epoch milliseconds,
// kept per year, count and time zone: every reload of a month chart asks for
// the same months, and each bound is a local-time conversion. A month ends
// 1 ms before the next one starts, as calendar::endOfDay of its last day.
const StatsChartBucketBounds& cachedMonthBounds(int year, int count) {
    thread_local ZoneKeptValues<std::pair<int, int>, StatsChartBucketBounds> kept(8);
    return kept.of({year, count}, [&] {
        StatsChartBucketBounds bounds;
        QDateTime start = calendar::startOfDay(QDate(year, 1, 1));
        qint64 startMs = start.toMSecsSinceEpoch();
        for (int month = 1; month <= count; ++month) {
            const QDateTime next = calendar::startOfDay(QDate(year, month, 1).addMonths(1));
            const qint64 nextMs = next.toMSecsSinceEpoch();
            bounds.buckets.append({start, next.addMSecs(-1)});
            bounds.spans.emplace_back(startMs, nextMs - 1);
            start = next;
            startMs = nextMs;
        }
        return bounds;
    });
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
        case StatsChartAxis::month: {
            const int year = anchor.toLocalTime().date().year();
            return cachedMonthBounds(year, chartMonthCount(year, now)).buckets;
        }
        case StatsChartAxis::year: break;
    }
    return chartYearBuckets(firstDataDate, lastDataDate.value_or(now), now);
}

StatsChartBucketBounds buildStatsChartBucketBounds(const QDateTime& anchor, StatsChartAxis axis, const QDateTime& now,
                                                   const std::optional<QDateTime>& firstDataDate,
                                                   const std::optional<QDateTime>& lastDataDate) {
    if (axis == StatsChartAxis::month) {
        const int year = anchor.toLocalTime().date().year();
        return cachedMonthBounds(year, chartMonthCount(year, now));
    }
    StatsChartBucketBounds bounds{buildStatsChartBuckets(anchor, axis, now, firstDataDate, lastDataDate), {}};
    bounds.spans.reserve(std::size_t(bounds.buckets.size()));
    for (const StatsChartBucket& bucket : bounds.buckets)
        bounds.spans.emplace_back(bucket.start.toMSecsSinceEpoch(), bucket.end.toMSecsSinceEpoch());
    return bounds;
}

std::optional<StatsChartBucket> statsChartBucketSpan(const QDateTime& anchor, StatsChartAxis axis, const QDateTime& now) {
    if (axis == StatsChartAxis::month) {
        const int year = anchor.toLocalTime().date().year();
        const QList<StatsChartBucket>& months = cachedMonthBounds(year, chartMonthCount(year, now)).buckets;
        return StatsChartBucket{months.first().start, months.last().end};
    }
    const QList<StatsChartBucket> buckets = buildStatsChartBuckets(anchor, axis, now);
    if (buckets.isEmpty()) return std::nullopt;
    return StatsChartBucket{buckets.first().start, buckets.last().end};
}

}  // namespace quillet
