/*
 * Reduces one period's expenses and incomes to whole-unit totals and a count of days without
 * spending. Full expense records are first cut down to day-spending rows, so both overloads share
 * one summing loop. A separate helper turns a budget cycle and the current time into the range
 * that such a summary covers.
 */
#include "features/stats/domain/period_ledger_summary.h"

#include "core/rounding.h"
#include "core/time/calendar.h"
#include "features/stats/domain/calendar_day_index.h"

#include <algorithm>
#include <vector>

namespace quillet {

PeriodLedgerSummary buildPeriodLedgerSummary(const QList<Expense>& expenses, const QList<Income>& incomes,
                                             const StatsDateRange& range) {
    QList<DaySpendingEntry> spending;
    spending.reserve(expenses.size());
    for (const Expense& expense : expenses)
        spending.append({expense.date, expense.amount, expense.categoryId, expense.isExcludedFromBudget});
    return buildPeriodLedgerSummary(spending, incomes, range);
}

PeriodLedgerSummary buildPeriodLedgerSummary(const QList<DaySpendingEntry>& spending, const QList<Income>& incomes,
                                             const StatsDateRange& range) {
    PeriodLedgerSummary summary;
    // Rounding per row can differ from rounding the sum: two amounts of 1.5 give 4, not 3.
    for (const Income& income : incomes) summary.incomeTotal += roundHalfAwayFromZero(income.amount);
    const QDate first = range.start.toLocalTime().date();
    const QDate last = range.end.toLocalTime().date();
    const bool validDays = first.isValid() && last.isValid();
    // By calendar date, so a daylight-saving day is neither skipped nor
    // counted twice; only the range's days can be spending days.
    const int dayCount = validDays ? int(std::max<qint64>(first.daysTo(last) + 1, 0)) : 0;
    const CalendarDayIndex days(first, dayCount);
    std::vector<bool> spent(size_t(dayCount), false);
    int spendingDays = 0;
    for (const DaySpendingEntry& entry : spending) {
        const qint64 amount = roundHalfAwayFromZero(entry.amount);
        if (entry.isExcludedFromBudget) {
            summary.excludedTotal += amount;
            continue;
        }
        summary.expenseTotal += amount;
        const int day = days.indexOf(entry.dateMs);
        // The flag makes several expenses on one day count once: over 1 to 10 June, two on the 3rd
        // and one on the 5th give 2 spending days and 8 without.
        if (day >= 0 && !spent[size_t(day)]) {
            spent[size_t(day)] = true;
            ++spendingDays;
        }
    }
    // With an invalid date the count stays 0, while the totals above are still filled.
    if (validDays) summary.noSpendDays = dayCount - spendingDays;
    return summary;
}

StatsDateRange resolveLedgerRangeForCycle(const BudgetCycle& cycle, const QDateTime& now) {
    // For a cycle that has not begun, this day lies before the start: start 10 June and now 5 June
    // give a day count of -4, clamped to 0 in the summary.
    const QDate lastDay = std::min(cycle.end.toLocalTime().date(), now.toLocalTime().date());
    return {calendar::startOfDay(cycle.start.toLocalTime().date()), calendar::endOfDay(lastDay)};
}

}  // namespace quillet
