/*
 * Turns a budget's start date and repeat rule into concrete periods on the local calendar.
 * Instants are converted to local time and compared with the budget's first midnight before any
 * period is worked out. Monthly periods are stepped from month to month by an anchor day, n-day
 * periods are reached directly by index, and a one-off budget is a single span. The completed list
 * and the next start both build on the running period, and no state is kept between calls.
 */
#include "features/budget/domain/custom_budget_period_service.h"

#include "core/time/calendar.h"

#include <algorithm>

namespace quillet {

namespace {

// The anchor day in that month, or its last day when the month is shorter.
QDateTime monthlyStart(int year, int month, int anchorDay) {
    // Callers pass month 0 or 13 when they step over a year's end, so the month is normalised
    // first. Anchor 31 in February 2025 gives 28 February.
    const QDate first = calendar::normalizedDate(year, month, 1);
    return calendar::startOfDay(QDate(first.year(), first.month(), std::min(anchorDay, first.daysInMonth())));
}

// The anchor day is passed along instead of being read from `from`; otherwise 31 January, 28
// February would go on to 28 March instead of 31 March.
QDateTime nextMonthlyStart(const QDateTime& from, int anchorDay) {
    const QDate day = from.date();
    return monthlyStart(day.year(), day.month() + 1, anchorDay);
}

CustomBudgetPeriod monthlyPeriodContaining(const QDateTime& instant, const QDateTime& start) {
    const int anchorDay = start.date().day();
    const QDate day = instant.date();
    QDateTime periodStart = monthlyStart(day.year(), day.month(), anchorDay);
    // With anchor 31, 15 March 2025 lies before 31 March, so its period runs from 28 February
    // through 30 March.
    if (instant < periodStart) periodStart = monthlyStart(day.year(), day.month() - 1, anchorDay);
    if (periodStart < start) periodStart = start;
    return {periodStart, nextMonthlyStart(periodStart, anchorDay).addMSecs(-1)};
}

// A missing, zero or negative interval counts as 1, which also keeps the index division away from
// zero.
qint64 intervalDays(const CustomBudgetEntity& budget) {
    return std::max<qint64>(1, budget.recurIntervalDays.value_or(1));
}

// Counts in calendar days, not milliseconds, so a clock change cannot move a boundary off
// midnight. From 1 March with 10 days, index 2 is 21 to 30 March.
CustomBudgetPeriod nDaysPeriodAt(const QDateTime& start, qint64 days, qint64 index) {
    const QDate first = start.date().addDays(days * index);
    return {calendar::startOfDay(first), calendar::startOfDay(first.addDays(days)).addMSecs(-1)};
}

// Whole intervals elapsed: 24 days at an interval of 10 give index 2. The division rounds toward
// zero, so instants before the start must be ruled out first.
qint64 nDaysIndex(const QDateTime& start, const QDateTime& instant, qint64 days) {
    return calendar::daysBetween(start.date(), instant.date()) / days;
}

}  // namespace

QDateTime CustomBudgetPeriodService::startOf(const CustomBudgetEntity& budget) {
    return calendar::startOfDay(budget.startDate.toLocalTime().date());
}

std::optional<CustomBudgetPeriod> CustomBudgetPeriodService::periodContaining(const QDateTime& instant,
                                                                              const CustomBudgetEntity& budget) {
    const QDateTime local = instant.toLocalTime();
    const QDateTime start = startOf(budget);
    if (local < start) return std::nullopt;
    switch (budget.periodType) {
    case CustomBudgetPeriodType::everyNDays: {
        const qint64 days = intervalDays(budget);
        return nDaysPeriodAt(start, days, nDaysIndex(start, local, days));
    }
    case CustomBudgetPeriodType::monthly:
        return monthlyPeriodContaining(local, start);
    case CustomBudgetPeriodType::oneOff: {
        if (!budget.endDate) return std::nullopt;
        const CustomBudgetPeriod period{start, calendar::endOfDay(budget.endDate->toLocalTime().date())};
        if (!period.contains(local)) return std::nullopt;
        return period;
    }
    }
    return std::nullopt;
}

QList<CustomBudgetPeriod> CustomBudgetPeriodService::completedPeriodsBefore(const QDateTime& instant,
                                                                            const CustomBudgetEntity& budget) {
    if (budget.periodType == CustomBudgetPeriodType::oneOff) return {};
    const std::optional<CustomBudgetPeriod> current = periodContaining(instant, budget);
    if (!current) return {};
    const QDateTime start = startOf(budget);
    QList<CustomBudgetPeriod> periods;
    if (budget.periodType == CustomBudgetPeriodType::everyNDays) {
        const qint64 days = intervalDays(budget);
        const qint64 index = nDaysIndex(start, instant.toLocalTime(), days);
        // Index 2000 gives first = 500, so the older periods are never built.
        const qint64 first = std::max<qint64>(0, index - kMaxCompletedPeriods);
        periods.reserve(int(index - first));
        for (qint64 k = first; k < index; ++k) periods.append(nDaysPeriodAt(start, days, k));
        return periods;
    }
    const int anchorDay = start.date().day();
    // Both walks use the same anchor, so this one lands exactly on the running period's start and
    // leaves that period out.
    for (QDateTime from = start; from < current->start;) {
        const QDateTime next = nextMonthlyStart(from, anchorDay);
        periods.append({from, next.addMSecs(-1)});
        from = next;
    }
    if (periods.size() > kMaxCompletedPeriods) periods.remove(0, periods.size() - kMaxCompletedPeriods);
    return periods;
}

std::optional<QDateTime> CustomBudgetPeriodService::nextPeriodStart(const QDateTime& instant, const CustomBudgetEntity& budget) {
    if (budget.periodType == CustomBudgetPeriodType::oneOff) return std::nullopt;
    const QDateTime start = startOf(budget);
    if (instant.toLocalTime() < start) return start;
    const std::optional<CustomBudgetPeriod> current = periodContaining(instant, budget);
    if (!current) return std::nullopt;
    return calendar::startOfDay(current->end.date().addDays(1));
}

}  // namespace quillet
