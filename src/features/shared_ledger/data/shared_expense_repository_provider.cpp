#include "features/shared_ledger/domain/shared_expense_repository_provider.h"

#include "base/log.h"
#include "data/expense_database.h"
#include "features/shared_ledger/data/shared_activity_repository.h"
#include "features/shared_ledger/data/shared_expense_repository_impl.h"
#include "features/sync/data/sync_providers.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/state/provider_container.h"

namespace quillet {

const Provider<SharedExpenseRepository> sharedExpenseRepositoryProvider{
    [](Ref& ref) -> std::shared_ptr<SharedExpenseRepository> {
        ProviderContainer* container = &ref.container();
        SharedExpenseRepositoryImpl::Dependencies dependencies;
        dependencies.database = &ExpenseDatabase::instance();
        // A container without a backend (the personal ledger's own tests)
        // still builds the screens that hold this repository; its calls then
        // fail with "Backend client is not ready".
        try {
            dependencies.client = ref.read(backendClientProvider);
        } catch (const std::exception& error) {
            log::warning(u"SharedExpense", QStringLiteral("no backend client: ") + QString::fromUtf8(error.what()));
        }
        dependencies.activity = std::make_shared<SharedActivityRepository>(dependencies.client);
        // Read when a delete cleans up, so that the service is the one of that moment.
        dependencies.images = [container] { return container->read(expenseImageSyncServiceProvider); };
        return std::make_shared<SharedExpenseRepositoryImpl>(std::move(dependencies));
    },
    QStringLiteral("sharedExpenseRepositoryProvider")};

}  // namespace quillet
