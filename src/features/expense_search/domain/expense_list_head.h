#pragma once

#include "base/result.h"
#include "features/expense/domain/expense_brief_head.h"
#include "features/expense_search/domain/expense_search_engine.h"

#include <optional>

namespace quillet {

class LedgerSearchSource;

namespace search {

// The first rows (at least `rows`, in whole days) of the list a run with
// these criteria finds, walked through the source (searchExpenseHead) and
// sorted as filterExpenses sorts the whole list; none for an order other
// than the date's, a source that cannot walk, or a walk over its budget.
Result<std::optional<ExpenseBriefHead>> readExpenseListHead(LedgerSearchSource& from, const ExpenseCriteria& criteria,
                                                            const PeriodRange& range, int rows);

}  // namespace search
}  // namespace quillet
