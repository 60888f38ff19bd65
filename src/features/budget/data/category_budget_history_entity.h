#pragma once

#include "core/database/row.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

// One change of a category's budget; none as the amount means the budget
// was cleared.
struct CategoryBudgetHistoryEntity {
    QString categoryId;
    std::optional<qint64> budgetAmount;
    QDateTime createdAt;  // local time

    // `category_id`, `budget_amount`, `created_at` (ISO-8601 of the local time).
    Row toMap() const;
};

}  // namespace quillet
