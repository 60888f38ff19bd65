/*
 * Turns amounts tagged with a bucket and a category name into a stacked bar chart. Each accepted
 * amount goes into its bucket's sums and into the overall sums. Assembly ranks the overall sums
 * first, because that ranking fixes the colours which the slices of each bar then look up by name.
 */
#include "features/stats/domain/stats_chart_assembler.h"

#include "features/stats/domain/stats_chart_palette.h"

#include <algorithm>

namespace quillet {

void StatsChartSums::NameSums::add(const QString& name, qint64 amount) {
    // Rows name their category with shared strings: one already met is
    // found by its text's address before any hashing.
    for (auto& [known, sum] : _sums) {
        // A miss here proves nothing, since equal text may sit in another buffer; the hash lookup
        // below settles it.
        if (known.constData() == name.constData() && known.size() == name.size()) {
            sum += amount;
            return;
        }
    }
    const auto found = _index.constFind(name);
    if (found != _index.constEnd()) {
        _sums[*found].second += amount;
        return;
    }
    // The index stores the name's position in _sums, so the size has to be taken before the pair
    // is appended.
    _index.insert(name, int(_sums.size()));
    _sums.emplace_back(name, amount);
}

std::vector<std::pair<QString, qint64>> StatsChartSums::NameSums::ranked() const {
    std::vector<std::pair<QString, qint64>> ranked = _sums;
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return ranked;
}

void StatsChartSums::add(int bucketIndex, const QString& categoryName, qint64 amount) {
    // Returning before either sum changes keeps the overall ranking equal to what the bars hold.
    if (bucketIndex < 0 || std::size_t(bucketIndex) >= _perBucket.size()) return;
    _perBucket[std::size_t(bucketIndex)].add(categoryName, amount);
    _overall.add(categoryName, amount);
}

StatsChartData StatsChartSums::assemble(StatsChartAxis axis, const QList<StatsChartBucket>& buckets) const {
    StatsChartData data = StatsChartData::empty(axis);
    QHash<QString, QRgb> colors;
    int rank = 0;
    // Overall sums of 500 for A and 700 for B give B rank 0 and A rank 1; A keeps that colour even
    // in a bar where it is the largest slice.
    for (const auto& [name, sum] : _overall.ranked()) {
        const QRgb color = statsChartRankColor(rank++);
        colors.insert(name, color);
        data.legend.append({name, color});
    }
    data.bars.reserve(buckets.size());
    for (int index = 0; index < buckets.size(); ++index) {
        StatsChartBar bar{buckets[index], 0, {}};
        // The bucket list may be longer than the count given at construction; the extra buckets
        // get bars with total 0.
        if (std::size_t(index) < _perBucket.size()) {
            for (const auto& [name, amount] : _perBucket[std::size_t(index)].ranked()) {
                bar.total += amount;
                bar.slices.append({name, amount, colors.value(name, kStatsChartFallbackGrey)});
            }
        }
        data.grandTotal += bar.total;
        data.bars.append(std::move(bar));
    }
    return data;
}

StatsChartData assembleStatsChartData(StatsChartAxis axis, const QList<StatsChartBucket>& buckets,
                                      const QList<StatsChartNamedRow>& rows) {
    StatsChartSums sums(buckets.size());
    for (const StatsChartNamedRow& row : rows) sums.add(row.bucketIndex, row.categoryName, row.amount);
    return sums.assemble(axis, buckets);
}

}  // namespace quillet
