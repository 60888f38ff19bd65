#include "features/dashboard/presentation/cycle_range_text.h"

#include "features/budget/presentation/custom_budget_texts.h"

namespace quillet {

QString formatCycleRange(const BudgetCycle& cycle, AppLanguage language) {
    // The same rule as the custom budget periods.
    return customBudgetRangeText(cycle.start.toLocalTime().date(), cycle.end.toLocalTime().date(), language);
}

}  // namespace quillet
