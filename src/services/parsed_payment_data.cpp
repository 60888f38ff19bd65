/*
 * Turns one JSON object of the model's answer into a payment and then into the entry screens'
 * record. fromJson reads the members through small typed readers, which tell a missing member (a
 * default or no value) from a wrongly typed one (Error). The id of a local payment method is not
 * taken from the answer: withResolvedPaymentMethod adds it to a copy, so that call has to come
 * before toExpenseData if the record is to carry an id.
 */
#include "services/parsed_payment_data.h"

#include "base/error.h"
#include "services/ai_payment_method_names.h"

#include <cmath>

namespace quillet {

namespace {

// A member that is absent or null counts as missing; any other type than
// the expected one is an error, so that a confused answer fails loudly.
const Json* member(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

std::optional<QString> textMember(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) throw Error(QStringLiteral("type error: \"%1\" is not a text").arg(QLatin1String(key)));
    return jsonString(*value);
}

std::optional<double> numberMember(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value) return std::nullopt;
    if (!value->is_number()) throw Error(QStringLiteral("type error: \"%1\" is not a number").arg(QLatin1String(key)));
    return value->get<double>();
}

std::optional<QString> nonEmpty(std::optional<QString> text) {
    if (text && text->isEmpty()) return std::nullopt;
    return text;
}

// Tests the trimmed text but returns it untrimmed: " lunch " keeps its spaces, while " " becomes
// no value. nonEmpty would keep that " ".
std::optional<QString> nonBlank(std::optional<QString> text) {
    if (text && text->trimmed().isEmpty()) return std::nullopt;
    return text;
}

PurchaseItem purchaseItemFrom(const Json& json) {
    if (!json.is_object()) throw Error(QStringLiteral("type error: a purchase item is not an object"));
    PurchaseItem item;
    item.name = textMember(json, "name").value_or(QString());
    // A fraction is cut toward zero, so 2.7 becomes 2; a missing quantity counts as 1.
    item.quantity = int(std::trunc(numberMember(json, "quantity").value_or(1)));
    item.unitPrice = numberMember(json, "unitPrice").value_or(0);
    // A total given by the model wins over the product; without one, 3 pieces at 4.5 give 13.5.
    item.totalPrice = numberMember(json, "totalPrice").value_or(item.unitPrice * item.quantity);
    return item;
}

}  // namespace

ParsedPaymentData ParsedPaymentData::fromJson(const Json& json, const QStringList& categoryNames) {
    if (!json.is_object()) throw Error(QStringLiteral("type error: a payment is not an object"));
    ParsedPaymentData payment;
    // A value that is not an array is passed over without an error, but an element that is not an
    // object throws and ends the whole payment.
    if (const Json* items = member(json, "items"); items && items->is_array()) {
        QList<PurchaseItem> kept;
        for (const Json& element : *items) {
            PurchaseItem item = purchaseItemFrom(element);
            if (!item.name.isEmpty()) kept.append(std::move(item));
        }
        // With no named item left, items stays without a value, so callers do not get an empty
        // list from here.
        if (!kept.isEmpty()) payment.items = std::move(kept);
    }
    const QString category = textMember(json, "category").value_or(QString());
    // The match is exact: a name that differs in case or spacing falls back too, and an empty
    // categoryNames sends every payment to the fallback.
    payment.category = !category.isEmpty() && categoryNames.contains(category) ? category : QString::fromUtf8(kAiFallbackCategoryName);
    payment.time = nonEmpty(textMember(json, "time"));
    payment.cardName = nonEmpty(textMember(json, "cardName"));
    payment.paymentMethod = nonBlank(textMember(json, "paymentMethod"));
    payment.memo = nonBlank(textMember(json, "memo"));
    payment.amount = numberMember(json, "amount").value_or(0);
    payment.store = textMember(json, "store").value_or(QString());
    payment.date = textMember(json, "date").value_or(QString());
    return payment;
}

ParsedPaymentData ParsedPaymentData::withResolvedPaymentMethod(const QList<PaymentMethodEntity>& methods) const {
    if (methods.isEmpty() || !paymentMethod) return *this;
    const std::optional<QString> id = resolvePaymentMethodIdByName(paymentMethod, methods);
    // A name that resolves to nothing leaves the copy as it was, with any id it already had.
    if (!id) return *this;
    ParsedPaymentData resolved = *this;
    resolved.paymentMethodId = id;
    return resolved;
}

ParsedExpenseData ParsedPaymentData::toExpenseData() const {
    ParsedExpenseData data;
    data.store = store;
    data.amount = amount;
    data.category = category;
    data.date = date;
    data.time = time;
    data.purchaseItems = items;
    data.isExcludedFromBudget = false;
    data.ledgerKind = QStringLiteral("personal");
    data.memo = memo;
    data.paymentMethodId = paymentMethodId;
    return data;
}

}  // namespace quillet
