/*
 * Builds a repository's derived reads out of a few primitive ones, so that a store has to supply
 * only the pure virtual calls and may override the rest with cheaper queries. The window reads
 * start from getByDateRange, filter or reduce its rows in memory, and pass a failed read on as a
 * Failure instead of an empty result. They call one another through virtual methods, so a store's
 * override of a lower read also serves the defaults built on it. The defaults for walks and read
 * marks answer "cannot tell", which sends callers back to a full read. The coroutine variants
 * simply run their plain counterparts.
 */
#include "features/expense/domain/expense_repository.h"

#include "core/rounding.h"
#include "features/expense/domain/cycle_spending_service.h"
#include "features/expense/domain/day_spending_entries.h"
#include "features/expense/domain/expense_text_match.h"

#include <algorithm>

namespace quillet {

// Over the whole rows; the store's own repository reads only the columns.
Result<QList<BudgetSpendingEntry>> ExpenseRepository::getBudgetSpending(const QDateTime& start, const QDateTime& end) {
    // Reading whole rows means that one unreadable row fails the entire sum, even if that row
    // would not count towards the budget.
    const Result<QList<Expense>> expenses = getByDateRange(start, end);
    if (expenses.isFailure()) return Failure(expenses.message());
    QList<BudgetSpendingEntry> entries;
    for (const Expense& expense : expenses.value()) {
        // Amounts are rounded row by row, so a total over these entries is a sum of rounded
        // amounts, not a rounded sum.
        if (CycleSpendingService::isBudgetIncluded(expense))
            entries.append({expense.date, roundHalfAwayFromZero(expense.amount), expense.categoryId});
    }
    // The window arrives newest first and the callers expect oldest first. Stability keeps rows of
    // the same instant in the order they were read: dates 30, 20a, 20b, 10 become 10, 20a, 20b,
    // 30.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BudgetSpendingEntry& a, const BudgetSpendingEntry& b) { return a.dateMs < b.dateMs; });
    return Success<QList<BudgetSpendingEntry>>{entries};
}

// The whole window filtered; the store's own repository narrows it in SQL.
Result<QList<Expense>> ExpenseRepository::searchByDateRange(const QDateTime& start, const QDateTime& end,
                                                          const QString& needle) {
    // Not const, so that the list can be moved into the filter below instead of copied.
    Result<QList<Expense>> expenses = getByDateRange(start, end);
    if (expenses.isFailure()) return Failure(expenses.message());
    return Success<QList<Expense>>{expensesHoldingNeedle(std::move(expenses).value(), needle)};
}

// Goes through the virtual searchByDateRange, so a store that narrows the search there needs no
// second override to get matching briefs.
Result<QList<ExpenseBrief>> ExpenseRepository::searchBriefsByDateRange(const QDateTime& start, const QDateTime& end,
                                                                      const QString& needle) {
    const Result<QList<Expense>> expenses = searchByDateRange(start, end, needle);
    if (expenses.isFailure()) return Failure(expenses.message());
    QList<ExpenseBrief> briefs;
    briefs.reserve(expenses.value().size());
    for (const Expense& expense : expenses.value()) briefs.append(ExpenseBrief::holding(expense));
    return Success<QList<ExpenseBrief>>{std::move(briefs)};
}

// The parameters are taken by value because an override may suspend, and references could dangle
// by then. This body never suspends, so the read blocks the calling thread.
QCoro::Task<Result<QList<ExpenseBrief>>> ExpenseRepository::searchBriefsOffTheWindow(QDateTime start, QDateTime end,
                                                                                  QString needle) {
    co_return searchBriefsByDateRange(start, end, needle);
}

Result<std::optional<ExpenseBriefHead>> ExpenseRepository::headBriefsByDateRange(const QDateTime&, const QDateTime&,
                                                                                 const QString&, const ExpenseBriefWalk&) {
    // An absent head is a Success, not a Failure: it tells the caller to read the full list, while
    // a Failure would report a broken read.
    return Success<std::optional<ExpenseBriefHead>>{std::nullopt};
}

Result<std::optional<ExpenseBriefHead>> ExpenseRepository::firstBriefsByDateRange(const QDateTime& start, const QDateTime& end,
                                                                                  const QString& needle,
                                                                                  const ExpenseBriefWalk& walk) {
    return headBriefsByDateRange(start, end, needle, walk);
}

// False is the answer that cannot leave stale data in use: at worst the caller reads records again
// that had not changed.
bool ExpenseRepository::unchangedSince(const LedgerReadMark&) { return false; }

std::optional<TableReadMark> ExpenseRepository::datedReadMark() { return std::nullopt; }

bool ExpenseRepository::datedRowsUntouched(const TableReadMark&, const TableReadMark&, qint64, qint64) { return false; }

// One getById per id. The result follows the order of the ids, a repeated id yields its expense
// twice, and an empty list succeeds with no rows. Leaving out deleted expenses rests on getById,
// as nothing is checked here.
Result<QList<Expense>> ExpenseRepository::getLiveByIds(const QList<qint64>& ids) {
    QList<Expense> expenses;
    for (const qint64 id : ids) {
        const Result<std::optional<Expense>> found = getById(id);
        // The first failed read discards what was gathered, so a caller never takes a partial list
        // for a complete one.
        if (found.isFailure()) return Failure(found.message());
        if (found.value()) expenses.append(*found.value());
    }
    return Success<QList<Expense>>{std::move(expenses)};
}

Result<bool> ExpenseRepository::hasExpensesInRange(const QDateTime& start, const QDateTime& end) {
    const Result<QList<Expense>> expenses = getByDateRange(start, end);
    if (expenses.isFailure()) return Failure(expenses.message());
    // An empty window is a Success holding false; only a failed read is a Failure.
    return Success<bool>{!expenses.value().isEmpty()};
}

Result<QList<DaySpendingEntry>> ExpenseRepository::getDaySpending(const QDateTime& start, const QDateTime& end) {
    const Result<QList<Expense>> expenses = getByDateRange(start, end);
    if (expenses.isFailure()) return Failure(expenses.message());
    return Success<QList<DaySpendingEntry>>{daySpendingEntriesOf(expenses.value())};
}

// Unlike getBudgetSpending, this keeps excluded expenses, with their flag, and leaves amounts
// unrounded, so the reader decides what counts.
Result<QList<PaymentSpendingEntry>> ExpenseRepository::getPaymentSpending(const QDateTime& start, const QDateTime& end) {
    const Result<QList<Expense>> expenses = getByDateRange(start, end);
    if (expenses.isFailure()) return Failure(expenses.message());
    QList<PaymentSpendingEntry> entries;
    entries.reserve(expenses.value().size());
    for (const Expense& expense : expenses.value())
        entries.append({expense.amount, expense.categoryId, expense.isExcludedFromBudget, expense.paymentMethodId});
    return Success<QList<PaymentSpendingEntry>>{entries};
}

Result<DaySpendingWithMethods> ExpenseRepository::getDaySpendingWithMethods(const QDateTime& start, const QDateTime& end) {
    const Result<QList<Expense>> expenses = getByDateRange(start, end);
    if (expenses.isFailure()) return Failure(expenses.message());
    // The entries and the payment method ids are parallel lists matched by position. Both are
    // built from the same read in the same order, so sorting or filtering one alone would pair
    // entries with the wrong method.
    DaySpendingWithMethods rows{daySpendingEntriesOf(expenses.value()), {}, false};
    rows.paymentMethodIds.reserve(expenses.value().size());
    for (const Expense& expense : expenses.value()) rows.paymentMethodIds.append(expense.paymentMethodId);
    return Success<DaySpendingWithMethods>{std::move(rows)};
}

Result<qint64> ExpenseRepository::sumBudgetSpending(const QDateTime& start, const QDateTime& end,
                                                    const std::optional<QStringList>& categoryIds) {
    const Result<QList<Expense>> expenses = getByDateRange(start, end);
    if (expenses.isFailure()) return Failure(expenses.message());
    return Success<qint64>{CycleSpendingService::budgetIncludedSumForMain(expenses.value(), categoryIds)};
}

Result<BudgetSpendingTotals> ExpenseRepository::sumBudgetSpendingSplit(const QDateTime& start, const QDateTime& end,
                                                                       const QDateTime& splitDay,
                                                                       const std::optional<QStringList>& categoryIds) {
    const Result<qint64> total = sumBudgetSpending(start, end, categoryIds);
    if (total.isFailure()) return Failure(total.message());
    // The later of the two starts keeps the second sum inside the window. For 1 to 31 March split
    // on the 10th, it covers the 10th to the 31st and is also part of the total; with a split day
    // before the 1st, both sums cover the same days.
    const Result<qint64> fromSplitDay = sumBudgetSpending(std::max(start, splitDay), end, categoryIds);
    if (fromSplitDay.isFailure()) return Failure(fromSplitDay.message());
    return Success<BudgetSpendingTotals>{{total.value(), fromSplitDay.value()}};
}

QCoro::Task<Result<QList<Expense>>> ExpenseRepository::getAllOffTheWindow() { co_return getAll(); }

QCoro::Task<Result<QList<qint64>>> ExpenseRepository::saveAllOffTheWindow(QList<Expense> expenses) {
    // saveAll is itself a coroutine, so its task has to be awaited here, unlike the plain call in
    // getAllOffTheWindow.
    co_return co_await saveAll(std::move(expenses));
}

Result<QList<ImportDedupRow>> ExpenseRepository::getContentRowsOfAmountsForImportDedup(qint64 startMs, const QStringList& stores,
                                                                                     qint64 endMs,
                                                                                     const std::function<bool(double)>& keepAmount) {
    Result<QList<ImportDedupRow>> read = getContentRowsForImportDedup(startMs, stores, endMs);
    // The result type is the same, so the failure is returned whole instead of being rebuilt from
    // its message.
    if (read.isFailure()) return read;
    QList<ImportDedupRow> rows = std::move(read).value();
    // Drops the rows whose amount is refused and keeps the others in order: if only 12.5 and 30
    // are accepted, 12.5, 18, 30 becomes 12.5, 30.
    rows.removeIf([&](const ImportDedupRow& row) { return !keepAmount(row.amount); });
    return Success<QList<ImportDedupRow>>{std::move(rows)};
}

// The predicate is copied into the task, but anything it captured by reference must outlive the
// task, since an override may call it later.
QCoro::Task<Result<QList<ImportDedupRow>>> ExpenseRepository::getContentRowsOfAmountsForImportDedupOffTheWindow(
    qint64 startMs, QStringList stores, qint64 endMs, std::function<bool(double)> keepAmount) {
    co_return getContentRowsOfAmountsForImportDedup(startMs, stores, endMs, keepAmount);
}

QCoro::Task<Result<QSet<QString>>> ExpenseRepository::getExistingCloudIdsForImportOffTheWindow(QStringList cloudIds) {
    co_return getExistingCloudIdsForImport(cloudIds);
}

}  // namespace quillet
