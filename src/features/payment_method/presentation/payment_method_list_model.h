#pragma once

#include "features/payment_method/presentation/payment_method_view_model.h"

#include <QAbstractListModel>

namespace quillet {

// The management list's rows: one payment-method item each, in store order.
class PaymentMethodListModel : public QAbstractListModel {
public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit PaymentMethodListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setItems(QList<PaymentMethodItem> items);
    const QList<PaymentMethodItem>& items() const { return _items; }
    const PaymentMethodItem& item(int row) const { return _items.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_items.size()); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<PaymentMethodItem> _items;
};

// The ids in their order after moving the one at `oldIndex` to `newIndex`,
// counted in the list without the moved id.
QStringList paymentMethodIdsAfterMove(const QList<PaymentMethodItem>& items, int oldIndex, int newIndex);

}  // namespace quillet
