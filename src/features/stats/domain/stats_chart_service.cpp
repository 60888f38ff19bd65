/*
 * Builds the chart for an anchor and axis by combining category sums the caller already holds with
 * sums read from the source. The buckets are fixed first, then matched against the held sums, and
 * the unmatched ones are read together. Both sets are merged under the chart's own bucket indexes,
 * given category names and passed to the assembler.
 */
#include "features/stats/domain/stats_chart_service.h"

#include "features/stats/domain/ledger_stats_source.h"
#include "features/stats/domain/stats_chart_assembler.h"
#include "features/stats/domain/stats_chart_buckets.h"

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <vector>

namespace quillet {

StatsChartService::StatsChartService(std::shared_ptr<LedgerStatsSource> source) : _source(std::move(source)) {}

namespace {

// Each bucket's held sums, where they match its bounds exactly. Only buckets
// in order without overlap count each expense in its own span alone, as a
// read of the others leaves it.
std::vector<const HeldBucketSums*> heldPerBucket(const QList<StatsChartBucket>& buckets, const QList<HeldBucketSums>& held) {
    std::vector<const HeldBucketSums*> found(size_t(buckets.size()), nullptr);
    if (held.isEmpty()) return found;
    // Bucket ends are inclusive, so a start equal to the previous end is already an overlap. One
    // overlap anywhere gives up all held sums, and every bucket is read.
    for (qsizetype i = 1; i < buckets.size(); ++i)
        if (buckets[i].start <= buckets[i - 1].end) return found;
    for (qsizetype i = 0; i < buckets.size(); ++i) {
        const qint64 first = buckets[i].start.toMSecsSinceEpoch();
        const qint64 last = buckets[i].end.toMSecsSinceEpoch();
        // If two held entries have the same bounds, the later one wins. The pointers refer into
        // the caller's list, which must outlive them.
        for (const HeldBucketSums& sums : held)
            if (sums.firstMs == first && sums.lastMs == last) found[size_t(i)] = &sums;
    }
    return found;
}

}  // namespace

// Arguments are taken by value because the task can suspend: the pointers to held sums stay valid
// across the read. _source is used again after it, so the service must live until the task ends.
QCoro::Task<Result<StatsChartData>> StatsChartService::getChartData(QDateTime anchor, StatsChartAxis axis,
                                                                   std::optional<QDateTime> firstDataDate,
                                                                   std::optional<QDateTime> lastDataDate, QDateTime now,
                                                                   QList<HeldBucketSums> held) {
    const QList<StatsChartBucket> buckets = buildStatsChartBuckets(anchor, axis, now, firstDataDate, lastDataDate);
    if (buckets.isEmpty()) co_return Success<StatsChartData>{StatsChartData::empty(axis)};
    const std::vector<const HeldBucketSums*> heldSums = heldPerBucket(buckets, held);
    QList<ExpenseDateBucket> ranges;
    // The chart's bucket of each read one.
    std::vector<int> readBuckets;
    ranges.reserve(buckets.size());
    for (qsizetype i = 0; i < buckets.size(); ++i) {
        if (heldSums[size_t(i)]) continue;
        ranges.append({buckets[i].start, buckets[i].end});
        // With four buckets and bucket 1 held, this becomes 0, 2, 3, so the source's index 1 means
        // chart bucket 2.
        readBuckets.push_back(int(i));
    }
    QList<CategoryBucketSum> sums;
    if (!ranges.isEmpty()) {
        Result<QList<CategoryBucketSum>> read = co_await _source->getCategorySumsByBuckets(ranges);
        if (read.isFailure()) co_return Failure(read.message());
        sums = std::move(read).value();
    }
    if (ranges.size() < buckets.size()) {
        // Translate the read sums before the held ones are appended, as those receive chart
        // indexes directly and would be mapped a second time.
        for (CategoryBucketSum& sum : sums) sum.bucketIndex = readBuckets[size_t(sum.bucketIndex)];
        for (qsizetype i = 0; i < buckets.size(); ++i) {
            if (!heldSums[size_t(i)]) continue;
            // Each sum is copied because the held lists are reached through const pointers and
            // their own indexes must be replaced.
            for (CategoryBucketSum sum : heldSums[size_t(i)]->sums) {
                sum.bucketIndex = int(i);
                sums.append(std::move(sum));
            }
        }
        // In bucket order, as one read of every bucket gives them; within a bucket, as they came.
        std::stable_sort(sums.begin(), sums.end(),
                         [](const CategoryBucketSum& a, const CategoryBucketSum& b) { return a.bucketIndex < b.bucketIndex; });
    }
    // Row order carries through to the chart: names with equal totals rank by first appearance,
    // which decides their colours.
    QList<StatsChartNamedRow> rows;
    rows.reserve(sums.size());
    for (const CategoryBucketSum& sum : sums) {
        rows.append({sum.amount, sum.bucketIndex, _source->categoryName(sum.categoryId)});
    }
    co_return Success<StatsChartData>{assembleStatsChartData(axis, buckets, rows)};
}

}  // namespace quillet
