/*
 * Builds the fixed expense service from the watched fixed expense repository and from whatever
 * expenseRepositoryIfAvailable gives, so a new fixed expense repository leads to a new service.
 */
#include "features/expense/domain/fixed_expense_service_provider.h"

#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/fixed_expense_repository_impl.h"
#include "platform/state/provider_container.h"

namespace quillet {

const Provider<FixedExpenseService> fixedExpenseServiceProvider{
    [](Ref& ref) {
        return std::make_shared<FixedExpenseService>(ref.watch(fixedExpenseRepositoryProvider),
                                                     expenseRepositoryIfAvailable(ref));
    },
    QStringLiteral("fixedExpenseServiceProvider")};

}  // namespace quillet
