#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/budget/domain/budget_history_entity.h"

#include <QDate>
#include <QDateTime>
#include <QList>

namespace quillet {

// Cuts budget cycles from a start day, the last-day-of-month flag and an
// instant, in local wall-clock dates. Pure and stateless.
class BudgetCycleService {
public:
    // The cycle that holds `instant`. Start days outside 1..31 are clamped.
    static BudgetCycle cycleContaining(const QDateTime& instant, int startDay, bool useLastDayOfMonth = false);
    // Its first moment alone, which needs fewer local-time conversions.
    static QDateTime cycleStartContaining(const QDateTime& instant, int startDay, bool useLastDayOfMonth = false);
    // The cycle under the history row in force at `instant` (the first of
    // `historyNewestFirst` created at or before it), else under the given
    // settings. The row's settings cut the whole cycle, which may begin
    // before the change.
    static BudgetCycle cycleContainingWithHistory(const QDateTime& instant, const QList<BudgetHistoryEntity>& historyNewestFirst,
                                                  int startDay, bool useLastDayOfMonth);
    static BudgetCycle nextCycle(const QDateTime& instant, int startDay, bool useLastDayOfMonth);
    // The cycle right after a whole cycle (one cycleContaining gave), under
    // its settings: cycleContaining(cycle.end + 1 ms) with fewer local-time
    // conversions, for walks over many cycles.
    static BudgetCycle cycleAfter(const BudgetCycle& cycle);

    // The 1-based index of `date` within the cycle; 0 the day before its
    // start, negative earlier, beyond the length after it.
    static int daysPassed(const QDate& date, const BudgetCycle& cycle);
    // Days left counting `date` itself; 0 after the cycle.
    static int remainingDays(const QDate& date, const BudgetCycle& cycle);

    // The first day of the cycle that begins in that month: the start day,
    // or the month's last day when the month is shorter or the flag is set.
    static QDate cycleStartDate(int year, int month, int startDay, bool useLastDayOfMonth);
};

}  // namespace quillet
