#pragma once

#include "features/expense/data/expense_store_context.h"
#include "features/expense_image/domain/expense_attachment_store.h"

namespace quillet {

class Database;

// The personal ledger's photo memos in `expense_attachments`. Database
// errors are raised; the push, the file deletion and the cloud image
// removal run after the write and never fail a call. Every operation ends
// without waiting, so a caller that does not await it still has it done.
class ExpenseAttachmentDataSource : public ExpenseAttachmentStore {
public:
    explicit ExpenseAttachmentDataSource(ExpenseStoreContext context = {});

    QCoro::Task<QList<ExpenseAttachment>> getByExpense(QString expenseCloudId) override;
    // Empty when the table does not exist.
    QCoro::Task<Grouped> getAllActiveGrouped() override;
    QCoro::Task<ExpenseAttachment> insert(QString expenseCloudId, QString fileName) override;
    // A deleted attachment keeps its first `deleted_at`; its deletion is sent
    // and its files removed again.
    QCoro::Task<void> softDelete(ExpenseAttachment attachment) override;
    QCoro::Task<void> softDeleteByExpense(QString expenseCloudId) override;

    QList<ExpenseAttachment> liveAttachmentsOf(const QString& expenseCloudId);
    void softDeleteNow(const ExpenseAttachment& attachment);
    // Every live attachment of an expense, one after another.
    void softDeleteAllOf(const QString& expenseCloudId);

private:
    ExpenseStoreContext _context;
};

}  // namespace quillet
