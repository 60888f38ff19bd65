#pragma once

#include "features/challenge/domain/challenge_repositories.h"

#include <memory>

namespace quillet {

class StreakTrackingService;

// What not spending saved: in a month, in the current streak, in all.
struct SavingsEntity {
    int monthlyNoSpendDays = 0;
    qint64 monthlySavings = 0;
    qint64 streakSavings = 0;
    qint64 totalSavings = 0;

    // "SavingsEntity(monthlyNoSpendDays: 2, monthlySavings: ..., streakSavings: ..., totalSavings: ...)"
    QString toString() const;
    bool operator==(const SavingsEntity&) const = default;
};

// Sums of `daily_budget_saved` over the no-spend days the phone recorded.
class SavingsCalculatorService {
public:
    SavingsCalculatorService(std::shared_ptr<NoSpendDayRepository> days, std::shared_ptr<StreakTrackingService> streaks)
        : _days(std::move(days)), _streaks(std::move(streaks)) {}

    Result<SavingsEntity> getCurrentMonthSavings();
    // A failing streak or total sum counts as 0 there instead of failing.
    Result<SavingsEntity> calculateMonthlySavings(int year, int month);
    Result<qint64> calculateTotalSavings();
    // The days from `lastNoSpendDate` back over `currentStreak` calendar days.
    Result<qint64> calculateCurrentStreakSavings();

private:
    std::shared_ptr<NoSpendDayRepository> _days;
    std::shared_ptr<StreakTrackingService> _streaks;
};

}  // namespace quillet
