#include "features/stats/domain/monthly_trend_service.h"

#include "core/rounding.h"
#include "core/time/calendar.h"
#include "features/stats/domain/calendar_day_index.h"
#include "features/stats/domain/ledger_stats_source.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quillet {

namespace {

// `count` calendar days from `first`, each the sum of its budget-counted
// expenses; days outside them are ignored.
QList<DailyTrendData> dailyTrendOf(const QDate& first, int count, const QList<DaySpendingEntry>& spending) {
    QList<DailyTrendData> days;
    days.reserve(count);
    const CalendarDayIndex index(first, count);
    // The index's midnights: each is a local-time conversion of its own.
    for (int i = 0; i < count; ++i) days.append({index.startOf(i), 0});
    for (const DaySpendingEntry& entry : spending) {
        if (entry.isExcludedFromBudget) continue;
        const int day = index.indexOf(entry.dateMs);
        if (day >= 0) days[day].amount += roundHalfAwayFromZero(entry.amount);
    }
    return days;
}

// Days of `cycle` that have begun by now: all of them once it has ended.
int elapsedDaysOf(const BudgetCycle& cycle, const QDateTime& now) {
    return cycle.contains(now) ? int(calendar::daysBetween(cycle.start.toLocalTime().date(), now.toLocalTime().date())) + 1
                               : cycle.totalDays();
}

// As many first days of `previous` as have passed of the cycle after it.
int comparedDaysOf(int elapsedDays, const BudgetCycle& previous) { return std::min(elapsedDays, previous.totalDays()); }

}  // namespace

MonthlyTrendEntity MonthlyTrendService::trendOfRows(const BudgetCycle& cycle, const QList<DaySpendingEntry>& rows,
                                                    const BudgetCycle& previousCycle, const QList<DaySpendingEntry>& previousRows) {
    MonthlyTrendEntity trend;
    trend.currentDaily = dailyTrendOf(cycle.start.toLocalTime().date(), cycle.totalDays(), rows);
    const int count = comparedDaysOf(elapsedDaysOf(cycle, Clock::current().now()), previousCycle);
    // Rows after the compared days fall outside the days counted.
    trend.previousDaily = dailyTrendOf(previousCycle.start.toLocalTime().date(), count, previousRows);
    return trend;
}

MonthlyTrendService::MonthlyTrendService(std::shared_ptr<LedgerStatsSource> source) : _source(std::move(source)) {}

QCoro::Task<Result<MonthlyTrendEntity>> MonthlyTrendService::getMonthlyTrendForCycle(const BudgetCycle& cycle,
                                                                                     bool includeComparison,
                                                                                     std::optional<BudgetCycle> previousCycle) {
    // By value from here on: the caller's cycle may be gone after a suspension.
    return trendOf(cycle, includeComparison, std::move(previousCycle));
}

QCoro::Task<Result<MonthlyTrendEntity>> MonthlyTrendService::trendOf(BudgetCycle cycle, bool includeComparison,
                                                                     std::optional<BudgetCycle> previousCycle) {
    const int elapsed = elapsedDaysOf(cycle, Clock::current().now());
    const Result<QList<DaySpendingEntry>> spending = co_await _source->getDaySpending(cycle.start, cycle.end);
    if (spending.isFailure()) co_return spending.failure();
    MonthlyTrendEntity trend;
    trend.currentDaily = dailyTrendOf(cycle.start.toLocalTime().date(), cycle.totalDays(), spending.value());
    if (includeComparison && previousCycle) trend.previousDaily = co_await previousSamePeriod(elapsed, *previousCycle);
    co_return Success<MonthlyTrendEntity>{trend};
}

QCoro::Task<QList<DailyTrendData>> MonthlyTrendService::previousSamePeriod(int elapsedDays, BudgetCycle previous) {
    const int count = comparedDaysOf(elapsedDays, previous);
    const QDate first = previous.start.toLocalTime().date();
    // The n-th calendar day's last moment, not n − 1 spans of 24 hours.
    const QDateTime end = calendar::endOfDay(first.addDays(count - 1));
    const Result<QList<DaySpendingEntry>> spending = co_await _source->getDaySpending(previous.start, end);
    if (spending.isFailure()) co_return QList<DailyTrendData>{};
    co_return dailyTrendOf(first, count, spending.value());
}

}  // namespace quillet
