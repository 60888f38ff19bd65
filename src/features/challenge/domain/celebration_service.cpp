/*
 * Runs the statistics row through a series of checks, where the first that applies ends the call
 * with no event; a row that passes them all yields the encouragement. A failed read is passed on,
 * while a missing row just means no event.
 */
#include "features/challenge/domain/celebration_service.h"

#include "platform/clock/clock.h"

namespace quillet {

QString ConsecutiveOverBudgetEncouragement::toString() const {
    return QStringLiteral("CelebrationEvent.consecutiveOverBudget(days: %1)").arg(days);
}

Result<std::optional<CelebrationEvent>> CelebrationService::checkCelebration(bool budgetExhausted) {
    using Answer = std::optional<CelebrationEvent>;
    const Result<std::optional<UserStatsEntity>> read = _streaks->getUserStats();
    if (read.isFailure()) return read.failure();
    if (!read.value()) return Success<Answer>{std::nullopt};
    const UserStatsEntity& stats = *read.value();
    const QDate today = Clock::current().now().date();

    // Local calendar days are compared, so a mark set at 23:50 no longer blocks at 00:10.
    if (stats.lastCelebrationShownAt && stats.lastCelebrationShownAt->toLocalTime().date() == today) return Success<Answer>{std::nullopt};
    if (stats.consecutiveOverBudgetDays < kMinimumOverBudgetDays) return Success<Answer>{std::nullopt};
    // Shown on 5 March with the budget exhausted, it stays away on 20 March and may return on 1
    // April. With `budgetExhausted` false this check is skipped.
    if (budgetExhausted && stats.overBudgetShownWhenMonthlyExhausted && stats.lastOverBudgetShownAt) {
        const QDate shown = stats.lastOverBudgetShownAt->toLocalTime().date();
        if (shown.year() == today.year() && shown.month() == today.month()) return Success<Answer>{std::nullopt};
    }
    return Success<Answer>{CelebrationEvent{ConsecutiveOverBudgetEncouragement{stats.consecutiveOverBudgetDays}}};
}

}  // namespace quillet
