/*
 * Builds the list of provider overrides through which other features get their shared-ledger
 * stores and sources. The three overrides made here hold factories: each takes the container and a
 * group id and reads the repositories it needs when it is called, so building the list opens
 * nothing by itself. The category, income and source overrides come from their own functions and
 * are appended after them.
 */
#include "features/shared_ledger/data/shared_ledger_data_overrides.h"

#include "data/expense_database.h"
#include "features/budget/domain/shared_basic_budget_store_factory.h"
#include "features/budget/domain/shared_custom_budget_store_factory.h"
#include "features/expense_image/data/expense_attachment_store_provider.h"
#include "features/shared_ledger/data/shared_basic_budget_store.h"
#include "features/shared_ledger/data/shared_category_overrides.h"
#include "features/shared_ledger/data/shared_category_repository.h"
#include "features/shared_ledger/data/shared_custom_budget_repository.h"
#include "features/shared_ledger/data/shared_custom_budget_store.h"
#include "features/shared_ledger/data/shared_expense_attachment_repository.h"
#include "features/shared_ledger/data/shared_income_overrides.h"
#include "features/shared_ledger/data/shared_ledger_source_overrides.h"
#include "features/shared_ledger/domain/shared_budget_repository.h"
#include "features/shared_ledger/domain/shared_budget_repository_provider.h"
#include "features/shared_ledger/domain/shared_expense_repository_provider.h"
#include "features/sync/data/sync_providers.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/state/provider_container.h"

namespace quillet {

namespace {

// The custom budgets' monthly figure: the group's basic budget as mirrored, 0 when none.
QCoro::Task<Result<qint64>> mirroredGroupMonthlyBudget(std::shared_ptr<SharedBudgetRepository> budgets, QString groupId) {
    // With refreshRemote off, working out a custom budget's monthly figure does not ask for a
    // backend refresh of the basic budget.
    const Result<SharedBudget> budget = co_await budgets->getBudget(std::move(groupId), /*refreshRemote=*/false);
    // The failure is made anew from its message because the two results carry different value
    // types.
    if (budget.isFailure()) co_return Failure(budget.message());
    co_return Success<qint64>{budget.value().monthlyBudget};
}

}  // namespace

std::vector<Override> sharedLedgerDataOverrides() {
    std::vector<Override> overrides{
        sharedExpenseAttachmentStoreFactoryProvider.overrideWithValue(
            SharedExpenseAttachmentStoreFactory([](ProviderContainer& container, const QString& groupId) {
                // The closure below keeps this pointer for as long as the store holds it, so the
                // container must outlive the store.
                ProviderContainer* scope = &container;
                return std::make_shared<SharedExpenseAttachmentRepository>(
                    groupId, ExpenseDatabase::instance(), container.read(backendClientProvider),
                    [scope] { return scope->read(expenseImageSyncServiceProvider); });
            })),
        sharedCustomBudgetStoreFactoryProvider.overrideWithValue(
            SharedCustomBudgetStoreFactory([](ProviderContainer& container, const QString& groupId) {
                std::shared_ptr<SharedBudgetRepository> budgets = container.read(sharedBudgetRepositoryProvider);
                // The closure holds its own shared pointer to the repository, so the repository
                // lives as long as the store that keeps the function. The coroutine gets a copy of
                // that pointer for the same reason.
                SharedCustomBudgetStore::MonthlyBudgetOf monthlyBudgetOf = [budgets](QString group) {
                    return mirroredGroupMonthlyBudget(budgets, std::move(group));
                };
                return std::make_shared<SharedCustomBudgetStore>(
                    container.read(sharedCustomBudgetRepositoryProvider), container.read(sharedExpenseRepositoryProvider),
                    container.read(sharedCategoryRepositoryProvider), std::move(monthlyBudgetOf), groupId);
            })),
        sharedBasicBudgetStoreFactoryProvider.overrideWithValue(
            SharedBasicBudgetStoreFactory([](ProviderContainer& container, const QString& groupId) {
                return std::make_shared<SharedBasicBudgetStore>(container.read(sharedBudgetRepositoryProvider),
                                                                container.read(sharedCategoryRepositoryProvider), groupId);
            })),
    };
    // The parts are moved into one list, so the caller has a single set to install in the root
    // container.
    for (Override& categories : sharedCategoryOverrides()) overrides.push_back(std::move(categories));
    for (Override& income : sharedIncomeOverrides()) overrides.push_back(std::move(income));
    for (Override& sources : sharedLedgerSourceOverrides()) overrides.push_back(std::move(sources));
    return overrides;
}

}  // namespace quillet
