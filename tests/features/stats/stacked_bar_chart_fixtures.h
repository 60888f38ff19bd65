#pragma once

#include "features/stats/domain/stats_chart_data.h"
#include "features/stats/domain/stats_chart_palette.h"
#include "core/time/calendar.h"

#include <QDate>
#include <QStringList>

#include <vector>

namespace quillet::test {

// The month buckets of a year, January to December.
inline QList<StatsChartBucket> stackedMonthBuckets(int year, int months = 12) {
    QList<StatsChartBucket> buckets;
    for (int month = 1; month <= months; ++month) {
        const QDate first(year, month, 1);
        buckets.append({first.startOfDay(), calendar::endOfDay(calendar::lastDayOfMonth(first))});
    }
    return buckets;
}

// A chart of those buckets: bar i holds `amounts[i]` split over the names, in
// the order given (largest first); the legend lists the names in that order.
inline StatsChartData stackedChartOf(StatsChartAxis axis, const QList<StatsChartBucket>& buckets,
                                     const std::vector<std::vector<qint64>>& amountsByBar, const QStringList& names) {
    StatsChartData data{axis, {}, {}, 0};
    for (int i = 0; i < names.size(); ++i) data.legend.append({names[i], statsChartRankColor(i)});
    for (int i = 0; i < buckets.size(); ++i) {
        StatsChartBar bar{buckets[i], 0, {}};
        const std::vector<qint64> amounts = i < int(amountsByBar.size()) ? amountsByBar[size_t(i)] : std::vector<qint64>{};
        for (size_t n = 0; n < amounts.size() && int(n) < names.size(); ++n) {
            if (amounts[n] == 0) continue;
            bar.slices.append({names[int(n)], amounts[n], statsChartRankColor(int(n))});
            bar.total += amounts[n];
        }
        data.grandTotal += bar.total;
        data.bars.append(bar);
    }
    return data;
}

}  // namespace quillet::test
