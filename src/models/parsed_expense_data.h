#pragma once

#include "models/purchase_item.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace quillet {

// An expense as the AI read it or as the batch queue edited it, before it is
// saved. The entry routes look at which ledger it is meant for; the entry screens
// fill their fields from the rest.
struct ParsedExpenseData {
    QString store;
    double amount = 0;
    QString category;
    QString date;
    std::optional<QString> time;
    std::optional<QList<PurchaseItem>> purchaseItems;
    bool isExcludedFromBudget = false;
    QString ledgerKind = QStringLiteral("personal");  // "personal" or "shared"
    std::optional<QString> categoryId;
    std::optional<QString> sharedLedgerId;
    bool dateFromCapture = false;
    std::optional<QString> memo;
    std::optional<QString> paymentMethodId;

    bool isSharedLedger() const { return ledgerKind == QLatin1String("shared"); }
};

}  // namespace quillet

Q_DECLARE_METATYPE(quillet::ParsedExpenseData)
