/*
 * Chooses where budget reports get their data for a ledger. A ledger with a shared group id goes
 * to a replaceable factory, whose default source fails every request; one without goes to
 * personalSource, which waits for two services and combines them with the budget repository and
 * custom budgets. Dependencies are watched synchronously, before the first wait, and the services
 * are then awaited through the container.
 */
#include "features/budget/domain/budget_report_source_provider.h"

#include "core/shell/shell_providers.h"
#include "features/budget/data/personal_budget_report_source.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/budget/domain/category_budget_service.h"
#include "features/budget/domain/custom_budget_service_provider.h"
#include "features/stats/domain/monthly_review_service.h"
#include "platform/state/provider_container.h"
#include "services/categories_notifier.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Stands for a shared ledger's source while shared ledgers are not on this machine.
class SharedBudgetReportUnavailable : public BudgetReportSource {
public:
    // Each override finishes at once with the same Failure, so a report on a shared ledger shows
    // an error rather than empty data that could pass for a real answer.
    QCoro::Task<Result<QList<BudgetCycle>>> listCycles(QDateTime) override { co_return unavailable(); }
    QCoro::Task<Result<MonthlyReviewEntity>> getReview(BudgetCycle) override { co_return unavailable(); }
    QCoro::Task<Result<std::optional<QSet<QString>>>> getIncludedCategoryIds(BudgetCycle) override { co_return unavailable(); }
    QCoro::Task<Result<QList<Category>>> getCategories() override { co_return unavailable(); }
    QCoro::Task<Result<QList<CategoryBudgetEntity>>> getCategoryBudgets(BudgetCycle) override { co_return unavailable(); }
    QCoro::Task<Result<QList<CustomBudgetEntity>>> getCustomBudgets() override { co_return unavailable(); }
    QCoro::Task<Result<std::optional<CustomBudgetStatusEntity>>> getCustomStatus(QString, std::optional<QDateTime>) override {
        co_return unavailable();
    }
    QCoro::Task<Result<CustomBudgetPeriodSpending>> getPeriodSpending(QStringList, QDateTime, QDateTime) override {
        co_return unavailable();
    }
    QCoro::Task<Result<QList<CustomBudgetRolloverEntry>>> getCustomRolloverHistory(QString) override { co_return unavailable(); }

private:
    // A plain Failure converts to each of the Result types above, so one helper serves them all.
    static Failure unavailable() { return Failure(QStringLiteral("Shared ledger budget reports are not available")); }
};

// The shared pointers are taken by value so the coroutine owns them across its waits. The
// container and the two providers are references and must outlive the task. No Ref is passed,
// since the caller has already done the watching.
QCoro::Task<std::shared_ptr<BudgetReportSource>> personalSource(
    ProviderContainer& container, std::shared_ptr<BudgetRepository> budgets,
    const FutureProvider<std::shared_ptr<MonthlyReviewService>>& reviewsProvider,
    const FutureProvider<std::shared_ptr<CategoryBudgetService>>& categoryBudgetsProvider,
    std::shared_ptr<CustomBudgetService> customBudgets) {
    // The services are awaited in turn; if either future fails, the exception leaves through the
    // task and no source is built.
    std::shared_ptr<MonthlyReviewService> reviews = co_await container.future(reviewsProvider);
    std::shared_ptr<CategoryBudgetService> categoryBudgets = co_await container.future(categoryBudgetsProvider);
    // The categories as loaded right now: an empty list while they load or
    // after a failed load, never a wait.
    auto categories = [owner = &container]() -> QList<Category> {
        // The state is looked up on each call, not once at construction, so a source built while
        // categories are loading sees them later. The lambda keeps a bare container pointer, so
        // the container must outlive the source.
        const AsyncValue<QList<Category>>& state = owner->read(categoriesProvider)->state();
        return state.hasValue() ? *state : QList<Category>{};
    };
    co_return std::make_shared<PersonalBudgetReportSource>(std::move(budgets), std::move(reviews), std::move(categoryBudgets),
                                                           std::move(customBudgets), categories);
}

}  // namespace

const ValueProvider<SharedBudgetReportSourceFactory> sharedBudgetReportSourceFactoryProvider{
    [](Ref&) -> SharedBudgetReportSourceFactory {
        // Both arguments are ignored: each call makes a new failing source, whatever the group id.
        return [](Ref&, const QString&) { return std::make_shared<SharedBudgetReportUnavailable>(); };
    },
    QStringLiteral("sharedBudgetReportSourceFactoryProvider")};

const FutureFamilyProvider<std::shared_ptr<BudgetReportSource>, LedgerRef> budgetReportSourceProvider{
    [](Ref& ref, const LedgerRef& ledger) -> QCoro::Task<std::shared_ptr<BudgetReportSource>> {
        // This lambda is not a coroutine itself: it uses ref and ledger only before returning, so
        // neither reference is held across a wait.
        if (ledger.sharedGroupId) {
            // Watched only for the dependency, its value dropped: a new expense data version has
            // the shared source built again.
            ref.watch(expenseDataVersionProvider);
            const SharedBudgetReportSourceFactory factory = ref.watch(sharedBudgetReportSourceFactoryProvider);
            std::shared_ptr<BudgetReportSource> source = factory(ref, *ledger.sharedGroupId);
            // Wraps a ready value in a Task. The source is passed as a parameter because
            // parameters are moved into the coroutine frame, whereas a capture would live in the
            // temporary lambda and die with this statement.
            return [](std::shared_ptr<BudgetReportSource> source) -> QCoro::Task<std::shared_ptr<BudgetReportSource>> {
                co_return source;
            }(std::move(source));
        }
        std::shared_ptr<BudgetRepository> budgets = ref.watch(budgetRepositoryProvider);
        // The results of these two watches are dropped on purpose: they register the dependency
        // here, while personalSource awaits the same providers through the container.
        ref.watch(monthlyReviewServiceFutureProvider);
        ref.watch(categoryBudgetServiceFutureProvider);
        return personalSource(ref.container(), std::move(budgets), monthlyReviewServiceFutureProvider,
                              categoryBudgetServiceFutureProvider, ref.watch(customBudgetServiceProvider));
    },
    QStringLiteral("budgetReportSourceProvider"), /*autoDispose=*/true};

}  // namespace quillet
