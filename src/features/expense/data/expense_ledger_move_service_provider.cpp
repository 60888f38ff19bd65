/*
 * Wires the service that moves an expense between ledgers to its collaborators. The ports come
 * from watched providers, so a change in either leads to a new service, while the journal and the
 * personal store's data source are built fresh with each service. Images and attachment stores go
 * in as callbacks, which run during a move and not while the service is being built.
 */
#include "features/expense/data/expense_ledger_move_service_provider.h"

#include "features/expense_image/data/expense_attachment_store_provider.h"
#include "features/expense/data/expense_data_source_ledger_move_port.h"
#include "features/expense/data/expense_ledger_move_journal.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/ledger_move_images.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/sync/data/sync_providers.h"
#include "platform/state/provider_container.h"

namespace quillet {

// The shared expense repository is the shared side of every move.
const Provider<SharedLedgerMovePort> sharedLedgerMovePortProvider{
    [](Ref& ref) -> std::shared_ptr<SharedLedgerMovePort> { return ref.watch(sharedExpenseRepositoryProvider); },
    QStringLiteral("sharedLedgerMovePortProvider")};

const Provider<ExpenseLedgerMoveService> expenseLedgerMoveServiceProvider{
    [](Ref& ref) -> std::shared_ptr<ExpenseLedgerMoveService> {
        // The attachment callback keeps this raw pointer inside the service, so the container has
        // to outlive every move that is still running.
        ProviderContainer* container = &ref.container();
        ExpenseLedgerMoveService::Dependencies dependencies;
        // The port gets the watched repository and also a data source of its own, separate from
        // the one inside that repository.
        dependencies.personal = std::make_shared<ExpenseDataSourceLedgerMovePort>(
            ref.watch(expenseRepositoryProvider), std::make_shared<ExpenseDataSource>(ExpenseStoreContext::ofContainer(ref)));
        dependencies.shared = ref.watch(sharedLedgerMovePortProvider);
        // The null callback selects the start-up connection, and the preferences hold the recovery
        // flag if there are any.
        dependencies.journal = std::make_shared<ExpenseLedgerMoveJournal>(nullptr, sharedPreferencesOrNone(*container));
        dependencies.copyImage = [](std::optional<QString> name) { return copyLedgerMoveImage(std::move(name)); };
        dependencies.discardImage = [](const QString& name) { discardLedgerMoveImage(name); };
        // Read when a move needs it, so a ledger's store is the one of that moment.
        dependencies.attachmentStore = [container](const LedgerRef& ledger) { return container->read(expenseAttachmentStoreProvider(ledger)); };
        return std::make_shared<ExpenseLedgerMoveService>(std::move(dependencies));
    },
    QStringLiteral("expenseLedgerMoveServiceProvider")};

}  // namespace quillet
