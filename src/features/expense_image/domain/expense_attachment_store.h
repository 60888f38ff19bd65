#pragma once

#include "features/expense_image/domain/expense_attachment.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <utility>
#include <vector>

namespace quillet {

// The photo memos of one ledger. Failures are raised as errors.
class ExpenseAttachmentStore {
public:
    // Expense cloud id -> its live attachments, oldest first; expenses in the
    // order they first appear.
    using Grouped = std::vector<std::pair<QString, QList<ExpenseAttachment>>>;

    virtual ~ExpenseAttachmentStore() = default;

    // The live attachments of an expense, oldest first.
    virtual QCoro::Task<QList<ExpenseAttachment>> getByExpense(QString expenseCloudId) = 0;
    virtual QCoro::Task<Grouped> getAllActiveGrouped() = 0;
    // A new photo memo of the expense.
    virtual QCoro::Task<ExpenseAttachment> insert(QString expenseCloudId, QString fileName) = 0;
    virtual QCoro::Task<void> softDelete(ExpenseAttachment attachment) = 0;
    virtual QCoro::Task<void> softDeleteByExpense(QString expenseCloudId) = 0;
};

}  // namespace quillet
