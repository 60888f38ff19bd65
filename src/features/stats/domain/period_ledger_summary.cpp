#include "features/stats/domain/period_ledger_summary.h"

#include "core/rounding.h"
#include "core/time/calendar.h"

#include <QSet>

#include <algorithm>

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
    QSet<qint64> spendingDays;  // Julian day numbers
    for (const DaySpendingEntry& entry : spending) {
        const qint64 amount = roundHalfAwayFromZero(entry.amount);
        if (entry.isExcludedFromBudget) {
            summary.excludedTotal += amount;
            continue;
        }
        summary.expenseTotal += amount;
        spendingDays.insert(QDateTime::fromMSecsSinceEpoch(entry.dateMs).date().toJulianDay());
    }
    for (const Income& income : incomes) summary.incomeTotal += roundHalfAwayFromZero(income.amount);

    // By calendar date, so a daylight-saving day is neither skipped nor counted twice.
    const QDate first = range.start.toLocalTime().date();
    const QDate last = range.end.toLocalTime().date();
    if (!first.isValid() || !last.isValid()) return summary;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        if (!spendingDays.contains(day.toJulianDay())) ++summary.noSpendDays;
    }
    return summary;
}

StatsDateRange resolveLedgerRangeForCycle(const BudgetCycle& cycle, const QDateTime& now) {
    const QDate lastDay = std::min(cycle.end.toLocalTime().date(), now.toLocalTime().date());
    return {calendar::startOfDay(cycle.start.toLocalTime().date()), calendar::endOfDay(lastDay)};
}

}  // namespace quillet
