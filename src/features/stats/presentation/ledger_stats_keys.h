#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/stats_chart_axis.h"
#include "features/stats/domain/stats_date_range.h"

#include <QDateTime>
#include <QString>

#include <tuple>

namespace quillet {

// The keys of the ledger-aware statistics state objects. Each compares by
// value, field by field (date-times by instant), so that equal questions
// share one value.

struct LedgerCycleKey {
    BudgetCycle cycle;
    LedgerRef ledger;

    bool operator==(const LedgerCycleKey&) const = default;
    bool operator<(const LedgerCycleKey& other) const {
        return std::tie(cycle.start, cycle.end, cycle.startDay, cycle.useLastDayOfMonth, ledger) <
               std::tie(other.cycle.start, other.cycle.end, other.cycle.startDay, other.cycle.useLastDayOfMonth,
                        other.ledger);
    }
};

struct LedgerRangeKey {
    QDateTime end;
    LedgerRef ledger;
    QDateTime start;

    StatsDateRange range() const { return {start, end}; }
    bool operator==(const LedgerRangeKey&) const = default;
    bool operator<(const LedgerRangeKey& other) const {
        return std::tie(end, ledger, start) < std::tie(other.end, other.ledger, other.start);
    }
};

// Not "LedgerMonthKey": the month lists' key of that name is another type,
// and two classes of one name break the program wherever both are linked.
struct LedgerYearMonthKey {
    LedgerRef ledger;
    int month = 1;  // 1-12
    int year = 2000;

    bool operator==(const LedgerYearMonthKey&) const = default;
    bool operator<(const LedgerYearMonthKey& other) const {
        return std::tie(ledger, month, year) < std::tie(other.ledger, other.month, other.year);
    }
};

struct LedgerChartKey {
    QDateTime anchor;
    StatsChartAxis axis = StatsChartAxis::month;
    LedgerRef ledger;

    bool operator==(const LedgerChartKey&) const = default;
    bool operator<(const LedgerChartKey& other) const {
        return std::tie(anchor, axis, ledger) < std::tie(other.anchor, other.axis, other.ledger);
    }
};

// `unknownLabel` names the series of incomes without a known category.
struct LedgerIncomeChartKey {
    QDateTime anchor;
    StatsChartAxis axis = StatsChartAxis::month;
    LedgerRef ledger;
    QString unknownLabel;

    bool operator==(const LedgerIncomeChartKey&) const = default;
    bool operator<(const LedgerIncomeChartKey& other) const {
        return std::tie(anchor, axis, ledger, unknownLabel) <
               std::tie(other.anchor, other.axis, other.ledger, other.unknownLabel);
    }
};

}  // namespace quillet
