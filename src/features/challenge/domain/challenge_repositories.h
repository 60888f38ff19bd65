#pragma once

#include "base/result.h"
#include "features/challenge/domain/no_spend_day_entity.h"
#include "features/challenge/domain/user_stats_entity.h"

#include <QList>

#include <optional>

namespace quillet {

// The no-spend days that synchronisation brought; read only on the desktop.
class NoSpendDayRepository {
public:
    virtual ~NoSpendDayRepository() = default;
    virtual Result<QList<NoSpendDayEntity>> getAll() = 0;  // newest first
    virtual Result<QList<NoSpendDayEntity>> getByMonth(int year, int month) = 0;  // oldest first
};

// The user's statistics row that synchronisation brought; read only.
class StreakRepository {
public:
    virtual ~StreakRepository() = default;
    virtual Result<std::optional<UserStatsEntity>> getUserStats() = 0;
};

}  // namespace quillet
