#pragma once

#include <QString>

namespace quillet {

// The bucket size of a stacked chart: one bar per week, month or year.
enum class StatsChartAxis { week, month, year };

// "week", "month" or "year": the name analytics sources carry.
inline QString statsChartAxisName(StatsChartAxis axis) {
    switch (axis) {
        case StatsChartAxis::week: return QStringLiteral("week");
        case StatsChartAxis::month: return QStringLiteral("month");
        case StatsChartAxis::year: break;
    }
    return QStringLiteral("year");
}

// "StatsChartAxis.week", for logs.
inline QString toString(StatsChartAxis axis) { return QStringLiteral("StatsChartAxis.") + statsChartAxisName(axis); }

}  // namespace quillet
