#pragma once

#include "base/result.h"
#include "features/shared_ledger/domain/shared_expense.h"
#include "models/expense.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quillet {

class ProviderContainer;

// Removes the receipt image of a shared-ledger expense for good: the row is
// saved without it first; only once that save went through are the cloud
// copy and this device's file removed. The file goes only when the row
// names it by a bare file name inside the receipts folder: a path another
// member wrote never deletes a file of this user.
class SharedReceiptImageRemoval {
public:
    using SaveExpense = std::function<QCoro::Task<Result<qint64>>(SharedExpense)>;
    using RemoveCloudImage = std::function<QCoro::Task<void>(QString cloudId, QString groupId)>;

    SharedReceiptImageRemoval(SaveExpense save, RemoveCloudImage removeCloud);
    // Through the shared-expense repository and the image sync service.
    static SharedReceiptImageRemoval fromContainer(ProviderContainer& container);

    // Throws Error with the save's message when the row could not be saved;
    // nothing else is touched then.
    QCoro::Task<void> remove(SharedExpense expense) const;

    // Deletes the receipts-folder file a stored value names; false (and a log
    // line) when the value is not a bare name of a file inside that folder.
    static bool deleteOwnedLocalFile(const QString& storedValue);

private:
    SaveExpense _save;
    RemoveCloudImage _removeCloud;
};

// The shared expense as the receipt image section shows it.
Expense sharedExpenseForImageDisplay(const SharedExpense& expense);

}  // namespace quillet
