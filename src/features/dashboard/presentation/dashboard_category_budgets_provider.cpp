/*
 * Loads the category budgets for the home and keeps those with a real amount. The provider hands
 * its two repositories to a coroutine, which asks for the current cycle, reads the budgets of that
 * cycle or of the calendar month, and filters them. A failed read is logged and thrown on, so it
 * ends as the provider's error.
 */
#include "features/dashboard/presentation/dashboard_category_budgets_provider.h"

#include "base/error.h"
#include "base/log.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/budget/domain/category_budget_service.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// The repositories are taken by value so that the coroutine frame owns them across its co_await,
// after the provider's callback has returned.
QCoro::Task<QList<CategoryBudgetEntity>> budgetedCategories(std::shared_ptr<BudgetRepository> budgets,
                                                            std::shared_ptr<ExpenseRepository> expenses) {
    try {
        CategoryBudgetService service(budgets, expenses, CategoryService::instance());
        const QDateTime now = Clock::current().now();
        const Result<BudgetCycle> cycle = budgets->getCycleAt(now);
        // A placeholder only; one of the two branches below replaces it.
        Result<QList<CategoryBudgetEntity>> read = Failure(QString());
        if (cycle.isSuccess()) {
            read = co_await service.getAllCategoryBudgetsForCycle(cycle.value());
        } else {
            read = co_await service.getAllCategoryBudgets(now.date().year(), now.date().month());
        }
        // Turned into an exception so that a failed Result and a throwing service share the catch
        // below.
        if (read.isFailure()) throw Error(read.message());
        QList<CategoryBudgetEntity> budgeted;
        for (const CategoryBudgetEntity& entry : read.value()) {
            // Drops categories without a budget as well as those set to 0.
            if (entry.budgetAmount && *entry.budgetAmount >= 1) budgeted.append(entry);
        }
        co_return budgeted;
    } catch (...) {
        log::warning(u"dashboardCategoryBudgetsProvider",
                     QStringLiteral("Error: ") + describeException(std::current_exception()));
        throw;
    }
}

}  // namespace

const FutureProvider<QList<CategoryBudgetEntity>> dashboardCategoryBudgetsProvider{
    [](Ref& ref) {
        return budgetedCategories(ref.watch(budgetRepositoryProvider), ref.watch(expenseRepositoryProvider));
    },
    QStringLiteral("dashboardCategoryBudgetsProvider"), /*autoDispose=*/true};

}  // namespace quillet
