#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>

namespace quillet {

// The span over which one budget amount is spent: from local midnight of its
// first day to one millisecond before the next cycle starts. Never stored;
// BudgetCycleService recomputes it. The picker also builds cycles cut to a
// range, which keep the settings that produced them.
struct BudgetCycle {
    QDateTime start;
    QDateTime end;
    int startDay = 1;
    bool useLastDayOfMonth = false;

    // Calendar days from the first to the last day, so a daylight-saving
    // change inside the cycle neither adds nor drops a day.
    int totalDays() const { return int(start.toLocalTime().date().daysTo(end.toLocalTime().date())) + 1; }
    // "2025-05-25": the local date of the start; keys per-cycle data.
    QString cycleId() const;
    int cycleMonth() const { return start.toLocalTime().date().month(); }
    int cycleYear() const { return start.toLocalTime().date().year(); }
    // Both ends inclusive.
    bool contains(const QDateTime& instant) const { return instant >= start && instant <= end; }

    // "BudgetCycle(2025-05-25, <start> ~ <end>, startDay=25, useLastDay=false, 31 days)", for logs.
    QString toString() const;

    bool operator==(const BudgetCycle& other) const {
        return start == other.start && end == other.end && startDay == other.startDay &&
               useLastDayOfMonth == other.useLastDayOfMonth;
    }
};

size_t qHash(const BudgetCycle& cycle, size_t seed = 0);

// The cycles that overlap `from` to `to` (both inclusive), in their order.
QList<BudgetCycle> cyclesOverlapping(const QList<BudgetCycle>& cycles, const QDateTime& from, const QDateTime& to);

}  // namespace quillet
