/*
 * Serves payment-method items to a view as a flat list and works out the id order after a row is
 * moved. The move function only returns ids; it does not touch the model.
 */
#include "features/payment_method/presentation/payment_method_list_model.h"

#include <algorithm>

namespace quillet {

void PaymentMethodListModel::setItems(QList<PaymentMethodItem> items) {
    // The whole list is replaced, so views drop their indexes and selection.
    beginResetModel();
    _items = std::move(items);
    endResetModel();
}

QVariant PaymentMethodListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _items.size()) return {};
    const PaymentMethodItem& row = _items.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return row.method.name;
    if (role == IdRole) return row.method.id;
    return {};
}

QStringList paymentMethodIdsAfterMove(const QList<PaymentMethodItem>& items, int oldIndex, int newIndex) {
    QStringList ids;
    for (const PaymentMethodItem& item : items) ids.append(item.method.id);
    if (oldIndex < 0 || oldIndex >= ids.size()) return ids;
    const QString moved = ids.takeAt(oldIndex);
    // The index counts after removal: moving a in a, b, c to 2 gives b, c, a. Larger values clamp
    // to the end.
    ids.insert(std::clamp(newIndex, 0, int(ids.size())), moved);
    return ids;
}

}  // namespace quillet
