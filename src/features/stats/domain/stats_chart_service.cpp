#include "features/stats/domain/stats_chart_service.h"

#include "features/stats/domain/ledger_stats_source.h"
#include "features/stats/domain/stats_chart_assembler.h"
#include "features/stats/domain/stats_chart_buckets.h"

#include <qcoro/qcorotask.h>

namespace quillet {

StatsChartService::StatsChartService(std::shared_ptr<LedgerStatsSource> source) : _source(std::move(source)) {}

QCoro::Task<Result<StatsChartData>> StatsChartService::getChartData(QDateTime anchor, StatsChartAxis axis,
                                                                   std::optional<QDateTime> firstDataDate,
                                                                   std::optional<QDateTime> lastDataDate, QDateTime now) {
    const QList<StatsChartBucket> buckets = buildStatsChartBuckets(anchor, axis, now, firstDataDate, lastDataDate);
    if (buckets.isEmpty()) co_return Success<StatsChartData>{StatsChartData::empty(axis)};
    QList<ExpenseDateBucket> ranges;
    ranges.reserve(buckets.size());
    for (const StatsChartBucket& bucket : buckets) ranges.append({bucket.start, bucket.end});
    const Result<QList<CategoryBucketSum>> sums = co_await _source->getCategorySumsByBuckets(ranges);
    if (sums.isFailure()) co_return Failure(sums.message());
    QList<StatsChartNamedRow> rows;
    rows.reserve(sums.value().size());
    for (const CategoryBucketSum& sum : sums.value()) {
        rows.append({sum.amount, sum.bucketIndex, _source->categoryName(sum.categoryId)});
    }
    co_return Success<StatsChartData>{assembleStatsChartData(axis, buckets, rows)};
}

}  // namespace quillet
