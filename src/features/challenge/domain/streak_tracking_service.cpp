/*
 * Passes on a failed read and turns a successful one without a row into statistics with zero
 * counters.
 */
#include "features/challenge/domain/streak_tracking_service.h"

namespace quillet {

Result<UserStatsEntity> StreakTrackingService::getCurrentStats() {
    const Result<std::optional<UserStatsEntity>> stats = _streaks->getUserStats();
    if (stats.isFailure()) return stats.failure();
    return Success<UserStatsEntity>{stats.value().value_or(UserStatsEntity{})};
}

}  // namespace quillet
