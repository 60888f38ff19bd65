/*
 * Sums incomes per chart bucket and category name, one run at a time, so that a later chart can
 * reuse the runs that did not change. sum() fixes the buckets and names first and then takes each
 * run's sums from the earlier result or works them out with sumRun(). chart() adds the runs' sums
 * together and assembles the chart data. The result is handed out as const, so it can serve as the
 * earlier one for a later call.
 */
#include "features/stats/domain/income_chart_run_sums.h"

#include "core/rounding.h"
#include "features/stats/domain/stats_chart_assembler.h"

#include <algorithm>

namespace quillet {

std::shared_ptr<const IncomeChartRunSums> IncomeChartRunSums::sum(const QDateTime& anchor, StatsChartAxis axis,
                                                                  const QList<IncomeCategory>& categories,
                                                                  const std::vector<QList<Income>>& runs, const QDateTime& now,
                                                                  const QString& unknownLabel,
                                                                  const std::optional<QDateTime>& firstDataDate,
                                                                  const std::optional<QDateTime>& lastDataDate,
                                                                  const IncomeChartRunSums* earlier) {
    auto sums = std::make_shared<IncomeChartRunSums>();
    sums->_axis = axis;
    // Bucket spans in epoch milliseconds: an income's stored instant compares
    // directly, with no local-time conversion per income.
    sums->_bounds = buildStatsChartBucketBounds(anchor, axis, now, firstDataDate, lastDataDate);
    // sumRun() reads the first span unchecked, so no run may reach it without buckets; chart()
    // then gives empty data.
    if (sums->_bounds.buckets.isEmpty()) return sums;
    sums->_names.reserve(categories.size());
    for (const IncomeCategory& category : categories) sums->_names.insert(category.id, category.name);
    sums->_unknownLabel = unknownLabel;
    // Kept sums hold bucket numbers and names, so they mean the same only under equal spans and
    // names.
    if (earlier && !sums->sameBucketsAndNames(*earlier)) earlier = nullptr;
    sums->_runs.reserve(runs.size());
    for (const QList<Income>& run : runs) {
        const Run* kept = nullptr;
        if (earlier) {
            // Equal address and size mean the same list contents: the earlier run holds its own
            // copy of the list, so the shared storage is neither freed nor changed in place.
            for (const Run& summed : earlier->_runs)
                if (summed.incomes.constData() == run.constData() && summed.incomes.size() == run.size()) kept = &summed;
        }
        sums->_runs.push_back(kept ? *kept : sums->sumRun(run));
    }
    return sums;
}

bool IncomeChartRunSums::sameBucketsAndNames(const IncomeChartRunSums& other) const {
    return _axis == other._axis && _bounds.spans == other._bounds.spans && _unknownLabel == other._unknownLabel && _names == other._names;
}

IncomeChartRunSums::Run IncomeChartRunSums::sumRun(const QList<Income>& incomes) const {
    Run run{incomes, {}};
    const std::vector<std::pair<qint64, qint64>>& spans = _bounds.spans;
    // Incomes come sorted by date and a reader shares one string per
    // category: the last bucket, name and sum found serve most of the next ones.
    std::size_t lastSpan = 0;
    const QChar* lastIdData = nullptr;
    QString lastName = _unknownLabel;
    std::size_t lastSum = 0;
    for (const Income& income : incomes) {
        std::size_t spanIndex = lastSpan;
        if (!(income.date >= spans[spanIndex].first && income.date <= spans[spanIndex].second)) {
            const auto span = std::find_if(spans.begin(), spans.end(), [&](const std::pair<qint64, qint64>& candidate) {
                return income.date >= candidate.first && income.date <= candidate.second;
            });
            // An income outside every bucket is left out of the chart.
            if (span == spans.end()) continue;
            spanIndex = std::size_t(span - spans.begin());
            lastSpan = spanIndex;
        }
        const QString* name = &_unknownLabel;
        if (income.categoryId && !income.categoryId->isEmpty()) {
            // A different address with the same id only costs another lookup.
            if (income.categoryId->constData() != lastIdData) {
                const auto found = _names.constFind(*income.categoryId);
                lastName = found != _names.constEnd() ? *found : _unknownLabel;
                lastIdData = income.categoryId->constData();
            }
            name = &lastName;
        }
        const int bucket = int(spanIndex);
        const qint64 amount = roundHalfAwayFromZero(income.amount);
        // The size check is for the first income, when there are no sums yet.
        if (lastSum < run.sums.size() && run.sums[lastSum].bucket == bucket && run.sums[lastSum].name == *name) {
            run.sums[lastSum].amount += amount;
            continue;
        }
        // Sums are keyed by name, not id: within a bucket, categories of the same name share one
        // sum, as do incomes without a known category.
        const auto found = std::find_if(run.sums.begin(), run.sums.end(), [&](const Sum& sum) { return sum.bucket == bucket && sum.name == *name; });
        if (found != run.sums.end()) {
            found->amount += amount;
            lastSum = std::size_t(found - run.sums.begin());
        } else {
            // Taken before the push, the size is the new sum's position.
            lastSum = run.sums.size();
            run.sums.push_back({bucket, *name, amount});
        }
    }
    return run;
}

StatsChartData IncomeChartRunSums::chart() const {
    if (_bounds.buckets.isEmpty()) return StatsChartData::empty(_axis);
    StatsChartSums sums(_bounds.buckets.size());
    // A bucket and name found in several runs is added once per run.
    for (const Run& run : _runs)
        for (const Sum& sum : run.sums) sums.add(sum.bucket, sum.name, sum.amount);
    return sums.assemble(_axis, _bounds.buckets);
}

}  // namespace quillet
