#pragma once

#include <QDateTime>
#include <QList>

namespace quillet {

// One day of a trend line or heatmap: budget-counted spending, each expense
// rounded half away from zero before it is added.
struct DailyTrendData {
    QDateTime date;  // local midnight of the day
    qint64 amount = 0;

    bool operator==(const DailyTrendData&) const = default;
};

// Every day of a cycle and, for a comparison, the same first days of the
// cycle before.
struct MonthlyTrendEntity {
    QList<DailyTrendData> currentDaily;   // one per day of the cycle, future days too
    QList<DailyTrendData> previousDaily;  // empty without a comparison

    bool operator==(const MonthlyTrendEntity&) const = default;
};

}  // namespace quillet
