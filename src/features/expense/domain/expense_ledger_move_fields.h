#pragma once

#include "models/expense_input_source.h"
#include "models/purchase_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// The values of an expense as the entry screen holds them when the user
// moves it to another ledger (edits included); the target row is built from
// these, not from the stored source row.
struct ExpenseLedgerMoveFields {
    QString store;
    double amount = 0.0;
    QDateTime date;
    QString memo;  // empty for none
    QList<PurchaseItem> items;
    bool isExcludedFromBudget = false;
    std::optional<ExpenseInputSource> inputSource;
    std::optional<QString> originalText;
    std::optional<QString> imagePath;  // the receipt in the source ledger
    QString categoryId;                // valid in the target ledger
    std::optional<QString> paymentMethodId;
};

}  // namespace quillet
