/*
 * Marks whether a budget cycle begins and ends within one calendar month, and prints the result as
 * text.
 */
#include "features/dashboard/domain/cycle_boundary.h"

#include "core/time/calendar.h"
#include "core/time/instant.h"

namespace quillet {

namespace {

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

CycleBoundary CycleBoundary::of(const BudgetCycle& cycle, const QDate& month) {
    const QDateTime monthStart = calendar::startOfDay(calendar::firstDayOfMonth(month));
    const QDateTime monthEnd = calendar::endOfDay(calendar::lastDayOfMonth(month));
    // Both limits are inclusive. For April, a cycle from 25 March to 24 April gives false for its
    // start and true for its end; one reaching past April on both sides gives false twice.
    const auto inMonth = [&](const QDateTime& instant) { return instant >= monthStart && instant <= monthEnd; };
    return {cycle.start, cycle.end, cycle.cycleId(), inMonth(cycle.start), inMonth(cycle.end)};
}

QString CycleBoundary::toString() const {
    return QStringLiteral("CycleBoundary(%1, %2~%3, startsInMonth=%4, endsInMonth=%5)")
        .arg(cycleId, Instant::fromDateTime(start).toIso8601(), Instant::fromDateTime(end).toIso8601(),
             flag(startsInMonth), flag(endsInMonth));
}

}  // namespace quillet
