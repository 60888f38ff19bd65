#pragma once

#include "features/challenge/domain/challenge_repositories.h"

#include <QDateTime>

namespace quillet {

// Reads of `no_spend_days` and `user_stats` on the connection start-up
// opened; database errors reach the caller. Soft-deleted rows never show.
class NoSpendDayDataSource {
public:
    QList<NoSpendDayEntity> getAll();
    QList<NoSpendDayEntity> getByMonth(int year, int month);
    // Both ends included.
    QList<NoSpendDayEntity> getByDateRange(const QDateTime& start, const QDateTime& end);
};

class StreakDataSource {
public:
    std::optional<UserStatsEntity> getUserStats();
};

// The repositories turn every error into a Failure with the phone's texts.
class NoSpendDayRepositoryImpl : public NoSpendDayRepository {
public:
    Result<QList<NoSpendDayEntity>> getAll() override;
    Result<QList<NoSpendDayEntity>> getByMonth(int year, int month) override;

private:
    NoSpendDayDataSource _source;
};

class StreakRepositoryImpl : public StreakRepository {
public:
    Result<std::optional<UserStatsEntity>> getUserStats() override;

private:
    StreakDataSource _source;
};

}  // namespace quillet
