#pragma once

#include "features/expense/data/previous_calendar_month_amounts.h"
#include "features/stats/domain/ledger_stats_source.h"
#include "features/stats/domain/stats_chart_axis.h"
#include "features/stats/domain/stats_chart_data.h"
#include "features/stats/domain/stats_date_range.h"
#include "models/income.h"
#include "platform/state/provider.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <tuple>

namespace quillet {

// The key of a personal income chart: `unknownLabel` names the series of
// incomes without a known category.
struct IncomeStatsChartKey {
    QDateTime anchor;
    StatsChartAxis axis = StatsChartAxis::month;
    QString unknownLabel;

    bool operator==(const IncomeStatsChartKey&) const = default;
    bool operator<(const IncomeStatsChartKey& other) const {
        return std::tie(anchor, axis, unknownLabel) < std::tie(other.anchor, other.axis, other.unknownLabel);
    }
};

// The personal income figures of the statistics screens. Each follows the
// data version and is released when unwatched; none fails for a store
// failure: an unreadable store gives an empty list, an empty map or none.
// (The incomes of a cycle's whole days are cycleIncomesProvider.)

// The incomes from the range's start to its end as given, newest first.
extern const FutureFamilyProvider<QList<Income>, StatsDateRange> periodIncomesProvider;

// Per category key (kIncomeUnknownCategoryKey for unknown ones), the
// incomes of the calendar month before the key's month, each rounded before
// it is added.
extern const FutureFamilyProvider<QMap<QString, qint64>, CalendarMonthKey> previousCalendarMonthIncomeAmountsProvider;

// The earliest and latest income date; none without incomes.
extern const FutureProvider<std::optional<LedgerDateSpan>> incomeDateRangeProvider;

// The stacked chart of the personal incomes by category per bucket.
extern const FutureFamilyProvider<StatsChartData, IncomeStatsChartKey> incomeStatsChartDataProvider;

// What the monthly income body shows: the incomes of the key's calendar
// month and of the month before, each the list cycleIncomeAmountsProvider
// gives for that month's whole days.
struct MonthlyIncomeAmounts {
    QList<Income> month;
    QList<Income> previous;
    bool operator==(const MonthlyIncomeAmounts&) const = default;
};

// Both months are taken out of the read of the year's month chart
// (incomeChartReadSpan of the key's year), which the body shows beside them,
// wherever that read covers them; a month it does not cover (the December
// before a January) or a failed read reads the month on its own.
extern const FutureFamilyProvider<MonthlyIncomeAmounts, CalendarMonthKey> monthlyIncomeAmountsProvider;

// previousCalendarMonthIncomeAmountsProvider's sums, of the month before
// that the monthly income body holds.
extern const FutureFamilyProvider<QMap<QString, qint64>, CalendarMonthKey> monthlyPreviousIncomeAmountsProvider;

}  // namespace quillet
