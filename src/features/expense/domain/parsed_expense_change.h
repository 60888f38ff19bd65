#pragma once

#include "models/parsed_expense_data.h"

namespace quillet {

// Whether the user changed what the AI read: amount, store or category name;
// the ledger and category when the AI's data named a category id; the date
// when the AI read one; the time when the AI read one. Items, memo, payment
// method and budget exclusion do not count as an edit of the AI's reading.
bool hasParsedExpenseChanged(const ParsedExpenseData& aiData, const ParsedExpenseData& userData);

}  // namespace quillet
