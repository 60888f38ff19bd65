#pragma once

#include "core/database/row.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

// The no-spend streak and the encouragement bookkeeping the phone keeps;
// the desktop only reads it. The default value stands for no row.
struct UserStatsEntity {
    std::optional<qint64> id;
    int currentStreak = 0;
    int bestStreak = 0;
    std::optional<QDateTime> lastNoSpendDate;
    std::optional<QDateTime> updatedAt;
    int previousBestStreak = 0;
    std::optional<QDateTime> lastCelebrationShownAt;
    int consecutiveOverBudgetDays = 0;
    int lastEndedStreak = 0;
    bool streakEndedNotified = false;
    std::optional<QDateTime> lastOverBudgetShownAt;
    bool overBudgetShownWhenMonthlyExhausted = false;

    static UserStatsEntity fromMap(const Row& row);
    // "UserStatsEntity(id: ..., currentStreak: ..., ...)"
    QString toString() const;
    bool operator==(const UserStatsEntity&) const = default;
};

}  // namespace quillet
