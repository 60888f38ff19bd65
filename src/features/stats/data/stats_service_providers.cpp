/*
 * Builds the category analysis, monthly review and monthly trend services and ties their lifetime
 * to what they depend on. Where a dependency is itself a future, the provider body first watches
 * it through the Ref, then starts an inner coroutine that awaits it through the container. The
 * per-ledger providers reuse the personal service when there is no group id and otherwise build a
 * new one over the group's source.
 */
#include "features/budget/domain/budget_repository_provider.h"
#include "features/budget/domain/category_budget_service.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/data/personal_ledger_stats_source.h"
#include "features/stats/domain/category_analysis_service.h"
#include "features/stats/domain/monthly_review_service.h"
#include "features/stats/domain/monthly_trend_service.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

// Which store each statistics service of the personal ledger reads, and the
// services of any ledger over its statistics source.

namespace quillet {

const FutureProvider<std::shared_ptr<CategoryAnalysisService>> categoryAnalysisServiceFutureProvider{
    [](Ref& ref) -> QCoro::Task<std::shared_ptr<CategoryAnalysisService>> {
        rebuildOnCategoryListChange(ref, categoryAnalysisServiceFutureProvider);
        // Only the expense repository is passed, so the income reads of this source answer with
        // nothing.
        auto source = std::make_shared<PersonalLedgerStatsSource>(ref.watch(expenseRepositoryProvider));
        std::shared_ptr<BudgetRepository> budgets = ref.watch(budgetRepositoryProvider);
        // The result is dropped here: this call only records the dependency, so that a new budget
        // service rebuilds this one. The value itself is awaited below.
        ref.watch(categoryBudgetServiceFutureProvider);
        // The lambda captures nothing and takes all it needs as parameters. Captures would live in
        // the temporary lambda object, which is gone after this statement, while parameters taken
        // by value move into the coroutine and last across its suspension. The container is taken
        // by reference and must outlive the task.
        return [](ProviderContainer& container, std::shared_ptr<LedgerStatsSource> source,
                  std::shared_ptr<BudgetRepository> budgets) -> QCoro::Task<std::shared_ptr<CategoryAnalysisService>> {
            // Nothing catches a failure here, so if the category budget service cannot be built,
            // the analysis service fails with it. The monthly review below chooses otherwise.
            std::shared_ptr<CategoryBudgetService> categoryBudgets = co_await container.future(categoryBudgetServiceFutureProvider);
            co_return std::make_shared<CategoryAnalysisService>(std::move(source), std::move(budgets), std::move(categoryBudgets));
        }(ref.container(), std::move(source), std::move(budgets));
    },
    QStringLiteral("categoryAnalysisServiceFutureProvider")};

const FutureFamilyProvider<std::shared_ptr<CategoryAnalysisService>, LedgerRef> ledgerCategoryAnalysisServiceProvider{
    [](Ref& ref, const LedgerRef& ledger) -> QCoro::Task<std::shared_ptr<CategoryAnalysisService>> {
        if (!ledger.sharedGroupId) {
            // Watched so that a rebuilt personal service reaches those who use this provider; the
            // coroutine then returns that same instance, not a copy.
            ref.watch(categoryAnalysisServiceFutureProvider);
            return [](ProviderContainer& container) -> QCoro::Task<std::shared_ptr<CategoryAnalysisService>> {
                std::shared_ptr<CategoryAnalysisService> personal = co_await container.future(categoryAnalysisServiceFutureProvider);
                co_return personal;
            }(ref.container());
        }
        ref.watch(ledgerStatsSourceProvider(ledger));
        // The ledger is copied into the coroutine, because the reference given to the provider
        // body need not last until the await ends.
        return [](ProviderContainer& container, LedgerRef ledger) -> QCoro::Task<std::shared_ptr<CategoryAnalysisService>> {
            std::shared_ptr<LedgerStatsSource> source = co_await container.future(ledgerStatsSourceProvider(ledger));
            // A group's analysis gets its source alone, without a budget repository or category
            // budgets.
            co_return std::make_shared<CategoryAnalysisService>(std::move(source));
        }(ref.container(), ledger);
    },
    QStringLiteral("ledgerCategoryAnalysisServiceProvider"), /*autoDispose=*/true};

const FutureProvider<std::shared_ptr<MonthlyReviewService>> monthlyReviewServiceFutureProvider{
    [](Ref& ref) -> QCoro::Task<std::shared_ptr<MonthlyReviewService>> {
        rebuildOnCategoryListChange(ref, monthlyReviewServiceFutureProvider);
        // Can be null when there is no expense store, and is handed on to the service as it is.
        std::shared_ptr<ExpenseRepository> expenses = expenseRepositoryIfAvailable(ref);
        std::shared_ptr<BudgetRepository> budgets = ref.watch(budgetRepositoryProvider);
        ref.watch(categoryBudgetServiceFutureProvider);
        return [](ProviderContainer& container, std::shared_ptr<ExpenseRepository> expenses,
                  std::shared_ptr<BudgetRepository> budgets) -> QCoro::Task<std::shared_ptr<MonthlyReviewService>> {
            // Without category budgets the review still stands; it lists no category over budget.
            std::shared_ptr<CategoryBudgetService> categoryBudgets;
            // Awaiting a failed future throws. The exception stops here, the pointer stays null
            // and the service is still built.
            try {
                categoryBudgets = co_await container.future(categoryBudgetServiceFutureProvider);
            } catch (...) {
            }
            co_return std::make_shared<MonthlyReviewService>(std::move(expenses), std::move(budgets), std::move(categoryBudgets));
        }(ref.container(), std::move(expenses), std::move(budgets));
    },
    QStringLiteral("monthlyReviewServiceFutureProvider")};

const Provider<MonthlyTrendService> monthlyTrendServiceProvider{
    [](Ref& ref) {
        // The trend service is not given the budget repository; the watch only rebuilds the
        // service when that repository is replaced.
        ref.watch(budgetRepositoryProvider);
        // No listener for the category list is needed here: a change of the list replaces the
        // personal source, and watching that source rebuilds this service.
        return std::make_shared<MonthlyTrendService>(ref.watch(personalLedgerStatsSourceProvider));
    },
    QStringLiteral("monthlyTrendServiceProvider")};

const FutureFamilyProvider<std::shared_ptr<MonthlyTrendService>, LedgerRef> ledgerMonthlyTrendServiceProvider{
    [](Ref& ref, const LedgerRef& ledger) -> QCoro::Task<std::shared_ptr<MonthlyTrendService>> {
        if (!ledger.sharedGroupId) {
            // The personal trend service is available at once, so the coroutine only wraps it. The
            // watch is an argument of the call and therefore runs before the coroutine starts.
            return [](std::shared_ptr<MonthlyTrendService> personal) -> QCoro::Task<std::shared_ptr<MonthlyTrendService>> {
                co_return personal;
            }(ref.watch(monthlyTrendServiceProvider));
        }
        // As with the analysis service, the watch records the dependency and the await below
        // fetches the source, so a new group source after a data change also gives a new trend
        // service.
        ref.watch(ledgerStatsSourceProvider(ledger));
        return [](ProviderContainer& container, LedgerRef ledger) -> QCoro::Task<std::shared_ptr<MonthlyTrendService>> {
            std::shared_ptr<LedgerStatsSource> source = co_await container.future(ledgerStatsSourceProvider(ledger));
            co_return std::make_shared<MonthlyTrendService>(std::move(source));
        }(ref.container(), ledger);
    },
    QStringLiteral("ledgerMonthlyTrendServiceProvider"), /*autoDispose=*/true};

}  // namespace quillet
