#pragma once

#include "models/fixed_expense.h"

namespace quillet {

class Statement;

// Builds FixedExpenses straight from a `SELECT *` of fixed_expenses: the
// columns are found by name once, then read by position and type with no Row
// in between. The answer is exactly what FixedExpense::fromMap gives for the
// same row: a missing column reads as NULL, and a required column of the
// wrong type throws the same RecordFormatError. One reader per statement.
class FixedExpenseRowReader {
public:
    explicit FixedExpenseRowReader(const Statement& statement);

    FixedExpense read(const Statement& statement) const;

private:
    // -1 for a column the statement does not give.
    int _id, _name, _amount, _paymentDay, _categoryId, _isActive, _lastRegisteredMonth, _skippedMonths,
        _isExcludedFromBudget, _createdAt;
};

}  // namespace quillet
