/*
 * Removes an expense's receipt through a temporary data source on a default context, in which only
 * the image sync service is filled in.
 */
#include "features/expense/data/expense_receipt_removal.h"

#include "features/expense/data/expense_data_source.h"
#include "features/sync/data/sync_providers.h"
#include "platform/state/provider_container.h"

namespace quillet {

int removeExpenseReceipt(ProviderContainer& container, qint64 expenseId) {
    ExpenseStoreContext context;
    // Read only when the removal asks for it; the reference is valid because the call is
    // synchronous.
    context.imageSync = [&container] { return container.read(expenseImageSyncServiceProvider); };
    return ExpenseDataSource(context).removeImage(expenseId);
}

}  // namespace quillet
