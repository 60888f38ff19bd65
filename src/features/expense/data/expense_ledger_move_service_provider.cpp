#include "features/expense/data/expense_ledger_move_service_provider.h"

#include "features/expense_image/data/expense_attachment_store_provider.h"
#include "features/expense/data/expense_data_source_ledger_move_port.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/ledger_move_images.h"
#include "features/sync/data/sync_providers.h"
#include "platform/state/provider_container.h"

namespace quillet {

namespace {

class SharedLedgersUnavailable : public SharedLedgerMovePort {
public:
    QCoro::Task<Result<qint64>> saveMovedExpense(SharedExpense) override { co_return unavailable(); }
    QCoro::Task<Result<void>> deleteExpense(QString, qint64, SharedDeleteActivity) override { co_return unavailable(); }
    QCoro::Task<Result<std::optional<SharedExpense>>> getById(QString, qint64) override { co_return unavailable(); }
    QCoro::Task<Result<std::optional<SharedExpense>>> getByCloudId(QString, QString) override { co_return unavailable(); }

private:
    static Failure unavailable() { return Failure(QStringLiteral("Shared ledgers are not available")); }
};

}  // namespace

const Provider<SharedLedgerMovePort> sharedLedgerMovePortProvider{
    [](Ref&) -> std::shared_ptr<SharedLedgerMovePort> { return std::make_shared<SharedLedgersUnavailable>(); },
    QStringLiteral("sharedLedgerMovePortProvider")};

const Provider<ExpenseLedgerMoveService> expenseLedgerMoveServiceProvider{
    [](Ref& ref) -> std::shared_ptr<ExpenseLedgerMoveService> {
        ProviderContainer* container = &ref.container();
        ExpenseLedgerMoveService::Dependencies dependencies;
        dependencies.personal = std::make_shared<ExpenseDataSourceLedgerMovePort>(
            ref.watch(expenseRepositoryProvider), std::make_shared<ExpenseDataSource>(ExpenseStoreContext::ofContainer(ref)));
        dependencies.shared = ref.watch(sharedLedgerMovePortProvider);
        dependencies.journal = std::make_shared<ExpenseLedgerMoveJournal>(nullptr, sharedPreferencesOrNone(*container));
        dependencies.copyImage = [](std::optional<QString> name) { return copyLedgerMoveImage(std::move(name)); };
        dependencies.discardImage = [](const QString& name) { discardLedgerMoveImage(name); };
        // Read when a move needs it, so a ledger's store is the one of that moment.
        dependencies.attachmentStore = [container](const LedgerRef& ledger) { return container->read(expenseAttachmentStoreProvider(ledger)); };
        return std::make_shared<ExpenseLedgerMoveService>(std::move(dependencies));
    },
    QStringLiteral("expenseLedgerMoveServiceProvider")};

}  // namespace quillet
