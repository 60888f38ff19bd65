/*
 * Chooses the attachment store for a ledger. A non-empty shared group id goes to a replaceable
 * factory, and other ledgers get the database-backed store built from the container's context. The
 * default factory returns a store whose calls all throw.
 */
#include "features/expense_image/data/expense_attachment_store_provider.h"

#include "base/error.h"
#include "features/expense_image/data/expense_attachment_data_source.h"
#include "platform/state/provider_container.h"

namespace quillet {

namespace {

// Stands for a shared ledger's store while shared ledgers are not on this machine.
class SharedAttachmentsUnavailable : public ExpenseAttachmentStore {
public:
    // These methods are not coroutines, so the error is thrown by the call itself and not when the
    // returned task is awaited.
    QCoro::Task<QList<ExpenseAttachment>> getByExpense(QString) override { throw unavailable(); }
    QCoro::Task<Grouped> getAllActiveGrouped() override { throw unavailable(); }
    QCoro::Task<ExpenseAttachment> insert(QString, QString) override { throw unavailable(); }
    QCoro::Task<void> softDelete(ExpenseAttachment) override { throw unavailable(); }
    QCoro::Task<void> softDeleteByExpense(QString) override { throw unavailable(); }

private:
    static Error unavailable() { return Error(QStringLiteral("Shared ledger attachments are not available")); }
};

}  // namespace

const ValueProvider<SharedExpenseAttachmentStoreFactory> sharedExpenseAttachmentStoreFactoryProvider{
    [](Ref&) -> SharedExpenseAttachmentStoreFactory {
        // Building the store succeeds for every group; the error appears only once the store is
        // used.
        return [](ProviderContainer&, const QString&) { return std::make_shared<SharedAttachmentsUnavailable>(); };
    },
    QStringLiteral("sharedExpenseAttachmentStoreFactoryProvider")};

const FamilyProvider<ExpenseAttachmentStore, LedgerRef> expenseAttachmentStoreProvider{
    [](Ref& ref, const LedgerRef& ledger) -> std::shared_ptr<ExpenseAttachmentStore> {
        // An empty id counts as no group, so it does not reach the factory. The first test also
        // guards the dereference.
        if (ledger.sharedGroupId && !ledger.sharedGroupId->isEmpty()) {
            const SharedExpenseAttachmentStoreFactory factory = ref.watch(sharedExpenseAttachmentStoreFactoryProvider);
            return factory(ref.container(), *ledger.sharedGroupId);
        }
        return std::make_shared<ExpenseAttachmentDataSource>(ExpenseStoreContext::ofContainer(ref));
    },
    QStringLiteral("expenseAttachmentStoreProvider")};

}  // namespace quillet
