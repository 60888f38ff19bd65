#include "features/expense_search/domain/ledger_search_source.h"

#include "features/expense/domain/expense_text_match.h"

namespace quillet {

QCoro::Task<Result<QList<Expense>>> LedgerSearchSource::searchExpenses(QDateTime start, QDateTime end, QString needle) {
    Result<QList<Expense>> period = co_await getExpensesByDateRange(start, end);
    if (period.isFailure()) co_return Failure(period.message());
    co_return Success<QList<Expense>>{expensesHoldingNeedle(std::move(period).value(), needle)};
}

}  // namespace quillet
