#pragma once

#include "features/expense/domain/expense_aggregates.h"
#include "features/shared_ledger/domain/shared_expense.h"

#include <QList>

namespace quillet {

// What custom budget periods sum of a group's expenses, oldest first:
// excluded expenses left out, each amount rounded half away from zero.
QList<BudgetSpendingEntry> sharedBudgetSpendingOf(const QList<SharedExpense>& expenses);

}  // namespace quillet
