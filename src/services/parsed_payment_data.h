#pragma once

#include "base/json.h"
#include "models/parsed_expense_data.h"
#include "models/payment_method_entity.h"
#include "models/purchase_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// The category an AI-read payment gets when the model named none of the
// categories sent with the request; the same in every language.
inline constexpr char kAiFallbackCategoryName[] = "기타";

// One payment as the model read it from an image or a text.
struct ParsedPaymentData {
    QString store;
    // As read, cents included: a dollar receipt of 12.99 is 12.99, not 12.
    double amount = 0;
    QString category;
    QString date;
    std::optional<QString> time;
    std::optional<QString> cardName;
    std::optional<QString> paymentMethod;
    std::optional<QString> paymentMethodId;
    std::optional<QList<PurchaseItem>> items;
    std::optional<QString> memo;

    // One object of the model's answer. `categoryNames` are the names sent
    // with the request: any other category becomes "기타". Throws Error on a
    // value of the wrong type.
    static ParsedPaymentData fromJson(const Json& json, const QStringList& categoryNames);

    // A copy with the id of the local method that the model's name resolves to.
    ParsedPaymentData withResolvedPaymentMethod(const QList<PaymentMethodEntity>& methods) const;

    // The entry screens' record of this payment, for the personal ledger.
    ParsedExpenseData toExpenseData() const;

    bool operator==(const ParsedPaymentData&) const = default;
};

}  // namespace quillet
