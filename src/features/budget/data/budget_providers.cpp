/*
 * Builds the local category and custom budget stores and hands them out as their interface types,
 * so callers need not include the concrete data sources. It also records category budget changes
 * and wires the custom budget service to the expense repository.
 */
#include "features/budget/data/category_budget_history_data_source.h"
#include "features/budget/data/custom_budget_data_source.h"
#include "features/budget/data/custom_budget_history_data_source.h"
#include "features/budget/domain/custom_budget_service_provider.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/category_budget_history_port.h"

#include <qcoro/qcorotask.h>

namespace quillet {

std::shared_ptr<CategoryBudgetHistorySource> localCategoryBudgetHistorySource(RowPushTarget* pushTarget) {
    return std::make_shared<CategoryBudgetHistoryDataSource>(pushTarget);
}

// The id is taken by value because the coroutine may suspend in save, after the caller's own
// string is gone. The change is stamped with the current clock time, not one given by the caller.
QCoro::Task<void> recordCategoryBudgetChange(RowPushTarget* pushTarget, QString categoryId, std::optional<qint64> amount) {
    CategoryBudgetHistoryDataSource history(pushTarget);
    const CategoryBudgetHistoryEntity entry{categoryId, amount, Clock::current().now()};
    co_await history.save(entry);
}

std::shared_ptr<CustomBudgetSource> localCustomBudgetSource() { return std::make_shared<CustomBudgetDataSource>(); }

std::shared_ptr<CustomBudgetHistorySource> localCustomBudgetHistorySource() {
    return std::make_shared<CustomBudgetHistoryDataSource>();
}

// The repository comes through watch, which ties the service to that provider.
const Provider<CustomBudgetService> customBudgetServiceProvider{
    [](Ref& ref) { return std::make_shared<CustomBudgetService>(ref.watch(expenseRepositoryProvider)); },
    QStringLiteral("customBudgetServiceProvider")};

}  // namespace quillet
