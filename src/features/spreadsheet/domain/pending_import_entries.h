#pragma once

#include "models/expense.h"
#include "models/income.h"

namespace quillet {

// An entry an import is about to save, with the zero-based index of its row
// in the sheet (the header is row 0, so messages show rowIndex + 1).
struct PendingImportExpense {
    Expense expense;
    int rowIndex = 0;
};

struct PendingImportIncome {
    Income income;
    int rowIndex = 0;
};

}  // namespace quillet
