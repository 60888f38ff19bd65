#pragma once

#include "features/budget/domain/budget_history_entity.h"

#include <QDate>
#include <QList>

#include <optional>

namespace quillet {

// The rows of `budget_history` on the shared connection. Database errors
// reach the caller; a synchronised row without an amount or a readable
// creation time is skipped with a log line; pushes run without being awaited.
class BudgetHistoryDataSource {
public:
    // The live rows, newest first.
    QList<BudgetHistoryEntity> getAll();
    // Inserts the row dirty and pushes it; returns the new id.
    qint64 save(const BudgetHistoryEntity& entry);
    // The last row created by the end of `date` (23:59:59.999, compared as text).
    std::optional<BudgetHistoryEntity> getBudgetAtDate(const QDate& date);
    // getBudgetAtDate of the month's last day.
    std::optional<BudgetHistoryEntity> getBudgetForMonth(int year, int month);
};

}  // namespace quillet
