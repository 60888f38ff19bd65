#pragma once

#include "models/purchase_item.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace quillet {

// The rules of the purchase item editor, apart from its widgets.
namespace purchase_items {

// The sum of the items' totals; 0 for none.
double itemsTotal(const QList<PurchaseItem>& items);
// Items whose total is more than 1 away from the expense amount.
bool hasAmountMismatch(const QList<PurchaseItem>& items, double expenseAmount);
// A typed unit price: a whole decimal number (blanks around it ignored),
// else 0 ("1,000" and "12.5" are 0).
qint64 unitPriceFromText(const QString& text);
// "1,234,567": rounded half away from zero, no currency symbol.
QString formatAmount(double amount);

// Where the form points after the row at `deletedIndex` went: none (the form
// closes) when it was the edited row, one lower when it was above it.
struct EditedAfterDelete {
    bool closeForm = false;
    std::optional<int> editedIndex;
};
EditedAfterDelete editedIndexAfterDelete(std::optional<int> editedIndex, int deletedIndex);

inline constexpr int kMinQuantity = 1;
inline constexpr int kMaxQuantity = 99;

}  // namespace purchase_items

// The price an owner's numeric keypad holds while it edits a unit price; the
// editor follows each change.
class UnitPriceValue : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    qint64 value() const { return _value; }
    void setValue(qint64 value) {
        if (_value == value) return;
        _value = value;
        Q_EMIT changed(value);
    }

Q_SIGNALS:
    void changed(qint64 value);

private:
    qint64 _value = 0;
};

}  // namespace quillet
