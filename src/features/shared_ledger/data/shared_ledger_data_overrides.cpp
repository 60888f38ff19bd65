#include "features/shared_ledger/data/shared_ledger_data_overrides.h"

#include "data/expense_database.h"
#include "features/budget/domain/shared_custom_budget_store_factory.h"
#include "features/expense_image/data/expense_attachment_store_provider.h"
#include "features/shared_ledger/data/shared_expense_attachment_repository.h"
#include "features/shared_ledger/data/shared_category_overrides.h"
#include "features/shared_ledger/data/shared_category_repository.h"
#include "features/shared_ledger/data/shared_custom_budget_repository.h"
#include "features/shared_ledger/data/shared_custom_budget_store.h"
#include "features/shared_ledger/data/shared_income_overrides.h"
#include "features/shared_ledger/data/shared_ledger_source_overrides.h"
#include "features/shared_ledger/domain/shared_expense_repository_provider.h"
#include "features/sync/data/sync_providers.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/state/provider_container.h"

namespace quillet {

std::vector<Override> sharedLedgerDataOverrides() {
    std::vector<Override> overrides{
        sharedExpenseAttachmentStoreFactoryProvider.overrideWithValue(
            SharedExpenseAttachmentStoreFactory([](ProviderContainer& container, const QString& groupId) {
                ProviderContainer* scope = &container;
                return std::make_shared<SharedExpenseAttachmentRepository>(
                    groupId, ExpenseDatabase::instance(), container.read(backendClientProvider),
                    [scope] { return scope->read(expenseImageSyncServiceProvider); });
            })),
        sharedCustomBudgetStoreFactoryProvider.overrideWithValue(
            SharedCustomBudgetStoreFactory([](ProviderContainer& container, const QString& groupId) {
                // The monthly figure is joined to the shared basic budget at merge; until then 0.
                return std::make_shared<SharedCustomBudgetStore>(
                    container.read(sharedCustomBudgetRepositoryProvider), container.read(sharedExpenseRepositoryProvider),
                    container.read(sharedCategoryRepositoryProvider), SharedCustomBudgetStore::MonthlyBudgetOf(), groupId);
            })),
    };
    for (Override& categories : sharedCategoryOverrides()) overrides.push_back(std::move(categories));
    for (Override& income : sharedIncomeOverrides()) overrides.push_back(std::move(income));
    for (Override& sources : sharedLedgerSourceOverrides()) overrides.push_back(std::move(sources));
    return overrides;
}

}  // namespace quillet
