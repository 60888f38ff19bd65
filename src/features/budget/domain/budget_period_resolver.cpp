#include "features/budget/domain/budget_period_resolver.h"

#include "features/budget/domain/budget_cycle_service.h"

namespace quillet {

std::optional<BudgetPeriodSettingsEntity> BudgetPeriodResolver::settingsAt(const QDateTime& instant,
                                                                           const QList<BudgetPeriodSettingsEntity>& rows) {
    const BudgetPeriodSettingsEntity* best = nullptr;
    for (const BudgetPeriodSettingsEntity& row : rows) {
        // The whole effective day counts, so a row effective later today
        // already applies now.
        if (row.effectiveFrom.toLocalTime().date().startOfDay() > instant) continue;
        if (!best || isMoreRecent(row, *best)) best = &row;
    }
    if (!best) return std::nullopt;
    return *best;
}

bool BudgetPeriodResolver::isMoreRecent(const BudgetPeriodSettingsEntity& a, const BudgetPeriodSettingsEntity& b) {
    if (a.createdAt.has_value() != b.createdAt.has_value()) return a.createdAt.has_value();
    if (a.createdAt && *a.createdAt != *b.createdAt) return *a.createdAt > *b.createdAt;
    return a.effectiveFrom > b.effectiveFrom;
}

BudgetCycle BudgetPeriodResolver::cycleContaining(const QDateTime& instant, int startDay, bool useLastDayOfMonth) {
    return BudgetCycleService::cycleContaining(instant, startDay, useLastDayOfMonth);
}

}  // namespace quillet
