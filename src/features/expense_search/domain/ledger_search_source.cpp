/*
 * Supplies fallback behavior for sources that implement only the plain period read. Briefs are
 * built from searchExpenses, which filters getExpensesByDateRange, and both calls are virtual, so
 * a source that overrides either one also changes the steps built on it. The remaining defaults
 * decline the optional shortcuts.
 */
#include "features/expense_search/domain/ledger_search_source.h"

#include "features/expense/domain/expense_text_match.h"

namespace quillet {

// The arguments are taken by value because the coroutine can suspend at co_await, when references
// to a caller's temporaries could dangle.
QCoro::Task<Result<QList<Expense>>> LedgerSearchSource::searchExpenses(QDateTime start, QDateTime end, QString needle) {
    Result<QList<Expense>> period = co_await getExpensesByDateRange(start, end);
    if (period.isFailure()) co_return Failure(period.message());
    co_return Success<QList<Expense>>{expensesHoldingNeedle(std::move(period).value(), needle)};
}

QCoro::Task<Result<QList<ExpenseBrief>>> LedgerSearchSource::searchExpenseBriefs(QDateTime start, QDateTime end,
                                                                                QString needle) {
    Result<QList<Expense>> found = co_await searchExpenses(start, end, needle);
    if (found.isFailure()) co_return Failure(found.message());
    QList<ExpenseBrief> briefs;
    briefs.reserve(found.value().size());
    for (const Expense& expense : found.value()) briefs.append(ExpenseBrief::holding(expense));
    co_return Success<QList<ExpenseBrief>>{std::move(briefs)};
}

// Declining is a success holding none, not a failure, so readExpenseListHead passes it on without
// reporting an error.
Result<std::optional<ExpenseBriefHead>> LedgerSearchSource::searchExpenseHead(const QDateTime&, const QDateTime&,
                                                                             const QString&, const ExpenseBriefWalk&) {
    return Success<std::optional<ExpenseBriefHead>>{std::nullopt};
}

Result<QList<Expense>> LedgerSearchSource::readExpenseRecords(const QList<qint64>&) { return Success<QList<Expense>>{{}}; }

bool LedgerSearchSource::expensesUnchangedSince(const LedgerReadMark&) { return false; }

}  // namespace quillet
