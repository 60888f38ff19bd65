#pragma once

#include "features/challenge/domain/challenge_repositories.h"

#include <memory>

namespace quillet {

// The user's statistics, never absent: without a row, the default ones.
class StreakTrackingService {
public:
    explicit StreakTrackingService(std::shared_ptr<StreakRepository> streaks) : _streaks(std::move(streaks)) {}

    Result<UserStatsEntity> getCurrentStats();

private:
    std::shared_ptr<StreakRepository> _streaks;
};

}  // namespace quillet
