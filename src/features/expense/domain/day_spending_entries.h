#pragma once

#include "features/expense/domain/expense_aggregates.h"
#include "models/expense.h"

#include <QList>

namespace quillet {

// Whole expenses reduced to what day sums read, in their order.
inline QList<DaySpendingEntry> daySpendingEntriesOf(const QList<Expense>& expenses) {
    QList<DaySpendingEntry> entries;
    entries.reserve(expenses.size());
    for (const Expense& expense : expenses)
        entries.append({expense.date, expense.amount, expense.categoryId, expense.isExcludedFromBudget});
    return entries;
}

}  // namespace quillet
