#pragma once

#include "features/stats/domain/stats_chart_axis.h"
#include "features/stats/domain/stats_chart_data.h"

#include <QDateTime>
#include <QList>

#include <optional>
#include <utility>
#include <vector>

namespace quillet {

// The buckets of a chart around the anchor, none starting after today:
// - week: Monday-to-Sunday weeks of the anchor's year, from the year's first
//   Monday (or from the anchor's own week when it began in December);
// - month: the months of the anchor's year, up to the current month in the
//   current year;
// - year: from the first to the last data year (now's year without a last
//   date), at most the 20 years up to the current one.
// Every bucket ends at 23:59:59.999 of its last day.
QList<StatsChartBucket> buildStatsChartBuckets(const QDateTime& anchor, StatsChartAxis axis, const QDateTime& now,
                                               const std::optional<QDateTime>& firstDataDate = std::nullopt,
                                               const std::optional<QDateTime>& lastDataDate = std::nullopt);
// The same buckets with their bounds in epoch milliseconds, both ends
// included, so that a stored instant compares with no conversion.
struct StatsChartBucketBounds {
    QList<StatsChartBucket> buckets;
    std::vector<std::pair<qint64, qint64>> spans;
};
StatsChartBucketBounds buildStatsChartBucketBounds(const QDateTime& anchor, StatsChartAxis axis, const QDateTime& now,
                                                   const std::optional<QDateTime>& firstDataDate = std::nullopt,
                                                   const std::optional<QDateTime>& lastDataDate = std::nullopt);
// From the first bucket's start to the last one's end of buildStatsChartBuckets
// without the data dates, none without a bucket.
std::optional<StatsChartBucket> statsChartBucketSpan(const QDateTime& anchor, StatsChartAxis axis, const QDateTime& now);

}  // namespace quillet
