#pragma once

#include <QString>

#include <optional>

namespace quillet {

// The kind of a payment method. Stored by name ("checkCard"), exactly as the
// phone writes it.
enum class PaymentMethodType { card, checkCard, cash, account, prepaid, other };

QString paymentMethodTypeName(PaymentMethodType type);
// The type of exactly that name (case counts); anything else, none included, is a card.
PaymentMethodType paymentMethodTypeFromName(const std::optional<QString>& name);

}  // namespace quillet
