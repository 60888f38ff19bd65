/*
 * Builds the statistics from a row and prints them. A null counter becomes 0 and a null time stays
 * unset, so a partly filled row still maps to an entity. The small helpers ahead of the mapping
 * hold these conversions.
 */
#include "features/challenge/domain/user_stats_entity.h"

#include "core/time/instant.h"
#include "models/row_values.h"

namespace quillet {

namespace {

// Null stays nullopt instead of 0, which would turn into a moment around 1 January 1970 and look
// like a real mark.
std::optional<QDateTime> millisecondsAt(const Row& row, const QString& column) {
    const std::optional<qint64> ms = RowValues::optionalInteger(row, column);
    if (!ms) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms);
}

// The 64-bit column value is narrowed to int, so counters must fit its range.
int counter(const Row& row, const QString& column) { return int(RowValues::optionalInteger(row, column).value_or(0)); }

QString text(const std::optional<QDateTime>& time) {
    return time ? Instant::fromDateTime(*time).toIso8601() : QStringLiteral("null");
}

// An int argument would also pick this overload and print true or false, so the counters go
// straight to arg().
QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

UserStatsEntity UserStatsEntity::fromMap(const Row& row) {
    UserStatsEntity stats;
    stats.id = RowValues::optionalInteger(row, QStringLiteral("id"));
    stats.currentStreak = counter(row, QStringLiteral("current_streak"));
    stats.bestStreak = counter(row, QStringLiteral("best_streak"));
    stats.lastNoSpendDate = millisecondsAt(row, QStringLiteral("last_no_spend_date"));
    // This column is read as an Instant and made local, whereas the other times are plain
    // milliseconds.
    if (const std::optional<Instant> updated = RowValues::optionalTime(row, QStringLiteral("updated_at")))
        stats.updatedAt = updated->toLocal().toDateTime();
    stats.previousBestStreak = counter(row, QStringLiteral("previous_best_streak"));
    stats.lastCelebrationShownAt = millisecondsAt(row, QStringLiteral("last_celebration_shown_at"));
    stats.consecutiveOverBudgetDays = counter(row, QStringLiteral("consecutive_over_budget_days"));
    stats.lastEndedStreak = counter(row, QStringLiteral("last_ended_streak"));
    stats.streakEndedNotified = RowValues::flag(row, QStringLiteral("streak_ended_notified"));
    stats.lastOverBudgetShownAt = millisecondsAt(row, QStringLiteral("last_over_budget_shown_at"));
    stats.overBudgetShownWhenMonthlyExhausted = RowValues::flag(row, QStringLiteral("over_budget_shown_when_monthly_exhausted"));
    return stats;
}

QString UserStatsEntity::toString() const {
    // Two templates, each numbered from %1 and filled before the + joins them. arg() replaces the
    // lowest marker left, so a new field must keep the argument order in step with the markers.
    return QStringLiteral("UserStatsEntity(id: %1, currentStreak: %2, bestStreak: %3, lastNoSpendDate: %4, updatedAt: %5, "
                          "previousBestStreak: %6, lastCelebrationShownAt: %7, consecutiveOverBudgetDays: %8, lastEndedStreak: %9, ")
               .arg(id ? QString::number(*id) : QStringLiteral("null"))
               .arg(currentStreak)
               .arg(bestStreak)
               .arg(text(lastNoSpendDate), text(updatedAt))
               .arg(previousBestStreak)
               .arg(text(lastCelebrationShownAt))
               .arg(consecutiveOverBudgetDays)
               .arg(lastEndedStreak) +
           QStringLiteral("streakEndedNotified: %1, lastOverBudgetShownAt: %2, overBudgetShownWhenMonthlyExhausted: %3)")
               .arg(text(streakEndedNotified), text(lastOverBudgetShownAt), text(overBudgetShownWhenMonthlyExhausted));
}

}  // namespace quillet
