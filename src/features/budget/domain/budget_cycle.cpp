/*
 * Gives a budget cycle its text forms and its hash, and filters cycle lists by time range; the id
 * is built from the local start date and reused in the log text.
 */
#include "features/budget/domain/budget_cycle.h"

#include "core/time/instant.h"

namespace quillet {

QString BudgetCycle::cycleId() const {
    // The date is taken after converting to local time: a start of 15:00 UTC on 24 May is 25 May
    // at UTC+9, giving "2025-05-25".
    const QDate date = start.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString BudgetCycle::toString() const {
    return QStringLiteral("BudgetCycle(%1, %2 ~ %3, startDay=%4, useLastDay=%5, %6 days)")
        .arg(cycleId(), Instant::fromDateTime(start).toIso8601(), Instant::fromDateTime(end).toIso8601())
        .arg(startDay)
        .arg(useLastDayOfMonth ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(totalDays());
}

size_t qHash(const BudgetCycle& cycle, size_t seed) {
    // Equal cycles start at the same moment; the end would cost a second
    // local-time conversion and seldom tells two starts' cycles apart.
    return qHashMulti(seed, cycle.start.toMSecsSinceEpoch(), cycle.startDay, cycle.useLastDayOfMonth);
}

QList<BudgetCycle> cyclesOverlapping(const QList<BudgetCycle>& cycles, const QDateTime& from, const QDateTime& to) {
    QList<BudgetCycle> overlapping;
    for (const BudgetCycle& cycle : cycles) {
        // A cycle that ends exactly at `from` or starts exactly at `to` is kept.
        if (!(cycle.end < from || cycle.start > to)) overlapping.append(cycle);
    }
    return overlapping;
}

}  // namespace quillet
