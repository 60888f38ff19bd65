#pragma once

#include "features/stats/domain/stats_chart_data.h"

#include <QList>

namespace quillet {

// Sums the rows by category name per bucket and overall (ids that share a
// name fall together), ranks the names by overall total (equal totals keep
// the order of their first row) and colours them by rank. Every bucket gets
// a bar, an empty one with total 0; rows of an index outside the buckets
// are ignored.
StatsChartData assembleStatsChartData(StatsChartAxis axis, const QList<StatsChartBucket>& buckets,
                                      const QList<StatsChartNamedRow>& rows);

}  // namespace quillet
