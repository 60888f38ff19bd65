#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/budget/domain/custom_budget_period_spending.h"
#include "features/stats/domain/monthly_trend_entity.h"

#include <QList>

namespace quillet {

// One entry per calendar day of the cycle, from its first day on, dated at
// local midnight, with that day's spend (0 without one). Days are counted
// by calendar date, so a daylight-saving change adds or drops none.
QList<DailyTrendData> budgetHeatmapDays(const BudgetCycle& cycle, const QList<CustomBudgetDailySpend>& dailySpends);

}  // namespace quillet
