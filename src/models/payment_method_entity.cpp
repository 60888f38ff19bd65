/*
 * Turns payment methods into database rows and back, and makes changed copies of them. Reading is
 * lenient: apart from the id, a missing or wrongly typed column becomes a default or none instead
 * of an error. Aliases travel as JSON text through a pair of functions that trim and drop blanks
 * in the same way, so what toMap writes reads back in fromMap as the same trimmed list.
 */
#include "models/payment_method_entity.h"

#include "base/json.h"
#include "models/row_values.h"

#include <cmath>

namespace quillet {

using namespace RowValues;

namespace {

// A whole number from an integer or a real column value (truncated), else none.
std::optional<qint64> wholeNumber(const Row& row, const QString& column) {
    // An integer is taken as it is and a real loses its fraction: 1500.9 gives 1500, -2.5 gives
    // -2. Text such as "1500" is not converted and counts as none.
    const QVariant value = row.value(column);
    if (isInteger(value)) return value.toLongLong();
    if (isNumber(value)) {
        // NaN and infinity have no whole part, so they read as none.
        const double number = value.toDouble();
        if (std::isfinite(number)) return qint64(std::trunc(number));
    }
    return std::nullopt;
}

}  // namespace

QStringList decodePaymentMethodAliases(const QVariant& stored) {
    QStringList aliases;
    if (!isText(stored)) return aliases;
    const QString text = stored.toString();
    if (text.trimmed().isEmpty()) return aliases;
    const Json list = parseJson(text.toUtf8());
    if (!list.is_array()) return aliases;
    // A bad element is skipped without losing its neighbours: [" blue ", 3, ""] gives just "blue".
    // Duplicates stay.
    for (const Json& element : list) {
        if (!element.is_string()) continue;
        const QString alias = jsonString(element).trimmed();
        if (!alias.isEmpty()) aliases.append(alias);
    }
    return aliases;
}

QVariant encodePaymentMethodAliases(const QStringList& aliases) {
    Json list = Json::array();
    for (const QString& alias : aliases) {
        const QString trimmed = alias.trimmed();
        if (!trimmed.isEmpty()) list.push_back(trimmed);
    }
    // With no alias left the column becomes NULL, not "[]"; decodePaymentMethodAliases reads both
    // as an empty list.
    if (list.empty()) return QVariant();
    return QString::fromUtf8(dumpJson(list));
}

Row PaymentMethodEntity::toMap() const {
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("type"), paymentMethodTypeName(type)},
        {QStringLiteral("aliases"), encodePaymentMethodAliases(aliases)},
        {QStringLiteral("alert_amount"), nullable(alertAmount)},
        {QStringLiteral("alert_start_day"), alertStartDay},
        {QStringLiteral("sort_order"), sortOrder},
        {QStringLiteral("created_at"), timeValue(createdAt)},
        {QStringLiteral("updated_at"), timeValue(updatedAt)},
        {QStringLiteral("deleted_at"), timeValue(deletedAt)},
    };
}

PaymentMethodEntity PaymentMethodEntity::fromMap(const Row& row) {
    PaymentMethodEntity method;
    method.id = requiredText(row, QStringLiteral("id"));
    method.name = optionalText(row, QStringLiteral("name")).value_or(QString());
    method.type = paymentMethodTypeFromName(optionalText(row, QStringLiteral("type")));
    method.aliases = decodePaymentMethodAliases(row.value(QStringLiteral("aliases")));
    method.alertAmount = wholeNumber(row, QStringLiteral("alert_amount"));
    // A missing or non-numeric day falls back to 1 and the sort order below to 0, the same
    // defaults as in the struct.
    method.alertStartDay = int(wholeNumber(row, QStringLiteral("alert_start_day")).value_or(1));
    method.sortOrder = int(wholeNumber(row, QStringLiteral("sort_order")).value_or(0));
    method.createdAt = optionalTime(row, QStringLiteral("created_at"));
    method.updatedAt = optionalTime(row, QStringLiteral("updated_at"));
    method.deletedAt = optionalTime(row, QStringLiteral("deleted_at"));
    return method;
}

PaymentMethodEntity PaymentMethodEntity::copyWith(const Changes& changes) const {
    PaymentMethodEntity copy = *this;
    if (changes.name) copy.name = *changes.name;
    if (changes.type) copy.type = *changes.type;
    if (changes.aliases) copy.aliases = *changes.aliases;
    // An empty alertAmount means no change, so removing a target takes the separate flag. The flag
    // is applied after the amount and therefore wins when both are given.
    if (changes.alertAmount) copy.alertAmount = changes.alertAmount;
    if (changes.clearAlertAmount) copy.alertAmount.reset();
    if (changes.alertStartDay) copy.alertStartDay = *changes.alertStartDay;
    if (changes.sortOrder) copy.sortOrder = *changes.sortOrder;
    if (changes.updatedAt) copy.updatedAt = changes.updatedAt;
    return copy;
}

bool PaymentMethodEntity::operator==(const PaymentMethodEntity& other) const {
    return id == other.id && name == other.name && type == other.type && alertAmount == other.alertAmount &&
           alertStartDay == other.alertStartDay && sortOrder == other.sortOrder && deletedAt == other.deletedAt;
}

}  // namespace quillet
