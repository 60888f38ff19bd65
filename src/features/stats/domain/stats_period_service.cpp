/*
 * Resolves a mode and an anchor into a period with local day bounds, and steps anchors forward and
 * back. An anchor may be any moment inside a period: the range functions snap it to the first day,
 * find the nominal last day and pass both to build, which cuts the effective end at today. Custom
 * spans and quick chips reach build through customRange. Nothing is stored between calls, so the
 * caller holds the anchor and passes the same `now` to calls whose results must agree.
 */
#include "features/stats/domain/stats_period_service.h"

#include "core/time/calendar.h"

#include <algorithm>

namespace quillet {

namespace {

QDate localDate(const QDateTime& instant) { return instant.toLocalTime().date(); }

// Callers pass days and months beyond the calendar, such as day 0 or month 13, and rely on
// normalizedDate to carry them into the neighbouring month or year. Building a QDate directly from
// such fields would give an invalid date.
QDateTime dayStart(int year, int month, int day) { return calendar::startOfDay(calendar::normalizedDate(year, month, day)); }
QDateTime dayEnd(int year, int month, int day) { return calendar::endOfDay(calendar::normalizedDate(year, month, day)); }
QDateTime dayEnd(const QDateTime& instant) { return calendar::endOfDay(localDate(instant)); }

// The last day of the period of `mode` that begins on `anchor`.
QDateTime periodEnd(StatsPeriodMode mode, const QDate& anchor) {
    switch (mode) {
        case StatsPeriodMode::weekly: return dayEnd(anchor.year(), anchor.month(), anchor.day() + 6);
        // Day 0 of the next month is the last day of this one, whatever its length; in December,
        // month 13 day 0 becomes December 31.
        case StatsPeriodMode::monthly: return dayEnd(anchor.year(), anchor.month() + 1, 0);
        case StatsPeriodMode::yearly:
        case StatsPeriodMode::custom: break;
    }
    return dayEnd(anchor.year(), 12, 31);
}

// The earlier date less n months, its day clamped to the target month's length.
QDate minusMonthsClamped(const QDate& date, int months) {
    // The first of the target month is built only to learn that month's length. March 31, 2025
    // less one month finds February with 28 days, so the day becomes 28 instead of spilling into
    // March.
    const QDate target = calendar::normalizedDate(date.year(), date.month() - months, 1);
    return calendar::normalizedDate(date.year(), date.month() - months, std::min(date.day(), target.daysInMonth()));
}

}  // namespace

StatsPeriodRange StatsPeriodService::build(StatsPeriodMode mode, const QDateTime& start, const QDateTime& end,
                                           const QDateTime& now) {
    // The nominal end stays in the range beside this one: on March 10 the month still ends on
    // March 31, while its effective end is the last moment of March 10.
    QDateTime effectiveEnd = std::min(end, dayEnd(now));
    // A period wholly in the future shows its first day.
    if (effectiveEnd < start) effectiveEnd = dayEnd(start);
    return StatsPeriodRange(mode, start, end, effectiveEnd);
}

StatsPeriodRange StatsPeriodService::resolve(StatsPeriodMode mode, const std::optional<QDateTime>& anchor,
                                             const QDateTime& now, const std::optional<StatsDateRange>& custom) {
    switch (mode) {
        case StatsPeriodMode::weekly: return weeklyRange(anchor.value_or(weekAnchor(now)), now);
        case StatsPeriodMode::monthly: return monthlyRange(anchor.value_or(monthAnchor(now)), now);
        case StatsPeriodMode::yearly: return yearlyRange(anchor.value_or(yearAnchor(now)), now);
        case StatsPeriodMode::custom: break;
    }
    // A missing custom span ends in the current month, so the result's mode can differ from the
    // one asked for.
    if (custom) return customRange(custom->start, custom->end, now);
    return monthlyRange(monthAnchor(now), now);
}

StatsPeriodRange StatsPeriodService::weeklyRange(const QDateTime& anchor, const QDateTime& now) {
    // Snapping comes first because periodEnd counts six days from its argument and would run past
    // Sunday from any later weekday.
    const QDateTime start = weekAnchor(anchor);
    return build(StatsPeriodMode::weekly, start, periodEnd(StatsPeriodMode::weekly, start.date()), now);
}

StatsPeriodRange StatsPeriodService::monthlyRange(const QDateTime& anchor, const QDateTime& now) {
    const QDateTime start = monthAnchor(anchor);
    return build(StatsPeriodMode::monthly, start, periodEnd(StatsPeriodMode::monthly, start.date()), now);
}

StatsPeriodRange StatsPeriodService::yearlyRange(const QDateTime& anchor, const QDateTime& now) {
    const QDateTime start = yearAnchor(anchor);
    return build(StatsPeriodMode::yearly, start, periodEnd(StatsPeriodMode::yearly, start.date()), now);
}

StatsPeriodRange StatsPeriodService::customRange(const QDateTime& first, const QDateTime& second, const QDateTime& now) {
    const QDate a = localDate(first);
    const QDate b = localDate(second);
    // Only the dates matter: times of day are dropped and a reversed pair is swapped, so start
    // never follows end. Equal dates give a one-day span.
    const QDate from = std::min(a, b);
    const QDate to = std::max(a, b);
    return build(StatsPeriodMode::custom, calendar::startOfDay(from), calendar::endOfDay(to), now);
}

QDateTime StatsPeriodService::weekAnchor(const QDateTime& date) {
    const QDate day = localDate(date);
    // Qt numbers weekdays from Monday as 1 to Sunday as 7. Wednesday, May 1, 2024 gives day 1 - 3
    // + 1 = -1, which normalizes to Monday, April 29.
    return dayStart(day.year(), day.month(), day.day() - day.dayOfWeek() + 1);
}

QDateTime StatsPeriodService::monthAnchor(const QDateTime& date) {
    const QDate day = localDate(date);
    return dayStart(day.year(), day.month(), 1);
}

QDateTime StatsPeriodService::yearAnchor(const QDateTime& date) { return dayStart(localDate(date).year(), 1, 1); }

// Weekly steps keep the anchor's weekday, so a Monday anchor leads to a Monday; monthly and yearly
// steps land on the first day from any anchor. A period starting exactly at `now` counts as begun.
std::optional<QDateTime> StatsPeriodService::nextAnchor(StatsPeriodMode mode, const QDateTime& anchor, const QDateTime& now) {
    const QDate day = localDate(anchor);
    QDateTime next;
    switch (mode) {
        case StatsPeriodMode::weekly: next = dayStart(day.year(), day.month(), day.day() + 7); break;
        case StatsPeriodMode::monthly: next = dayStart(day.year(), day.month() + 1, 1); break;
        case StatsPeriodMode::yearly: next = dayStart(day.year() + 1, 1, 1); break;
        case StatsPeriodMode::custom: return std::nullopt;
    }
    // No stepping into a period that has not begun.
    if (next > now) return std::nullopt;
    return next;
}

Result<QDateTime> StatsPeriodService::previousAnchor(StatsPeriodMode mode, const QDateTime& anchor) {
    const QDate day = localDate(anchor);
    switch (mode) {
        case StatsPeriodMode::weekly: return Success<QDateTime>{dayStart(day.year(), day.month(), day.day() - 7)};
        case StatsPeriodMode::monthly: return Success<QDateTime>{dayStart(day.year(), day.month() - 1, 1)};
        case StatsPeriodMode::yearly: return Success<QDateTime>{dayStart(day.year() - 1, 1, 1)};
        case StatsPeriodMode::custom: break;
    }
    return Failure(QStringLiteral("StatsPeriodMode.") + statsPeriodModeName(mode) +
                   QStringLiteral(" 모드는 anchor 네비게이션 대상이 아니다"));
}

// Without a first data date there is nothing to go back to. From March 2025, data first seen on
// February 28 still allows a step, since February ends later that day; data first seen on March 1
// does not.
bool StatsPeriodService::canGoPrevious(StatsPeriodMode mode, const QDateTime& anchor,
                                       const std::optional<QDateTime>& firstDataDate) {
    if (mode == StatsPeriodMode::custom || !firstDataDate) return false;
    const Result<QDateTime> previous = previousAnchor(mode, anchor);
    if (previous.isFailure()) return false;
    // Back stops once the previous period ends before the first day with data.
    return periodEnd(mode, localDate(previous.value())) >= calendar::startOfDay(localDate(*firstDataDate));
}

StatsPeriodRange StatsPeriodService::quickChipRange(StatsQuickChip chip, const QDateTime& now) {
    const QDate today = localDate(now);
    if (chip == StatsQuickChip::thisYear) return customRange(dayStart(today.year(), 1, 1), calendar::startOfDay(today), now);
    const int months = chip == StatsQuickChip::last1Month ? 1 : chip == StatsQuickChip::last3Months ? 3 : 6;
    const QDate clamped = minusMonthsClamped(today, months);
    // The day after the clamped date starts the span, so the same day number is not counted twice:
    // one month back from March 15 runs February 16 to March 15. On March 31, 2025 the clamp gives
    // February 28 and the span starts on March 1.
    const QDateTime start = dayStart(clamped.year(), clamped.month(), clamped.day() + 1);
    return customRange(start, calendar::startOfDay(today), now);
}

}  // namespace quillet
