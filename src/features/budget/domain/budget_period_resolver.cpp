/*
 * Answers single questions about period settings and cycles by handing them to the timeline and
 * the cycle service.
 */
#include "features/budget/domain/budget_period_resolver.h"

#include "features/budget/domain/budget_cycle_service.h"
#include "features/budget/domain/budget_period_settings_timeline.h"

namespace quillet {

std::optional<BudgetPeriodSettingsEntity> BudgetPeriodResolver::settingsAt(const QDateTime& instant,
                                                                           const QList<BudgetPeriodSettingsEntity>& rows) {
    // The timeline is rebuilt on each call, taking a copy of the list and computing sort keys for
    // all rows.
    return BudgetPeriodSettingsTimeline(rows).settingsAt(instant);
}

BudgetCycle BudgetPeriodResolver::cycleContaining(const QDateTime& instant, int startDay, bool useLastDayOfMonth) {
    return BudgetCycleService::cycleContaining(instant, startDay, useLastDayOfMonth);
}

}  // namespace quillet
