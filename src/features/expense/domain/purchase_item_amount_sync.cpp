/*
 * Decides whether an edit of the purchase items carries over to the expense amount.
 */
#include "features/expense/domain/purchase_item_amount_sync.h"

#include "core/rounding.h"

#include <cmath>

namespace quillet {

namespace {

double totalOf(const QList<PurchaseItem>& items) {
    double total = 0;
    for (const PurchaseItem& item : items) total += item.totalPrice;
    return total;
}

}  // namespace

std::optional<qint64> resolveAmountAfterItemsChange(qint64 currentAmount, const QList<PurchaseItem>& newItems,
                                                    const QList<PurchaseItem>& previousItems) {
    if (newItems.size() < previousItems.size()) return std::nullopt;
    const double previousTotal = totalOf(previousItems);
    // An amount of 10000 over old items of 9999.6 follows the new total; over old items of 9000 it
    // was set independently and stays.
    if (currentAmount != 0 && std::abs(previousTotal - double(currentAmount)) > 1) return std::nullopt;
    const qint64 resolved = roundHalfAwayFromZero(totalOf(newItems));
    if (resolved == currentAmount) return std::nullopt;
    return resolved;
}

}  // namespace quillet
