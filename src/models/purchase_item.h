#pragma once

#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// One line of a receipt. An expense keeps its items as a JSON list in one
// text column: objects with exactly "name", "quantity", "unitPrice",
// "totalPrice" in that order, prices always written as reals (5.0).
struct PurchaseItem {
    QString name;
    int quantity = 1;
    double unitPrice = 0.0;
    double totalPrice = 0.0;

    // Throws RecordFormatError for a missing name or unit price or a wrong type.
    static PurchaseItem fromMap(const Json& map);
    Json toMap() const;
    QString toJson() const;
    // "PurchaseItem(name: …, quantity: …, unitPrice: …, totalPrice: …)"
    QString toString() const;

    bool operator==(const PurchaseItem&) const = default;
};

namespace PurchaseItemList {
// "[]" for no list or an empty one.
QString toJson(const std::optional<QList<PurchaseItem>>& items);
// Empty for no text, "", "[]", and for anything that is not a list of valid
// items: one bad element empties the whole list.
QList<PurchaseItem> fromJson(const std::optional<QString>& text);
}  // namespace PurchaseItemList

// A real as the mobile edition prints it: "5.0", "2.5".
QString realText(double value);

}  // namespace quillet
