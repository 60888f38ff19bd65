#pragma once

#include "core/time/instant.h"
#include "features/shared_ledger/domain/shared_expense.h"
#include "models/parsed_expense_data.h"

#include <QString>

#include <optional>

namespace quillet {

// Turns an analysed queue item into an expense of a shared ledger (no id,
// no cloud id), entered by scan. No payment method is carried over: payment
// methods are personal.
class SharedQueueExpenseBuilder {
public:
    static SharedExpense build(const QString& creatorUserId, qint64 timestamp, const QString& missingStoreText,
                               const QString& groupId, const std::optional<QString>& imagePath, const Instant& now,
                               const std::optional<QString>& ocrText, const ParsedExpenseData& parsed,
                               const QString& sharedCategoryId);
};

}  // namespace quillet
