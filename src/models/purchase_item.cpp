/*
 * Converts receipt items between the struct and the JSON kept in an expense's text column. The
 * list functions work item by item through fromMap and toMap; fromMap reports bad input by
 * throwing, and the list reader turns that into an empty list.
 */
#include "models/purchase_item.h"

#include "models/row_values.h"

#include <QLocale>

#include <cmath>

namespace quillet {

// Whole values below 1e15 in size get one decimal, so 5 prints as "5.0". Everything else takes the
// shortest form that reads back to the same double: 2.5 gives "2.5", and 1e15 gives "1e+15".
QString realText(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

PurchaseItem PurchaseItem::fromMap(const Json& map) {
    if (!map.is_object()) throw RecordFormatError(QStringLiteral("type error: purchase item is not an object"));
    const auto name = map.find("name");
    if (name == map.end() || !name->is_string()) throw RecordFormatError(QStringLiteral("type error: item name"));
    const auto unitPrice = map.find("unitPrice");
    if (unitPrice == map.end() || !unitPrice->is_number())
        throw RecordFormatError(QStringLiteral("type error: item unitPrice"));

    PurchaseItem item;
    item.name = QString::fromStdString(name->get<std::string>());
    item.quantity = 1;
    if (const auto quantity = map.find("quantity"); quantity != map.end() && !quantity->is_null()) {
        if (!quantity->is_number()) throw RecordFormatError(QStringLiteral("type error: item quantity"));
        // A fractional quantity is cut, not rounded: 2.9 becomes 2. A missing or null quantity
        // keeps the 1 set above.
        item.quantity = int(std::trunc(quantity->get<double>()));
    }
    item.unitPrice = unitPrice->get<double>();
    // The default total uses the cut quantity: 2.5 times 2 gives 5.0. A total present in the input
    // replaces it, even when it differs from that product, as it may after a discount.
    item.totalPrice = item.unitPrice * item.quantity;
    if (const auto total = map.find("totalPrice"); total != map.end() && !total->is_null()) {
        if (!total->is_number()) throw RecordFormatError(QStringLiteral("type error: item totalPrice"));
        item.totalPrice = total->get<double>();
    }
    return item;
}

Json PurchaseItem::toMap() const {
    Json map = Json::object();
    map["name"] = name.toStdString();
    map["quantity"] = quantity;
    // Held as doubles, so the encoder writes "5.0", never "5".
    map["unitPrice"] = unitPrice;
    map["totalPrice"] = totalPrice;
    return map;
}

QString PurchaseItem::toJson() const { return QString::fromUtf8(dumpJson(toMap())); }

QString PurchaseItem::toString() const {
    return QStringLiteral("PurchaseItem(name: ") + name + QStringLiteral(", quantity: ") + QString::number(quantity) +
           QStringLiteral(", unitPrice: ") + realText(unitPrice) + QStringLiteral(", totalPrice: ") +
           realText(totalPrice) + QLatin1Char(')');
}

namespace PurchaseItemList {

QString toJson(const std::optional<QList<PurchaseItem>>& items) {
    if (!items || items->isEmpty()) return QStringLiteral("[]");
    Json list = Json::array();
    for (const auto& item : *items) list.push_back(item.toMap());
    return QString::fromUtf8(dumpJson(list));
}

QList<PurchaseItem> fromJson(const std::optional<QString>& text) {
    if (!text || text->isEmpty() || *text == QStringLiteral("[]")) return {};
    const Json list = parseJson(text->toUtf8());
    if (!list.is_array()) return {};
    QList<PurchaseItem> items;
    // Items read before a bad element are given up too, so a caller gets the complete list or
    // nothing, never a part whose sum would be wrong.
    try {
        for (const auto& element : list) items.append(PurchaseItem::fromMap(element));
    } catch (const RecordFormatError&) {
        return {};
    }
    return items;
}

}  // namespace PurchaseItemList

}  // namespace quillet
