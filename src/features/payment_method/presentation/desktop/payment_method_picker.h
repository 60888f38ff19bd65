#pragma once

#include "features/payment_method/domain/payment_method_resolver.h"
#include "features/payment_method/presentation/payment_method_options.h"

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quillet {

class PaymentMethodOptionList;

// The sheet in which an entry's payment method is chosen. A tapped row
// closes it with a result (none for "None"); dismissing gives nothing.
class PaymentMethodPicker : public QDialog {
public:
    PaymentMethodPicker(const PaymentMethodResolver& resolver, const std::optional<QString>& selectedId,
                        QWidget* parent = nullptr);

    static QCoro::Task<std::optional<PaymentMethodPickResult>> pick(QWidget* parent, std::optional<QString> selectedId,
                                                                    PaymentMethodResolver resolver);
    PaymentMethodOptionList* list() const { return _list; }
    const std::optional<PaymentMethodPickResult>& result() const { return _result; }

private:
    PaymentMethodOptionList* _list;
    std::optional<PaymentMethodPickResult> _result;
};

}  // namespace quillet
