#include "features/dashboard/domain/calendar_month_builder.h"

#include "core/rounding.h"
#include "core/time/calendar.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/budget/domain/daily_limit_formula.h"
#include "platform/clock/clock.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace quillet {

namespace {

// A bound as QDateTime orders it: an invalid time before every valid one.
qint64 calendarComparableMs(const QDateTime& time) {
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// A cycle that touches the month, with what the build learns about it.
struct MonthCycle {
    BudgetCycle cycle;
    qint64 budget = 0;   // as the source gave it
    qint64 running = 0;  // counted spending of the cycle before the day being built
    // Its bounds and days worked out once: each day of the month asks.
    qint64 startMs = 0;
    qint64 endMs = 0;
    QDate firstDay;
    int totalDays = 0;

    void learnBounds() {
        startMs = calendarComparableMs(cycle.start);
        endMs = calendarComparableMs(cycle.end);
        firstDay = cycle.start.toLocalTime().date();
        totalDays = cycle.totalDays();
    }
    bool contains(qint64 instantMs) const { return instantMs >= startMs && instantMs <= endMs; }
    // BudgetCycleService::remainingDays.
    int remainingDays(const QDate& day) const {
        return std::max(0, totalDays - (int(firstDay.daysTo(day)) + 1) + 1);
    }
};

// The three whole-number sums of one day.
struct DaySums {
    qint64 total = 0;     // every expense
    qint64 included = 0;  // not excluded from the budget
    qint64 counted = 0;   // ... and of a category the day's filter counts
};

QDate localDateOf(const DaySpendingEntry& expense) { return QDateTime::fromMSecsSinceEpoch(expense.dateMs).date(); }

// The running whole-number sum plus a real amount, rounded at each step, so
// two expenses of 0.5 make 2 and not 1.
qint64 addRounded(qint64 sum, double amount) { return roundHalfAwayFromZero(double(sum) + amount); }

// The state of one build: the source, whether it is strict, and the settings
// of each date read so far (also when there were none), so each date is asked
// once.
class MonthBuild {
public:
    explicit MonthBuild(LedgerCalendarSource& source) : _source(source) {}

    // A strict source's failure ends the build; the others fall back.
    template <typename T>
    T valueOr(const Result<T>& result, T fallback) const {
        if (result.isSuccess()) return result.value();
        if (_source.isStrict()) throw CalendarStateError(result.message());
        return fallback;
    }

    QCoro::Task<std::optional<CalendarBudgetSettings>> settingsOn(QDate day) {
        const auto known = _settings.constFind(day);
        if (known != _settings.constEnd()) co_return known.value();
        const Result<std::optional<CalendarBudgetSettings>> read = co_await _source.settingsAt(day.startOfDay());
        const std::optional<CalendarBudgetSettings> settings = valueOr(read, std::optional<CalendarBudgetSettings>{});
        _settings.insert(day, settings);
        co_return settings;
    }

    QCoro::Task<bool> counts(QDate day, QString categoryId) {
        const std::optional<CalendarBudgetSettings> settings = co_await settingsOn(day);
        co_return countsUnder(settings, categoryId);
    }

    // What settingsOn() gives for a day it has read already, without a
    // coroutine (the month asks per expense); null for a day not read yet.
    const std::optional<CalendarBudgetSettings>* knownSettingsOn(const QDate& day) const {
        const auto known = _settings.constFind(day);
        return known == _settings.constEnd() ? nullptr : &known.value();
    }
    std::optional<bool> countsIfKnown(const QDate& day, const QString& categoryId) const {
        const std::optional<CalendarBudgetSettings>* known = knownSettingsOn(day);
        if (!known) return std::nullopt;
        return countsUnder(*known, categoryId);
    }

    // The cycles that overlap the month, in the order first met; one per
    // cycle id (a later one of the same id replaces the first in place).
    QCoro::Task<std::vector<MonthCycle>> cyclesOfMonth(QDateTime monthStart, QDateTime monthEnd, QDateTime now) {
        std::vector<MonthCycle> kept;
        const auto keep = [&kept](const BudgetCycle& cycle) {
            const QString id = cycle.cycleId();
            const auto same = std::find_if(kept.begin(), kept.end(),
                                           [&id](const MonthCycle& other) { return other.cycle.cycleId() == id; });
            if (same != kept.end()) same->cycle = cycle;
            else kept.push_back(MonthCycle{cycle});
        };
        const Result<QList<BudgetCycle>> listed = co_await _source.listCyclesOverlapping(now, monthStart, monthEnd);
        const QList<BudgetCycle> all = valueOr(listed, QList<BudgetCycle>{});
        for (const BudgetCycle& cycle : all) {
            if (cycle.end < monthStart || cycle.start > monthEnd) continue;
            keep(cycle);
        }
        if (kept.empty()) {
            // A failed lookup here only leaves that cycle out, strict or not.
            const Result<BudgetCycle> atStart = co_await _source.cycleAt(monthStart);
            if (atStart.isSuccess()) keep(atStart.value());
            const Result<BudgetCycle> atEnd = co_await _source.cycleAt(monthEnd);
            if (atEnd.isSuccess()) keep(atEnd.value());
        }
        if (kept.empty()) keep(BudgetCycle{monthStart, monthEnd, 1, false});
        co_return kept;
    }

private:
    static bool countsUnder(const std::optional<CalendarBudgetSettings>& settings, const QString& categoryId) {
        return !settings || settings->counts(categoryId);
    }

    LedgerCalendarSource& _source;
    QHash<QDate, std::optional<CalendarBudgetSettings>> _settings;
};

// Among the cycles holding the instant, the one that starts last (the first
// met on equal starts).
MonthCycle* cycleHolding(std::vector<MonthCycle>& cycles, qint64 instantMs) {
    MonthCycle* found = nullptr;
    for (MonthCycle& candidate : cycles) {
        if (!candidate.contains(instantMs)) continue;
        if (!found || candidate.startMs > found->startMs) found = &candidate;
    }
    return found;
}

qint64 limitOn(const QDate& day, const MonthCycle& cycle, const std::optional<CalendarBudgetSettings>& settings) {
    const int remaining = cycle.remainingDays(day);
    if (remaining < 1) return 0;
    const std::optional<qint64> seed = settings ? settings->dailySeedAmount : std::nullopt;
    const qint64 limit = DailyLimitFormula::computeBaseDailyLimit(
        std::max<qint64>(0, cycle.budget), seed, cycle.totalDays, settings && settings->isCumulative,
        seed && *seed >= 1, remaining, cycle.running);
    return std::max<qint64>(0, limit);
}

}  // namespace

QCoro::Task<CalendarMonthData> buildCalendarMonthData(QDate anyDayOfMonth, LedgerCalendarSource& source) {
    const QDate first = calendar::firstDayOfMonth(anyDayOfMonth);
    const QDate last = calendar::lastDayOfMonth(anyDayOfMonth);
    const QDateTime monthStart = calendar::startOfDay(first);
    const QDateTime monthEnd(last, QTime(23, 59, 59));
    const QDateTime now = Clock::current().now();
    const QDate today = now.date();
    MonthBuild build(source);

    std::vector<MonthCycle> cycles = co_await build.cyclesOfMonth(monthStart, monthEnd, now);
    for (MonthCycle& month : cycles) month.learnBounds();
    const QSet<int> paymentDays = co_await source.paymentDaysInMonth(first);

    for (MonthCycle& month : cycles) {
        if (month.cycle.start < monthStart) {
            const Result<QList<DaySpendingEntry>> read = co_await source.spendingInRange(month.cycle.start, monthStart.addMSecs(-1));
            const QList<DaySpendingEntry> before = build.valueOr(read, QList<DaySpendingEntry>{});
            for (const DaySpendingEntry& expense : before) {
                if (expense.isExcludedFromBudget) continue;
                const QDate day = localDateOf(expense);
                // Not a co_await inside ?: (g++ 12 mishandles such temporaries).
                std::optional<bool> counted = build.countsIfKnown(day, expense.categoryId);
                if (!counted) counted = co_await build.counts(day, expense.categoryId);
                if (*counted) month.running += roundHalfAwayFromZero(expense.amount);
            }
        }
        const Result<qint64> budget = co_await source.budgetForCycle(month.cycle);
        month.budget = build.valueOr(budget, qint64{0});
    }

    const Result<QList<DaySpendingEntry>> monthRead = co_await source.spendingInRange(monthStart, monthEnd);
    if (monthRead.isFailure()) {
        if (source.isStrict()) throw CalendarStateError(monthRead.message());
        co_return CalendarMonthData{first, {}};
    }
    QHash<QDate, DaySums> sums;
    for (const DaySpendingEntry& expense : monthRead.value()) {
        const QDate day = localDateOf(expense);
        DaySums& daySums = sums[day];
        daySums.total = addRounded(daySums.total, expense.amount);
        if (expense.isExcludedFromBudget) continue;
        daySums.included = addRounded(daySums.included, expense.amount);
        std::optional<bool> counted = build.countsIfKnown(day, expense.categoryId);
        if (!counted) counted = co_await build.counts(day, expense.categoryId);
        if (*counted) daySums.counted = addRounded(daySums.counted, expense.amount);
    }

    CalendarMonthData result{first, {}};
    for (int dayNumber = 1; dayNumber <= last.day(); ++dayNumber) {
        const QDate date(first.year(), first.month(), dayNumber);
        const DaySums daySums = sums.value(date);
        CalendarDayData day;
        day.date = date;
        day.totalSpent = daySums.total;
        day.includedSpent = daySums.counted;
        day.hasExpense = daySums.total > 0;
        day.hasIncludedExpense = daySums.included > 0;
        day.isToday = date == today;
        MonthCycle* cycle = cycleHolding(cycles, calendar::startOfDay(date).toMSecsSinceEpoch());
        day.hasBudget = cycle && cycle->budget > 0;
        if (date > today) {
            // Future days carry no limit; only spending or a payment day shows.
            if (day.hasExpense || paymentDays.contains(dayNumber)) result.days.insert(date, day);
            continue;
        }
        if (cycle) {
            std::optional<CalendarBudgetSettings> settings;
            if (const std::optional<CalendarBudgetSettings>* known = build.knownSettingsOn(date)) settings = *known;
            else settings = co_await build.settingsOn(date);
            day.dailyBudget = limitOn(date, *cycle, settings);
        }
        result.days.insert(date, day);
        // Only now: a day's own spending never lowers its own limit.
        if (cycle) cycle->running += day.includedSpent;
    }
    co_return result;
}

}  // namespace quillet
