/*
 * Computes totals, the mismatch check, price parsing, amount formatting and row index changes for
 * editing purchase items, without keeping any state.
 */
#include "features/expense/presentation/purchase_item_editing.h"

#include "core/rounding.h"

#include <QLocale>

#include <cmath>

namespace quillet::purchase_items {

double itemsTotal(const QList<PurchaseItem>& items) {
    double total = 0;
    for (const PurchaseItem& item : items) total += item.totalPrice;
    return total;
}

bool hasAmountMismatch(const QList<PurchaseItem>& items, double expenseAmount) {
    // A difference of exactly 1 is accepted: items of 999 match an expense of 1000, items of 998
    // do not.
    return !items.isEmpty() && std::abs(itemsTotal(items) - expenseAmount) > 1;
}

qint64 unitPriceFromText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return 0;
    for (const QChar c : trimmed) {
        // toLongLong() alone would also accept a sign, as in "-5".
        if (c < u'0' || c > u'9') return 0;
    }
    bool ok = false;
    const qint64 price = trimmed.toLongLong(&ok);
    // A number too large for qint64 gives 0.
    return ok ? price : 0;
}

QString formatAmount(double amount) {
    // A fixed locale keeps the comma grouping independent of the system's.
    static const QLocale grouping(QLocale::English, QLocale::UnitedStates);
    return grouping.toString(qlonglong(roundHalfAwayFromZero(amount)));
}

EditedAfterDelete editedIndexAfterDelete(std::optional<int> editedIndex, int deletedIndex) {
    if (!editedIndex) return {};
    if (*editedIndex == deletedIndex) return {true, std::nullopt};
    if (deletedIndex < *editedIndex) return {false, *editedIndex - 1};
    return {false, editedIndex};
}

}  // namespace quillet::purchase_items
