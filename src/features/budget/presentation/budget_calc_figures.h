#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/dashboard/domain/daily_budget_entity.h"

#include <QDateTime>

#include <optional>

namespace quillet {

// The numbers behind the budget report's "Budget Calculation": how today's
// amount comes about in each budget mode. Pure, so every edge case can be
// checked without a screen.

// Days of the cycle: the entity's cycle length, else its days in the month.
int calcCycleDays(const DailyBudgetEntity& entity);

// Monthly mode: what the cycle will end with at today's average pace.
struct MonthlyProjection {
    int elapsedDays = 0;  // clamped to 0..days
    double averagePerDay = 0;
    qint64 projectedSpending = 0;
    qint64 projectedEndBalance = 0;
};
MonthlyProjection monthlyProjection(const DailyBudgetEntity& entity, qint64 totalSpent);

// Daily modes: the amount a day starts with and whether the set amount
// differs from what this cycle would derive.
struct DailyBase {
    qint64 derivedRate = 0;
    qint64 base = 0;
    bool showSeedNote = false;
};
DailyBase dailyBase(const DailyBudgetEntity& entity);

// Rolling daily mode: days from the cycle's first through today (1..days),
// what they were allotted and what was spent before today.
struct RollingAllotment {
    int daysSoFar = 1;
    qint64 allotted = 0;
    qint64 spentBeforeToday = 0;
};
RollingAllotment rollingAllotment(const DailyBudgetEntity& entity);

// Without today's budget: elapsed days by calendar date and the balance the
// cycle heads for.
struct SimpleProjection {
    int totalDays = 1;
    int elapsedDays = 1;
    qint64 projectedBalance = 0;
};
SimpleProjection simpleProjection(const BudgetCycle& cycle, qint64 totalBudget, qint64 totalSpent, const QDateTime& now);

// Rounds to the nearest whole amount, halves away from zero.
qint64 roundAmount(double value);

}  // namespace quillet
