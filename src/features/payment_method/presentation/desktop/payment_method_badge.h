#pragma once

#include "models/payment_method_entity.h"

#include <QColor>
#include <QWidget>

namespace quillet {

// The inline mark an expense row puts after its second line: " · ", the
// method type's icon and the method's name, all in the row's colour; the
// name shrinks (elided) to the room left.
class PaymentMethodBadge : public QWidget {
public:
    PaymentMethodBadge(const PaymentMethodEntity& method, const QColor& colour, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    const QString& name() const { return _name; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int prefixWidth() const;

    QString _name;
    QString _icon;
    QColor _colour;
};

}  // namespace quillet
