#pragma once

#include "features/stats/domain/stats_chart_data.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace quillet {

// Sums amounts by category name per bucket and overall (ids that share a
// name fall together) as they come, then makes the chart: the names ranked
// by overall total (equal totals keep the order of their first amount) and
// coloured by rank. Every bucket gets a bar, an empty one with total 0;
// amounts of an index outside the buckets are ignored. A builder that adds
// as it reads keeps no row per amount.
class StatsChartSums {
public:
    explicit StatsChartSums(qsizetype bucketCount) : _perBucket(std::size_t(std::max<qsizetype>(bucketCount, 0))) {}

    void add(int bucketIndex, const QString& categoryName, qint64 amount);
    StatsChartData assemble(StatsChartAxis axis, const QList<StatsChartBucket>& buckets) const;

private:
    // Sums by name that remember the order in which the names first came.
    class NameSums {
    public:
        void add(const QString& name, qint64 amount);
        // Largest first; stable, so equal sums keep their first-come order.
        std::vector<std::pair<QString, qint64>> ranked() const;

    private:
        QHash<QString, int> _index;
        std::vector<std::pair<QString, qint64>> _sums;
    };

    std::vector<NameSums> _perBucket;
    NameSums _overall;
};

// The same over rows already named and placed.
StatsChartData assembleStatsChartData(StatsChartAxis axis, const QList<StatsChartBucket>& buckets,
                                      const QList<StatsChartNamedRow>& rows);

}  // namespace quillet
