#pragma once

#include "core/database/row.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace quillet {

// One row of a custom budget's settings history: from `effectiveFrom` on
// the budget counts this amount over these categories with this rollover
// choice. Rows are never edited; a change adds one.
struct CustomBudgetHistoryEntity {
    std::optional<qint64> id;  // absent before insert
    QString customBudgetId;
    qint64 amount = 0;
    QStringList categoryIds;  // empty: every category
    bool rolloverEnabled = false;
    QDateTime effectiveFrom;  // local midnight of the first day it applies
    std::optional<QDateTime> createdAt;

    // Throws RecordFormatError without a readable `effective_from`.
    static CustomBudgetHistoryEntity fromMap(const Row& row);
    // `id` only when set; `created_at` of the row, or `now` when it has none.
    Row toMap(const QDateTime& now) const;

    bool operator==(const CustomBudgetHistoryEntity& other) const = default;
};

}  // namespace quillet
