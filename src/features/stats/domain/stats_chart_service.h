#pragma once

#include "base/result.h"
#include "features/expense/domain/expense_aggregates.h"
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

// The category sums of one bucket that a caller holds already, as the source
// would give them for a bucket of exactly these bounds (epoch milliseconds,
// both included); their bucket indexes are not read.
struct HeldBucketSums {
    qint64 firstMs = 0;
    qint64 lastMs = 0;
    QList<CategoryBucketSum> sums;
};

// The stacked chart of one ledger's budget-counted spending: the bucket sums
// come from the source in one read, the names from its category lookup.
class StatsChartService {
public:
    explicit StatsChartService(std::shared_ptr<LedgerStatsSource> source);

    // The data dates matter on the year axis only. A chart without a bucket
    // is empty and reads nothing; a source failure is a Failure with its
    // message, never an exception. A bucket with held sums is not read, as
    // long as the buckets follow each other without overlap.
    QCoro::Task<Result<StatsChartData>> getChartData(QDateTime anchor, StatsChartAxis axis,
                                                     std::optional<QDateTime> firstDataDate,
                                                     std::optional<QDateTime> lastDataDate, QDateTime now,
                                                     QList<HeldBucketSums> held = {});

private:
    std::shared_ptr<LedgerStatsSource> _source;
};

}  // namespace quillet
