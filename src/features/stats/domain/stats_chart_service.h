#pragma once

#include "base/result.h"
#include "features/stats/domain/stats_chart_data.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class LedgerStatsSource;

// The stacked chart of one ledger's budget-counted spending: the bucket sums
// come from the source in one read, the names from its category lookup.
class StatsChartService {
public:
    explicit StatsChartService(std::shared_ptr<LedgerStatsSource> source);

    // The data dates matter on the year axis only. A chart without a bucket
    // is empty and reads nothing; a source failure is a Failure with its
    // message, never an exception.
    QCoro::Task<Result<StatsChartData>> getChartData(QDateTime anchor, StatsChartAxis axis,
                                                     std::optional<QDateTime> firstDataDate,
                                                     std::optional<QDateTime> lastDataDate, QDateTime now);

private:
    std::shared_ptr<LedgerStatsSource> _source;
};

}  // namespace quillet
