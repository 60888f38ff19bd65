/*
 * Maps payment method types to their stored names and back through one table searched in both
 * directions, with card as the fallback either way.
 */
#include "models/payment_method_type.h"

#include <array>
#include <utility>

namespace quillet {

namespace {
// A new enum value needs a row here; without one it is written as "card" and comes back as a card.
constexpr std::array<std::pair<PaymentMethodType, const char*>, 6> kNames{{
    {PaymentMethodType::card, "card"},
    {PaymentMethodType::checkCard, "checkCard"},
    {PaymentMethodType::cash, "cash"},
    {PaymentMethodType::account, "account"},
    {PaymentMethodType::prepaid, "prepaid"},
    {PaymentMethodType::other, "other"},
}};
}  // namespace

QString paymentMethodTypeName(PaymentMethodType type) {
    for (const auto& [value, name] : kNames) {
        if (value == type) return QString::fromLatin1(name);
    }
    return QStringLiteral("card");
}

PaymentMethodType paymentMethodTypeFromName(const std::optional<QString>& name) {
    if (!name) return PaymentMethodType::card;
    for (const auto& [value, text] : kNames) {
        if (*name == QLatin1String(text)) return value;
    }
    return PaymentMethodType::card;
}

}  // namespace quillet
