#pragma once

#include "models/purchase_item.h"

#include <QList>

#include <optional>

namespace quillet {

// The amount after the user edited the purchase items, or none to keep it.
// The amount follows the items' total while it was 0 or within 1 of the old
// total; removing an item never changes it.
std::optional<qint64> resolveAmountAfterItemsChange(qint64 currentAmount, const QList<PurchaseItem>& newItems,
                                                    const QList<PurchaseItem>& previousItems);

}  // namespace quillet
