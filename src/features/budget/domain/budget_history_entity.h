#pragma once

#include "core/database/row.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

// One change of the budget amount or of the cycle settings, a row of
// `budget_history`; the history only grows and is ordered by `createdAt`.
struct BudgetHistoryEntity {
    std::optional<qint64> id;
    qint64 budget = 0;  // 0 when no budget was set
    int startDay = 1;
    bool useLastDayOfMonth = false;
    QDateTime createdAt;

    // Throws RecordFormatError when `budget` or a readable `created_at` is
    // missing (rows synchronised from a phone may lack them).
    static BudgetHistoryEntity fromMap(const Row& row);
    // "id" only when set, then "budget", "start_day", "use_last_day_of_month", "created_at".
    Row toMap() const;

    QString toString() const;
    bool operator==(const BudgetHistoryEntity&) const = default;
};

}  // namespace quillet
