#pragma once

#include "core/time/instant.h"
#include "models/expense.h"
#include "models/parsed_expense_data.h"

#include <QString>

#include <optional>

namespace quillet {

// Turns an analysed queue item into a personal expense (no id), entered by
// scan, whose receipt is the item's image.
class PersonalQueueExpenseBuilder {
public:
    // `missingStoreText` names an expense whose parsed store is empty.
    static Expense build(const std::optional<QString>& aiSuggestedCategoryId, const QString& categoryId,
                         qint64 timestamp, const QString& missingStoreText, const std::optional<QString>& imagePath,
                         const Instant& now, const std::optional<QString>& ocrText, const ParsedExpenseData& parsed);
};

}  // namespace quillet
