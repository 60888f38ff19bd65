#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "l10n/app_language.h"

#include <QString>

namespace quillet {

// A cycle's first and last day: "3/25 ~ 4/24" within one year; across two
// years "2025년 12/25 ~ 2026년 1/24" (Korean), with "年 " (Japanese), or
// "12/25/2025 ~ 1/24/2026" (English).
QString formatCycleRange(const BudgetCycle& cycle, AppLanguage language = currentLanguage());

}  // namespace quillet
