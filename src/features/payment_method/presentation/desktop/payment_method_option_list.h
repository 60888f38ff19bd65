#pragma once

#include "features/payment_method/domain/payment_method_resolver.h"

#include <QListView>

#include <functional>
#include <optional>

class QStandardItemModel;

namespace quillet {

// The choices of an entry's payment method: "None", the active methods and
// the entry's own deleted method (marked) after them. A click reports the
// row's id, or none for "None".
class PaymentMethodOptionList : public QListView {
public:
    // `shrinkWrap`: as tall as its rows (inside the picker), else it fills its place.
    PaymentMethodOptionList(const PaymentMethodResolver& resolver, const std::optional<QString>& selectedId,
                            std::function<void(const std::optional<QString>&)> onSelect, bool shrinkWrap,
                            QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Selects the row as a click would.
    void activateRow(int row);

private:
    QStandardItemModel* _model;
    std::function<void(const std::optional<QString>&)> _onSelect;
    bool _shrinkWrap;
};

}  // namespace quillet
