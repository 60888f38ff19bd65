#include "features/budget/presentation/budget_calc_figures.h"

#include <algorithm>
#include <cmath>

namespace quillet {

qint64 roundAmount(double value) { return qint64(std::llround(value)); }

int calcCycleDays(const DailyBudgetEntity& entity) {
    return entity.cycleLength >= 1 ? entity.cycleLength : entity.daysInMonth();
}

MonthlyProjection monthlyProjection(const DailyBudgetEntity& entity, qint64 totalSpent) {
    MonthlyProjection projection;
    const int days = calcCycleDays(entity);
    projection.elapsedDays = std::clamp(days - entity.remainingDays + 1, 0, std::max(days, 0));
    projection.averagePerDay = projection.elapsedDays < 1 ? 0.0 : double(totalSpent) / projection.elapsedDays;
    projection.projectedSpending = roundAmount(projection.averagePerDay * days);
    projection.projectedEndBalance = entity.availableLivingExpense - projection.projectedSpending;
    return projection;
}

DailyBase dailyBase(const DailyBudgetEntity& entity) {
    DailyBase daily;
    const int days = calcCycleDays(entity);
    daily.derivedRate = days < 1 ? 0 : roundAmount(double(entity.availableLivingExpense) / days);
    const bool seeded = entity.dailySeedAmount && *entity.dailySeedAmount >= 1;
    daily.base = seeded ? *entity.dailySeedAmount : daily.derivedRate;
    daily.showSeedNote = seeded && *entity.dailySeedAmount != daily.derivedRate;
    return daily;
}

RollingAllotment rollingAllotment(const DailyBudgetEntity& entity) {
    RollingAllotment allotment;
    const int days = calcCycleDays(entity);
    allotment.daysSoFar = days < 1 ? 1 : std::clamp(days - entity.remainingDays + 1, 1, days);
    allotment.spentBeforeToday = entity.monthlySpent - entity.spentToday;
    allotment.allotted = allotment.spentBeforeToday + entity.baseDailyLimitRaw;
    return allotment;
}

SimpleProjection simpleProjection(const BudgetCycle& cycle, qint64 totalBudget, qint64 totalSpent, const QDateTime& now) {
    SimpleProjection projection;
    projection.totalDays = std::max(cycle.totalDays(), 1);
    const qint64 sinceStart = cycle.start.toLocalTime().date().daysTo(now.toLocalTime().date()) + 1;
    projection.elapsedDays = int(std::clamp<qint64>(sinceStart, 1, projection.totalDays));
    const qint64 projected = roundAmount(double(totalSpent) / projection.elapsedDays * projection.totalDays);
    projection.projectedBalance = totalBudget - projected;
    return projection;
}

}  // namespace quillet
