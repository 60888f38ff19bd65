#pragma once

#include "features/stats/domain/monthly_expense_stats.h"
#include "features/stats/domain/stats_chart_axis.h"
#include "features/stats/domain/stats_chart_data.h"
#include "features/stats/domain/stats_chart_service.h"
#include "platform/state/provider.h"

#include <QDateTime>

#include <compare>
#include <tuple>

namespace quillet {

// The key of a personal expense chart; equal anchor instants and axes share one value.
struct StatsChartKey {
    QDateTime anchor;
    StatsChartAxis axis = StatsChartAxis::month;

    bool operator==(const StatsChartKey&) const = default;
    bool operator<(const StatsChartKey& other) const {
        return std::tie(anchor, axis) < std::tie(other.anchor, other.axis);
    }
};

// The chart service over the personal statistics source; kept for the
// application's life, rebuilt with each new source.
extern const Provider<StatsChartService> statsChartServiceProvider;

// The personal ledger's expense chart of an anchor and axis, again after
// every data change; the year axis spans the personal expenses' dates. A
// store failure is the value's error with the store's message. Released when
// unwatched.
extern const FutureFamilyProvider<StatsChartData, StatsChartKey> statsChartDataProvider;

// A personal chart beside the monthly body's snapshot of a month.
struct MonthlyStatsChartKey {
    MonthlyStatsKey month;
    StatsChartKey chart;

    // Field by field, the chart key through its own == and <.
    std::weak_ordering operator<=>(const MonthlyStatsChartKey&) const = default;
};

// statsChartDataProvider's chart, built again on the same changes; while the
// month's snapshot holds the data of now, its month and the month before
// come from its rows, and only the other buckets are read.
extern const FutureFamilyProvider<StatsChartData, MonthlyStatsChartKey> monthlyStatsChartDataProvider;

}  // namespace quillet
