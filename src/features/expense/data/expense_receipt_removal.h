#pragma once

#include <QtGlobal>

namespace quillet {

class ProviderContainer;

// Removes the receipt of a personal expense, as the receipt card and the
// list strips do from the image viewer: the image columns are cleared and
// pushed, the local file goes when nothing else uses it, and the stored
// copies are removed by the container's image sync service. Throws on a
// database error.
int removeExpenseReceipt(ProviderContainer& container, qint64 expenseId);

}  // namespace quillet
