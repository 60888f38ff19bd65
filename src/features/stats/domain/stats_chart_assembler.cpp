#include "features/stats/domain/stats_chart_assembler.h"

#include "features/stats/domain/stats_chart_palette.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

// Sums by name that remember the order in which the names first came.
class ChartNameSums {
public:
    void add(const QString& name, qint64 amount) {
        // Rows name their category with shared strings: one already met is
        // found by its text's address before any hashing.
        for (auto& [known, sum] : _sums) {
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
        _index.insert(name, int(_sums.size()));
        _sums.emplace_back(name, amount);
    }
    // Largest first; stable, so equal sums keep their first-come order.
    std::vector<std::pair<QString, qint64>> ranked() const {
        std::vector<std::pair<QString, qint64>> ranked = _sums;
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        return ranked;
    }

private:
    QHash<QString, int> _index;
    std::vector<std::pair<QString, qint64>> _sums;
};

}  // namespace

StatsChartData assembleStatsChartData(StatsChartAxis axis, const QList<StatsChartBucket>& buckets,
                                      const QList<StatsChartNamedRow>& rows) {
    std::vector<ChartNameSums> perBucket(static_cast<std::size_t>(buckets.size()));
    ChartNameSums overall;
    for (const StatsChartNamedRow& row : rows) {
        if (row.bucketIndex < 0 || row.bucketIndex >= buckets.size()) continue;
        perBucket[static_cast<std::size_t>(row.bucketIndex)].add(row.categoryName, row.amount);
        overall.add(row.categoryName, row.amount);
    }

    StatsChartData data = StatsChartData::empty(axis);
    QHash<QString, QRgb> colors;
    int rank = 0;
    for (const auto& [name, sum] : overall.ranked()) {
        const QRgb color = statsChartRankColor(rank++);
        colors.insert(name, color);
        data.legend.append({name, color});
    }
    data.bars.reserve(buckets.size());
    for (int index = 0; index < buckets.size(); ++index) {
        StatsChartBar bar{buckets[index], 0, {}};
        for (const auto& [name, amount] : perBucket[static_cast<std::size_t>(index)].ranked()) {
            bar.total += amount;
            bar.slices.append({name, amount, colors.value(name, kStatsChartFallbackGrey)});
        }
        data.grandTotal += bar.total;
        data.bars.append(std::move(bar));
    }
    return data;
}

}  // namespace quillet
