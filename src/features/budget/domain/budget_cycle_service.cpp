/*
 * Turns an instant and a start-day setting into whole cycles by finding the start date in the
 * instant's local month, stepping back a month if that date has not begun, and ending just before
 * the next month's start. The lookups by instant share one helper and clamp the start day first.
 * Walks over many cycles begin with one such lookup and go on from cycle to cycle through the
 * stored end. The day counts work on plain local dates.
 */
#include "features/budget/domain/budget_cycle_service.h"

#include "features/budget/domain/budget_entity.h"

#include <algorithm>

namespace quillet {

// Start day 31 gives 28 February 2023 and 30 April. The day must be at least 1 here, since only
// the upper end is limited; callers in this class clamp it first.
QDate BudgetCycleService::cycleStartDate(int year, int month, int startDay, bool useLastDayOfMonth) {
    const int daysInMonth = QDate(year, month, 1).daysInMonth();
    const int day = useLastDayOfMonth ? daysInMonth : std::min(startDay, daysInMonth);
    return QDate(year, month, day);
}

namespace {

// The first day of the cycle holding an instant, and its first moment.
struct CycleStart {
    QDate day;
    QDateTime moment;
};

// With start day 25, an instant on 10 March lies before 25 March, so its cycle began on 25
// February. The day must already be clamped.
CycleStart cycleStartOf(const QDateTime& instant, int day, bool useLastDayOfMonth) {
    const QDate local = instant.toLocalTime().date();
    const QDate start = BudgetCycleService::cycleStartDate(local.year(), local.month(), day, useLastDayOfMonth);
    const QDateTime moment = start.startOfDay();
    if (!(instant < moment)) return {start, moment};
    // Stepping from the 1st keeps the month arithmetic free of day clipping, and January leads to
    // December of the year before.
    const QDate previous = QDate(local.year(), local.month(), 1).addMonths(-1);
    const QDate earlier = BudgetCycleService::cycleStartDate(previous.year(), previous.month(), day, useLastDayOfMonth);
    return {earlier, earlier.startOfDay()};
}

}  // namespace

QDateTime BudgetCycleService::cycleStartContaining(const QDateTime& instant, int startDay, bool useLastDayOfMonth) {
    return cycleStartOf(instant, clampStartDay(startDay), useLastDayOfMonth).moment;
}

BudgetCycle BudgetCycleService::cycleContaining(const QDateTime& instant, int startDay, bool useLastDayOfMonth) {
    const int day = clampStartDay(startDay);
    const CycleStart start = cycleStartOf(instant, day, useLastDayOfMonth);
    const QDate following = QDate(start.day.year(), start.day.month(), 1).addMonths(1);
    const QDate next = cycleStartDate(following.year(), following.month(), day, useLastDayOfMonth);
    // Ending 1 ms before the next start leaves no gap or overlap at millisecond precision, with
    // both ends inclusive.
    return BudgetCycle{start.moment, next.startOfDay().addMSecs(-1), day, useLastDayOfMonth};
}

BudgetCycle BudgetCycleService::cycleContainingWithHistory(const QDateTime& instant,
                                                           const QList<BudgetHistoryEntity>& historyNewestFirst,
                                                           int startDay, bool useLastDayOfMonth) {
    for (const BudgetHistoryEntity& row : historyNewestFirst) {
        // The first match is the newest row in force only because the list runs newest first;
        // another order would pick the wrong settings.
        if (row.createdAt <= instant) return cycleContaining(instant, row.startDay, row.useLastDayOfMonth);
    }
    return cycleContaining(instant, startDay, useLastDayOfMonth);
}

BudgetCycle BudgetCycleService::nextCycle(const QDateTime& instant, int startDay, bool useLastDayOfMonth) {
    const BudgetCycle current = cycleContaining(instant, startDay, useLastDayOfMonth);
    return cycleContaining(current.end.addMSecs(1), startDay, useLastDayOfMonth);
}

BudgetCycle BudgetCycleService::cycleAfter(const BudgetCycle& cycle) {
    // The next cycle starts where this one ends, and ends before the start
    // date of the month after; only that end needs a conversion.
    const int day = clampStartDay(cycle.startDay);
    // Converted to local time first, so the date read below names the local month even when the
    // end is held in UTC.
    const QDateTime start = cycle.end.toLocalTime().addMSecs(1);
    const QDate following = QDate(start.date().year(), start.date().month(), 1).addMonths(1);
    const QDate next = cycleStartDate(following.year(), following.month(), day, cycle.useLastDayOfMonth);
    return BudgetCycle{start, next.startOfDay().addMSecs(-1), day, cycle.useLastDayOfMonth};
}

int BudgetCycleService::daysPassed(const QDate& date, const BudgetCycle& cycle) {
    return int(cycle.start.toLocalTime().date().daysTo(date)) + 1;
}

int BudgetCycleService::remainingDays(const QDate& date, const BudgetCycle& cycle) {
    // In a 30-day cycle the first day gives 30, the last gives 1 and the day after gives 0. Dates
    // before the start give more than the length.
    return std::max(0, cycle.totalDays() - daysPassed(date, cycle) + 1);
}

}  // namespace quillet
