/*
 * Reads the start of a date-ordered expense list ahead of the full search, by handing the source
 * the needle and the remaining filters separately and then sorting what comes back with the full
 * list's own sort.
 */
#include "features/expense_search/domain/expense_list_head.h"

#include "features/expense/domain/expense_text_match.h"
#include "features/expense_search/domain/ledger_search_source.h"

namespace quillet::search {

Result<std::optional<ExpenseBriefHead>> readExpenseListHead(LedgerSearchSource& from, const ExpenseCriteria& criteria,
                                                            const PeriodRange& range, int rows) {
    // Only the date order has an index to walk.
    if (criteria.sort != SortOption::date) return Success<std::optional<ExpenseBriefHead>>{std::nullopt};
    ExpenseCriteria kept = criteria;
    kept.query.clear();  // the walk tests the needle itself
    ExpenseBriefWalk walk;
    walk.ascending = criteria.ascending;
    walk.rows = rows;
    // With only a query set, clearing it leaves nothing to filter, so this is an empty function
    // and the needle is the walk's only test.
    walk.keeps = expenseCriteriaTest(kept);
    Result<std::optional<ExpenseBriefHead>> read =
        from.searchExpenseHead(range.start, range.end, expenseSearchNeedle(criteria.query), walk);
    if (read.isFailure()) return read;
    std::optional<ExpenseBriefHead> head = std::move(read).value();
    if (head) sortExpenses(head->briefs, criteria.sort, criteria.ascending);
    return Success<std::optional<ExpenseBriefHead>>{std::move(head)};
}

}  // namespace quillet::search
