/*
 * Hands out a new database-backed history source, as its interface, on every call.
 */
#include "features/dashboard/data/monthly_budget_history_data_source.h"

namespace quillet {

std::shared_ptr<MonthlyBudgetHistorySource> localMonthlyBudgetHistorySource() {
    return std::make_shared<MonthlyBudgetHistoryDataSource>();
}

}  // namespace quillet
