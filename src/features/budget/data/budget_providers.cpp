#include "features/budget/data/category_budget_history_data_source.h"
#include "features/budget/data/custom_budget_data_source.h"
#include "features/budget/data/custom_budget_history_data_source.h"

namespace quillet {

std::shared_ptr<CategoryBudgetHistorySource> localCategoryBudgetHistorySource(RowPushTarget* pushTarget) {
    return std::make_shared<CategoryBudgetHistoryDataSource>(pushTarget);
}

std::shared_ptr<CustomBudgetSource> localCustomBudgetSource() { return std::make_shared<CustomBudgetDataSource>(); }

std::shared_ptr<CustomBudgetHistorySource> localCustomBudgetHistorySource() {
    return std::make_shared<CustomBudgetHistoryDataSource>();
}

}  // namespace quillet
