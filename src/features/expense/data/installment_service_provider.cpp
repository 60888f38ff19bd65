/*
 * Builds the installment service over the watched personal expense repository, handing it over as
 * the service's one dependency.
 */
#include "features/expense/data/installment_service_provider.h"

#include "features/expense/data/expense_repository_impl.h"
#include "platform/state/provider_container.h"

namespace quillet {

const Provider<InstallmentService> installmentServiceProvider{
    [](Ref& ref) { return std::make_shared<InstallmentService>(ref.watch(expenseRepositoryProvider)); },
    QStringLiteral("installmentServiceProvider")};

}  // namespace quillet
