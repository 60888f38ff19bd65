#pragma once

#include "core/time/stored_time_reader.h"
#include "models/expense.h"

#include <QString>

namespace quillet {

class Statement;

// Builds Expenses straight from a statement that selects `selectList()`:
// columns are read by position and type, with no Row in between, and the
// answer is exactly what Expense::fromMap gives for the same row (a required
// column of the wrong type throws the same RecordFormatError). One reader
// per query.
class ExpenseRowReader {
public:
    // "id, store, amount, ..." in the order read() expects.
    static const QString& selectList();

    Expense read(const Statement& statement);

private:
    StoredTimeReader _times;
};

}  // namespace quillet
