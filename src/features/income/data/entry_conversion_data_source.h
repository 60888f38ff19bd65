#pragma once

#include "features/expense/data/expense_store_context.h"
#include "models/expense.h"

#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// Turns a personal income into an expense: the income's soft delete, the new
// expense row and the queued cloud delete of the income are one transaction;
// the pushes start after it. Throws Error with "entry-conversion-original-missing"
// (no live income) or "entry-conversion-not-convertible" (part of a fixed
// income), or what the database throws; nothing is changed then.
class EntryConversionDataSource {
public:
    explicit EntryConversionDataSource(ExpenseStoreContext context = {}) : _context(std::move(context)) {}

    // The new expense's row id. The expense is stored as any new expense is,
    // its receipt copied in and uploaded.
    QCoro::Task<qint64> convertIncomeToExpense(Expense expense, QString incomeId);

private:
    ExpenseStoreContext _context;
};

}  // namespace quillet
