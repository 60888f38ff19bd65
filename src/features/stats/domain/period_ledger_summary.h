#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/expense/domain/expense_aggregates.h"
#include "features/stats/domain/stats_date_range.h"
#include "models/expense.h"
#include "models/income.h"

#include <QList>

namespace quillet {

// The totals of one ledger over one period, in whole units: each amount is
// rounded half away from zero before it is added.
struct PeriodLedgerSummary {
    qint64 incomeTotal = 0;
    qint64 expenseTotal = 0;   // expenses counted by the budget
    qint64 excludedTotal = 0;  // expenses kept out of the budget
    int noSpendDays = 0;       // days of the range without a budget-counted expense

    bool operator==(const PeriodLedgerSummary&) const = default;
};

// Sums the lists whole (callers pass the range's own rows); only the day
// count is bounded by the range, walked one calendar day at a time. An end
// before the start counts no day.
PeriodLedgerSummary buildPeriodLedgerSummary(const QList<Expense>& expenses, const QList<Income>& incomes,
                                             const StatsDateRange& range);
// The same over the reduced rows the expense store reads for day sums.
PeriodLedgerSummary buildPeriodLedgerSummary(const QList<DaySpendingEntry>& spending, const QList<Income>& incomes,
                                             const StatsDateRange& range);

// What a cycle's summary covers: from its first day's midnight to the end of
// the earlier of its last day and today.
StatsDateRange resolveLedgerRangeForCycle(const BudgetCycle& cycle, const QDateTime& now);

}  // namespace quillet
