/*
 * Picks the custom budget store for a ledger. A ledger without a group id gets a personal store
 * built from the watched service and repository. One with a group id goes through a factory that
 * is itself a provider, so the shared implementation can change without touching the choice. The
 * factory bound here hands out a store whose operations all end in the same failure.
 */
#include "features/budget/domain/custom_budget_store_provider.h"

#include "features/budget/data/personal_custom_budget_store.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/budget/domain/custom_budget_service_provider.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Stands for a shared ledger's store while shared ledgers are not on this machine.
class SharedCustomBudgetsUnavailable : public CustomBudgetStore {
public:
    QCoro::Task<Result<QList<CustomBudgetEntity>>> getBudgets() override { co_return unavailable(); }
    QCoro::Task<Result<QList<CustomBudgetStatusEntity>>> getActiveStatuses() override { co_return unavailable(); }
    QCoro::Task<Result<std::optional<qint64>>> getMonthlyBudget() override { co_return unavailable(); }
    QCoro::Task<Result<QList<Category>>> getCategories() override { co_return unavailable(); }
    QCoro::Task<VoidResult> create(CustomBudgetEntity) override { co_return unavailable(); }
    QCoro::Task<VoidResult> update(CustomBudgetEntity, CustomBudgetApplyMode) override { co_return unavailable(); }
    QCoro::Task<VoidResult> deleteBudget(QString) override { co_return unavailable(); }

private:
    // One Failure converts to both Result<T> and VoidResult, so reads and writes can share it.
    // Callers get an error rather than an empty list, which would look like a ledger with no
    // budgets.
    static Failure unavailable() { return Failure(QStringLiteral("Shared ledger custom budgets are not available")); }
};

}  // namespace

// The default factory ignores the container and the group id; both are in the signature for a
// factory that needs them to build its store.
const ValueProvider<SharedCustomBudgetStoreFactory> sharedCustomBudgetStoreFactoryProvider{
    [](Ref&) -> SharedCustomBudgetStoreFactory {
        return [](ProviderContainer&, const QString&) { return std::make_shared<SharedCustomBudgetsUnavailable>(); };
    },
    QStringLiteral("sharedCustomBudgetStoreFactoryProvider")};

const FamilyProvider<CustomBudgetStore, LedgerRef> customBudgetStoreProvider{
    [](Ref& ref, const LedgerRef& ledger) -> std::shared_ptr<CustomBudgetStore> {
        // Only the presence of the id is tested, so an empty but present id still takes the shared
        // path.
        if (ledger.sharedGroupId) {
            const SharedCustomBudgetStoreFactory factory = ref.watch(sharedCustomBudgetStoreFactoryProvider);
            return factory(ref.container(), *ledger.sharedGroupId);
        }
        return std::make_shared<PersonalCustomBudgetStore>(ref.watch(customBudgetServiceProvider), ref.watch(budgetRepositoryProvider),
                                                           CategoryService::instance());
    },
    QStringLiteral("customBudgetStoreProvider")};

}  // namespace quillet
