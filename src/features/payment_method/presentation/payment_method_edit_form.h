#pragma once

#include "models/payment_method_type.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// What the edit sheet returns on Save.
struct PaymentMethodEditResult {
    QString name;  // trimmed, never empty
    PaymentMethodType type = PaymentMethodType::card;
    QStringList aliases;  // trimmed, no empty entries, in the order typed
    std::optional<qint64> alertAmount;  // at least 1; none when the target is off
    int alertStartDay = 1;
    bool operator==(const PaymentMethodEditResult&) const = default;
};

// The sheet's fields as typed.
struct PaymentMethodEditInput {
    QString name;
    PaymentMethodType type = PaymentMethodType::card;
    QString aliases;
    bool alertEnabled = false;
    QString alert;
    int startDay = 1;
};

// Either the result or the one error line to show: the name is checked
// before the target.
struct PaymentMethodEditCheck {
    std::optional<PaymentMethodEditResult> result;
    std::optional<QString> nameError;
    std::optional<QString> alertError;
};

PaymentMethodEditCheck checkPaymentMethodEdit(const PaymentMethodEditInput& input);

// "매월 N일" / "毎月N日" / "Day N of each month".
QString paymentMethodStartDayText(int day);

}  // namespace quillet
