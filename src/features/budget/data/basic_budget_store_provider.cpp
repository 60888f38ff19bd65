/*
 * Chooses the basic budget store for a ledger: one from the shared factory when the ledger has a
 * group id, otherwise a personal store assembled from the budget, expense, fixed-expense and
 * category services.
 */
#include "features/budget/domain/basic_budget_store_provider.h"

#include "features/budget/data/personal_basic_budget_store.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/budget/domain/category_budget_service.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/domain/fixed_expense_service_provider.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"

#include <qcoro/qcorotask.h>

namespace quillet {

const FamilyProvider<BasicBudgetStore, LedgerRef> basicBudgetStoreProvider{
    [](Ref& ref, const LedgerRef& ledger) -> std::shared_ptr<BasicBudgetStore> {
        // Returning here means a shared ledger's store never watches the personal providers below.
        if (ledger.sharedGroupId) {
            const SharedBasicBudgetStoreFactory factory = ref.watch(sharedBasicBudgetStoreFactoryProvider);
            return factory(ref.container(), *ledger.sharedGroupId);
        }
        const std::shared_ptr<BudgetRepository> budgets = ref.watch(budgetRepositoryProvider);
        // The category budget service and the store get the same budget repository, so both work
        // on the same data.
        auto categoryBudgets =
            std::make_shared<CategoryBudgetService>(budgets, ref.watch(expenseRepositoryProvider), CategoryService::instance());
        const std::shared_ptr<FixedExpenseService> fixedExpenses = ref.watch(fixedExpenseServiceProvider);
        // The callback owns a share of the service, keeping it alive as long as the callback
        // exists, and asks for the active fixed expenses at each call instead of keeping a list
        // from now.
        return std::make_shared<PersonalBasicBudgetStore>(budgets, categoryBudgets, CategoryService::instance(),
                                                          [fixedExpenses] { return fixedExpenses->getActiveFixedExpenses(); });
    },
    QStringLiteral("basicBudgetStoreProvider")};

}  // namespace quillet
