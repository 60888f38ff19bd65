#pragma once

#include "models/expense_brief.h"

#include <QString>

namespace quillet::search {

// The expense search's own enumerations: the expense list and the
// statistics have enumerations of the same names with other members.

enum class PeriodFilter { all, thisMonth, lastMonth, last3Months, custom };
enum class SortOption { date, amount, store };
enum class ExpenseTypeFilter { all, installment, fixedExpense, excludedFromBudget };

// Labels in the current language.
QString label(PeriodFilter period);
QString label(SortOption sort);
QString label(ExpenseTypeFilter type);

// The member's name: "thisMonth", "amount", ...
QString memberName(PeriodFilter period);

// The type test on one expense.
bool matches(ExpenseTypeFilter type, const ExpenseBrief& expense);

}  // namespace quillet::search
