#include "features/budget/domain/budget_cycle_picker.h"

#include "features/budget/domain/budget_cycle_service.h"
#include "features/budget/domain/budget_entity.h"

#include <QSet>

#include <algorithm>

namespace quillet {

namespace {

constexpr int kMaxCyclesPerRange = 240;
constexpr int kBackfillYears = 19;
constexpr int kReachBackYears = 5;

struct Segment {
    BudgetHistoryEntity entry;
    QDateTime start;
};

QDateTime firstOfMonthYearsBefore(const QDateTime& instant, int years) {
    const QDate date = instant.toLocalTime().date();
    return QDate(date.year() - years, date.month(), 1).startOfDay();
}

// The last change of each local day, oldest first.
QList<BudgetHistoryEntity> collapseSameDayHistories(const QList<BudgetHistoryEntity>& oldestFirst) {
    QList<BudgetHistoryEntity> kept;
    QDate keptDay;
    for (const BudgetHistoryEntity& row : oldestFirst) {
        const QDate day = row.createdAt.toLocalTime().date();
        if (!kept.isEmpty() && keptDay == day)
            kept.last() = row;
        else
            kept.append(row);
        keptDay = day;
    }
    return kept;
}

QList<BudgetCycle> dedupeAndSort(const QList<BudgetCycle>& cycles) {
    // A walk's list comes in rising starts, so it holds no two equal cycles
    // and is already in order; only a list that is not needs the set (whose
    // hash converts both bounds of every cycle).
    const auto notRising = [](const BudgetCycle& a, const BudgetCycle& b) { return !(a.start < b.start); };
    if (std::adjacent_find(cycles.begin(), cycles.end(), notRising) == cycles.end()) return cycles;
    QSet<BudgetCycle> seen;
    QList<BudgetCycle> unique;
    for (const BudgetCycle& cycle : cycles) {
        if (seen.contains(cycle)) continue;
        seen.insert(cycle);
        unique.append(cycle);
    }
    std::stable_sort(unique.begin(), unique.end(), [](const BudgetCycle& a, const BudgetCycle& b) { return a.start < b.start; });
    return unique;
}

// The current cycle appears once and whole; cycles overlapping it are cut
// back to end before it, or dropped when they start inside it.
QList<BudgetCycle> enforceSingleCurrentCycle(const QList<BudgetCycle>& cycles, const BudgetCycle& current) {
    QList<BudgetCycle> kept;
    for (const BudgetCycle& cycle : cycles) {
        if (cycle == current) continue;
        if (cycle.end < current.start || cycle.start > current.end) {
            kept.append(cycle);
            continue;
        }
        if (cycle.start >= current.start) continue;
        BudgetCycle cut = cycle;
        cut.end = std::min(cycle.end, current.start.addMSecs(-1));
        if (cut.end >= cut.start) kept.append(cut);
    }
    kept.append(current);
    return dedupeAndSort(kept);
}

using Window = std::optional<BudgetCyclePicker::Window>;

QList<BudgetCycle> backfillToEarliestExpense(const std::optional<QDateTime>& from, const QDateTime& now, int startDay,
                                             bool useLastDayOfMonth, const Window& window) {
    const BudgetCycle current = BudgetCycleService::cycleContaining(now, startDay, useLastDayOfMonth);
    if (!from || *from >= current.start) return {current};
    QList<BudgetCycle> cycles;
    const BudgetCycle first = BudgetCycleService::cycleContaining(*from, startDay, useLastDayOfMonth);
    BudgetCyclePicker::addClippedCyclesInRange(cycles, current.end, first.start, startDay, useLastDayOfMonth, window);
    const bool holdsNow = std::any_of(cycles.begin(), cycles.end(), [&](const BudgetCycle& c) { return c.contains(now); });
    if (!holdsNow) cycles.append(current);
    return cycles;
}

int monthIndex(const QDate& date) { return date.year() * 12 + date.month(); }

}  // namespace

void BudgetCyclePicker::addClippedCyclesInRange(QList<BudgetCycle>& cycles, const QDateTime& rangeEnd,
                                                const QDateTime& rangeStart, int startDay, bool useLastDayOfMonth,
                                                const std::optional<Window>& window) {
    if (rangeEnd < rangeStart) return;
    const int day = clampStartDay(startDay);
    QDateTime start = BudgetCycleService::cycleStartContaining(rangeStart, day, useLastDayOfMonth);
    int first = 0;
    QDateTime last = rangeEnd;
    if (window) {
        // The walk's cycles tile the time one per month, so the one holding
        // the window's start is found directly, and its place in the walk
        // (which stops after 240) is its month's distance from the first.
        if (window->from > rangeStart) {
            const QDateTime holding = BudgetCycleService::cycleStartContaining(window->from, day, useLastDayOfMonth);
            first = monthIndex(holding.date()) - monthIndex(start.date());
            start = holding;
        }
        last = std::min(rangeEnd, window->to);
    }
    // Each cycle starts at the moment that ended the one before, so the walk
    // (what cycleAfter gives, step by step) converts one day start per cycle.
    // A cycle start is local midnight, whose date is its own.
    QDate firstDay = start.date();
    for (int i = first; i < kMaxCyclesPerRange && start <= last; ++i) {
        const QDate following = QDate(firstDay.year(), firstDay.month(), 1).addMonths(1);
        const QDate nextFirstDay = BudgetCycleService::cycleStartDate(following.year(), following.month(), day, useLastDayOfMonth);
        const QDateTime nextStart = nextFirstDay.startOfDay();
        const QDateTime clippedStart = std::max(start, rangeStart);
        const QDateTime clippedEnd = std::min(nextStart.addMSecs(-1), rangeEnd);
        if (clippedEnd >= clippedStart) cycles.append(BudgetCycle{clippedStart, clippedEnd, day, useLastDayOfMonth});
        firstDay = nextFirstDay;
        start = nextStart;
    }
}

QList<BudgetCycle> BudgetCyclePicker::listAllCycles(const QList<BudgetHistoryEntity>& historyNewestFirst,
                                                    const EarliestExpense& earliest, const CurrentSettings& current,
                                                    const QDateTime& now) {
    return listCycles(historyNewestFirst, earliest, current, now, std::nullopt);
}

QList<BudgetCycle> BudgetCyclePicker::cyclesOverlapping(const QList<BudgetHistoryEntity>& historyNewestFirst,
                                                        const EarliestExpense& earliest, const CurrentSettings& current,
                                                        const QDateTime& now, const Window& window) {
    // Every step after the walk keeps or drops a cycle on its own (or cuts
    // it shorter), so the walk near the window gives the same cycles there.
    return quillet::cyclesOverlapping(listCycles(historyNewestFirst, earliest, current, now, window), window.from, window.to);
}

QList<BudgetCycle> BudgetCyclePicker::listCycles(const QList<BudgetHistoryEntity>& historyNewestFirst,
                                                 const EarliestExpense& earliest, const CurrentSettings& current,
                                                 const QDateTime& now, const std::optional<Window>& window) {
    QList<BudgetHistoryEntity> oldestFirst(historyNewestFirst.rbegin(), historyNewestFirst.rend());
    const QList<BudgetHistoryEntity> collapsed = collapseSameDayHistories(oldestFirst);

    std::optional<QDateTime> backfillStart;
    if (earliest.date) backfillStart = std::max(*earliest.date, firstOfMonthYearsBefore(now, kBackfillYears));

    if (collapsed.isEmpty())
        return backfillToEarliestExpense(backfillStart, now, current.startDay, current.useLastDayOfMonth, window);

    QList<BudgetHistoryEntity> kept;
    for (const BudgetHistoryEntity& row : collapsed) {
        if (row.createdAt <= now) kept.append(row);
    }
    if (current.exists && (kept.isEmpty() || kept.last().startDay != current.startDay ||
                           kept.last().useLastDayOfMonth != current.useLastDayOfMonth)) {
        kept.append(BudgetHistoryEntity{std::nullopt, current.budget, current.startDay, current.useLastDayOfMonth, now});
    }
    if (kept.isEmpty()) return backfillToEarliestExpense(backfillStart, now, current.startDay, current.useLastDayOfMonth, window);

    QDateTime reachBack = firstOfMonthYearsBefore(kept.first().createdAt, kReachBackYears);
    if (backfillStart && *backfillStart < reachBack) reachBack = *backfillStart;

    QList<Segment> segments;
    for (int i = 0; i < kept.size(); ++i) {
        const BudgetHistoryEntity& row = kept[i];
        const QDateTime anchor = i == 0 ? reachBack : row.createdAt;
        const QDateTime start = BudgetCycleService::cycleStartContaining(anchor, row.startDay, row.useLastDayOfMonth);
        // A later change whose cycle begins earlier replaces the segments it reaches back over.
        while (!segments.isEmpty() && !(segments.last().start < start)) segments.removeLast();
        segments.append(Segment{row, start});
    }

    QList<BudgetCycle> cycles;
    for (int i = 0; i < segments.size(); ++i) {
        const Segment& segment = segments[i];
        const QDateTime rangeEnd =
            i + 1 < segments.size()
                ? segments[i + 1].start.addMSecs(-1)
                : BudgetCycleService::cycleContaining(now, segment.entry.startDay, segment.entry.useLastDayOfMonth).end;
        addClippedCyclesInRange(cycles, rangeEnd, segment.start, segment.entry.startDay, segment.entry.useLastDayOfMonth, window);
    }
    cycles = dedupeAndSort(cycles);
    const BudgetCycle currentCycle = BudgetCycleService::cycleContaining(now, current.startDay, current.useLastDayOfMonth);
    cycles = enforceSingleCurrentCycle(cycles, currentCycle);

    if (!earliest.asked || earliest.failed) return cycles;
    const QDateTime filterDate = earliest.date.value_or(now);
    QList<BudgetCycle> filtered;
    for (const BudgetCycle& cycle : cycles) {
        if (cycle.contains(now) || !(cycle.end < filterDate)) filtered.append(cycle);
    }
    return filtered;
}

}  // namespace quillet
