#pragma once

#include "features/stats/domain/stats_chart_buckets.h"
#include "features/stats/domain/stats_chart_data.h"
#include "models/income.h"
#include "models/income_category.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quillet {

// The income chart of incomes that come in runs (newest first, each newest
// first), each run summed apart: per bucket and category name, in the order
// each pair first came. Added in the runs' order into StatsChartSums, those
// sums make the chart the incomes make one by one (whole numbers add alike
// in any grouping, and every name and bucket first comes where it did), so a
// run an earlier sum held (the same list, over the same buckets and names)
// is not summed again: a save sums the month it read.
class IncomeChartRunSums {
public:
    static std::shared_ptr<const IncomeChartRunSums> sum(const QDateTime& anchor, StatsChartAxis axis,
                                                         const QList<IncomeCategory>& categories, const std::vector<QList<Income>>& runs,
                                                         const QDateTime& now, const QString& unknownLabel,
                                                         const std::optional<QDateTime>& firstDataDate = std::nullopt,
                                                         const std::optional<QDateTime>& lastDataDate = std::nullopt,
                                                         const IncomeChartRunSums* earlier = nullptr);
    StatsChartData chart() const;

private:
    struct Sum {
        int bucket = 0;
        QString name;
        qint64 amount = 0;
    };
    struct Run {
        QList<Income> incomes;  // held, so that the same list is known by its data
        std::vector<Sum> sums;
    };
    Run sumRun(const QList<Income>& incomes) const;
    bool sameBucketsAndNames(const IncomeChartRunSums& other) const;

    StatsChartAxis _axis = StatsChartAxis::month;
    StatsChartBucketBounds _bounds;
    QHash<QString, QString> _names;  // category id to name
    QString _unknownLabel;
    std::vector<Run> _runs;
};

}  // namespace quillet
