/*
 * Turns the exceptions of the expense data source into Result values, so callers inspect errors
 * instead of catching them. A Failure has one of two styles: a fixed message with the exception
 * attached, as for the reads, update and remove, or a prefix followed by the exception's text, as
 * for the inserts. The plain batch saves differ only in their options and meet in saveAllWith,
 * while the import save falls back from the whole chunk to single rows. The checks for unchanged
 * data return plain values and answer an error with the one that makes the caller read again.
 */
#include "features/expense/data/expense_repository_impl.h"

#include "base/log.h"
#include "features/expense/data/expense_repository_failures.h"
#include "platform/state/provider_container.h"

namespace quillet {

using expense_repository::textStyleFailure;
using expense_repository::withExceptionStyle;

const Provider<ExpenseRepository> expenseRepositoryProvider{
    [](Ref& ref) -> std::shared_ptr<ExpenseRepository> {
        // The repository is the sole owner of this data source, whose context comes from the
        // container behind ref.
        return std::make_shared<ExpenseRepositoryImpl>(std::make_shared<ExpenseDataSource>(ExpenseStoreContext::ofContainer(ref)));
    },
    QStringLiteral("expenseRepositoryProvider")};

// For callers that can do without the repository: an exception while it is being built becomes a
// null pointer, which they have to check for. The error is neither logged nor passed on.
std::shared_ptr<ExpenseRepository> expenseRepositoryIfAvailable(Ref& ref) {
    try {
        return ref.watch(expenseRepositoryProvider);
    } catch (...) {
        return nullptr;
    }
}

ExpenseRepositoryImpl::ExpenseRepositoryImpl(std::shared_ptr<ExpenseDataSource> dataSource)
    : _dataSource(std::move(dataSource)) {}

// The expense is a parameter by value, so the coroutine's frame keeps it alive across the
// suspension, and it can be moved into the insert.
QCoro::Task<Result<qint64>> ExpenseRepositoryImpl::save(Expense expense) {
    try {
        const qint64 id = co_await _dataSource->insert(std::move(expense));
        co_return Success<qint64>{id};
    } catch (...) {
        co_return textStyleFailure(QStringLiteral("Failed to save expense: "));
    }
}

QCoro::Task<Result<void>> ExpenseRepositoryImpl::update(Expense expense) {
    // Checked before the expense is moved away, and before the data source is touched, since an
    // update without an id has no row to aim at.
    if (!expense.id) co_return Failure(QStringLiteral("Expense ID is required"));
    // Declared outside the try so that the count can be judged after it: a count of 0 is no
    // exception and gets a message of its own.
    int changed = 0;
    try {
        changed = co_await _dataSource->update(std::move(expense));
    } catch (...) {
        co_return Failure(QStringLiteral("Failed to update expense"), std::current_exception());
    }
    // Nothing was thrown but no row matched. This Failure carries no exception, unlike the one
    // from the catch above, so callers can tell a missing row from a database error.
    if (changed == 0) co_return Failure(QStringLiteral("Expense not found for update"));
    co_return ok();
}

Result<void> ExpenseRepositoryImpl::remove(qint64 id) {
    try {
        // As in update, a count of 0 means the id matched nothing and is reported as a Failure
        // without an exception. Removing the same expense twice may therefore fail the second
        // time, depending on what the data source counts.
        if (_dataSource->remove(id) == 0) return Failure(QStringLiteral("Expense not found for deletion"));
        return ok();
    } catch (...) {
        return Failure(QStringLiteral("Failed to delete expense"), std::current_exception());
    }
}

QCoro::Task<Result<QList<qint64>>> ExpenseRepositoryImpl::saveAll(QList<Expense> expenses) {
    // Default options: neither the worker nor skipPush is asked for here.
    const ExpenseDataSource::InsertAllOptions onTheCallersConnection;
    co_return co_await saveAllWith(std::move(expenses), onTheCallersConnection);
}

QCoro::Task<Result<QList<qint64>>> ExpenseRepositoryImpl::saveAllOffTheWindow(QList<Expense> expenses) {
    // Differs from saveAll in this one option, so both report errors with the same prefix.
    const ExpenseDataSource::InsertAllOptions offTheWindow{.offTheWindow = true};
    co_return co_await saveAllWith(std::move(expenses), offTheWindow);
}

// The shared body of both batch saves. The list is moved along the whole way, so the caller's copy
// is the only one left if the insert fails; there is no retry by row here, as there is in
// saveAllForImport.
QCoro::Task<Result<QList<qint64>>> ExpenseRepositoryImpl::saveAllWith(QList<Expense> expenses, ExpenseDataSource::InsertAllOptions options) {
    // The awaited value goes into a local first: g++ 12 frees the result of a
    // co_await inside a brace initializer too early.
    QList<qint64> ids;
    try {
        ids = co_await _dataSource->insertAll(std::move(expenses), options);
    } catch (...) {
        co_return textStyleFailure(QStringLiteral("Failed to save expenses in batch: "));
    }
    co_return Success<QList<qint64>>{ids};
}

// Hands the changed expense and the new ones to the data source in a single call, so one Failure
// covers both parts. It runs to the end before returning, which is why references are enough here,
// while the coroutines take their arguments by value.
Result<QList<qint64>> ExpenseRepositoryImpl::updateAndSaveAll(const Expense& updated, const QList<Expense>& created) {
    try {
        return Success<QList<qint64>>{_dataSource->updateAndInsertAll(updated, created)};
    } catch (...) {
        return textStyleFailure(QStringLiteral("Failed to save installment conversion: "));
    }
}

// Saves an import chunk and reports row by row what became of it. The result is a Success even
// when rows fail, so callers must look at failedIndexes. Example: in a chunk of three the row at
// index 1 is bad. The first insertAll throws, the rows are tried singly, and the report ends with
// the ids of rows 0 and 2 in savedIds and 1 in failedIndexes.
QCoro::Task<Result<BatchSaveReport>> ExpenseRepositoryImpl::saveAllForImport(QList<Expense> expenses) {
    BatchSaveReport report;
    // A chunk's transaction holds the file for tens of milliseconds: it runs
    // on the worker's connection while the window paints on.
    const ExpenseDataSource::InsertAllOptions unpushedOffTheWindow{.skipPush = true, .offTheWindow = true};
    try {
        // The list is copied, not moved, because the loop below needs the rows again if this
        // insert throws.
        report.savedIds = co_await _dataSource->insertAll(expenses, unpushedOffTheWindow);
        co_return Success<BatchSaveReport>{report};
    } catch (...) {
        // Only logged: control falls out of the handler to the retry, which has to stand outside
        // it because C++ allows no co_await in a catch block.
        log::warning(QStringLiteral("ExpenseRepo"),
                     QStringLiteral("saveAllForImport chunk failed: ") + describeException(std::current_exception()));
    }
    // Nothing of the chunk was stored. Each row again on its own, so the row
    // at fault fails alone and the others are kept.
    for (int index = 0; index < expenses.size(); ++index) {
        // The try is inside the loop, so a failing row does not stop the ones after it.
        try {
            // A local list: g++ 12 mishandles a braced list as a coroutine's argument.
            QList<Expense> one;
            one.append(expenses[index]);
            const QList<qint64> saved = co_await _dataSource->insertAll(std::move(one), unpushedOffTheWindow);
            // Appended in input order, but failed rows leave no gap: after a failure a position in
            // savedIds no longer equals the position in expenses.
            report.savedIds << saved;
        } catch (...) {
            log::warning(QStringLiteral("ExpenseRepo"), QStringLiteral("saveAllForImport row %1 failed: ").arg(index) +
                                                            describeException(std::current_exception()));
            // A zero-based position in the list passed in, not an id, since a row that failed has
            // none to report.
            report.failedIndexes.insert(index);
        }
    }
    co_return Success<BatchSaveReport>{report};
}

Result<QList<Expense>> ExpenseRepositoryImpl::getAll() {
    return withExceptionStyle(QStringLiteral("Failed to fetch expense list"), [&] { return _dataSource->getAll(); });
}

// The worker counterpart of getAll, with the same message, so callers can treat both errors alike.
// The try is written out because withExceptionStyle takes a plain call and cannot await one.
QCoro::Task<Result<QList<Expense>>> ExpenseRepositoryImpl::getAllOffTheWindow() {
    // The awaited value goes into a local first (g++ 12, see saveAll).
    QList<Expense> read;
    try {
        read = co_await _dataSource->getAllOnWorker();
    } catch (...) {
        co_return Failure(QStringLiteral("Failed to fetch expense list"), std::current_exception());
    }
    co_return Success<QList<Expense>>{read};
}

Result<QList<Expense>> ExpenseRepositoryImpl::getByDateRange(const QDateTime& start, const QDateTime& end) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expenses by date range"),
                              [&] { return _dataSource->getByDateRange(start, end); });
}

Result<QList<Expense>> ExpenseRepositoryImpl::searchByDateRange(const QDateTime& start, const QDateTime& end,
                                                              const QString& needle) {
    return withExceptionStyle(QStringLiteral("Failed to search expenses by date range"),
                              [&] { return _dataSource->searchByDateRange(start, end, needle); });
}

Result<QList<ExpenseBrief>> ExpenseRepositoryImpl::searchBriefsByDateRange(const QDateTime& start, const QDateTime& end,
                                                                          const QString& needle) {
    return withExceptionStyle(QStringLiteral("Failed to search expenses by date range"),
                              [&] { return _dataSource->searchBriefsByDateRange(start, end, needle); });
}

// The dates and the needle are held by value in the coroutine's frame, so they stay valid while
// the worker reads, whatever the caller does with its own.
QCoro::Task<Result<QList<ExpenseBrief>>> ExpenseRepositoryImpl::searchBriefsOffTheWindow(QDateTime start, QDateTime end,
                                                                                      QString needle) {
    // The awaited value goes into a local first (g++ 12, see saveAll).
    QList<ExpenseBrief> read;
    try {
        read = co_await _dataSource->searchBriefsOnWorker(start, end, needle);
    } catch (...) {
        co_return Failure(QStringLiteral("Failed to search expenses by date range"), std::current_exception());
    }
    co_return Success<QList<ExpenseBrief>>{std::move(read)};
}

// The optional inside the Result is passed on as the data source gives it: an empty one is still a
// Success, and only an exception makes a Failure. The same holds for firstBriefsByDateRange.
Result<std::optional<ExpenseBriefHead>> ExpenseRepositoryImpl::headBriefsByDateRange(const QDateTime& start,
                                                                                     const QDateTime& end,
                                                                                     const QString& needle,
                                                                                     const ExpenseBriefWalk& walk) {
    return withExceptionStyle(QStringLiteral("Failed to search expenses by date range"),
                              [&] { return _dataSource->headBriefsByDateRange(start, end, needle, walk); });
}

Result<std::optional<ExpenseBriefHead>> ExpenseRepositoryImpl::firstBriefsByDateRange(const QDateTime& start,
                                                                                      const QDateTime& end,
                                                                                      const QString& needle,
                                                                                      const ExpenseBriefWalk& walk) {
    return withExceptionStyle(QStringLiteral("Failed to search expenses by date range"),
                              [&] { return _dataSource->firstBriefsByDateRange(start, end, needle, walk); });
}

Result<QList<Expense>> ExpenseRepositoryImpl::getLiveByIds(const QList<qint64>& ids) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expenses by id"), [&] { return _dataSource->getLiveByIds(ids); });
}

// Has no Result to carry an error, so true is returned only when the data source could look and
// found no change. Returning true on an error would leave a caller with stale records.
bool ExpenseRepositoryImpl::unchangedSince(const LedgerReadMark& mark) {
    try {
        return _dataSource->unchangedSince(mark);
    } catch (...) {
        return false;  // a failed look counts as a change: the records are read again
    }
}

std::optional<TableReadMark> ExpenseRepositoryImpl::datedReadMark() {
    try {
        return _dataSource->datedReadMark();
    } catch (...) {
        return std::nullopt;  // without a mark the rows are read again
    }
}

// Compares two marks obtained from datedReadMark for the rows between fromMs and toMs. The
// arguments must keep their order, the older mark first.
bool ExpenseRepositoryImpl::datedRowsUntouched(const TableReadMark& earlier, const TableReadMark& now, qint64 fromMs, qint64 toMs) {
    try {
        return _dataSource->datedRowsUntouched(earlier, now, fromMs, toMs);
    } catch (...) {
        return false;  // a failed look counts as a change: the rows are read again
    }
}

Result<QList<Expense>> ExpenseRepositoryImpl::getByDate(const QDateTime& day) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expenses by date"), [&] { return _dataSource->getByDate(day); });
}

// A nullopt from the data source comes back as a Success, so callers have to check the optional as
// well as the Result.
Result<std::optional<Expense>> ExpenseRepositoryImpl::getById(qint64 id) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expense"), [&] { return _dataSource->getById(id); });
}

Result<QList<Expense>> ExpenseRepositoryImpl::getByCategoryId(const QString& categoryId) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expenses by category"),
                              [&] { return _dataSource->getByCategoryId(categoryId); });
}

Result<std::optional<ExpenseDateRange>> ExpenseRepositoryImpl::getExpenseDateRange() {
    return withExceptionStyle(QStringLiteral("Failed to fetch date range"), [&] { return _dataSource->getExpenseDateRange(false); });
}

Result<QList<CategoryBucketSum>> ExpenseRepositoryImpl::getCategorySumsByBuckets(const QList<ExpenseDateBucket>& buckets) {
    return withExceptionStyle(QStringLiteral("Failed to aggregate expenses by buckets"),
                              [&] { return _dataSource->getCategorySumsByBuckets(buckets); });
}

// This and the spending queries below share their message with getByDateRange. The text alone does
// not tell which query failed; the attached exception has the details.
Result<QList<BudgetSpendingEntry>> ExpenseRepositoryImpl::getBudgetSpending(const QDateTime& start, const QDateTime& end) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expenses by date range"),
                              [&] { return _dataSource->getBudgetSpending(start, end); });
}

Result<QList<DaySpendingEntry>> ExpenseRepositoryImpl::getDaySpending(const QDateTime& start, const QDateTime& end) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expenses by date range"),
                              [&] { return _dataSource->getDaySpending(start, end); });
}

Result<QList<PaymentSpendingEntry>> ExpenseRepositoryImpl::getPaymentSpending(const QDateTime& start, const QDateTime& end) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expenses by date range"),
                              [&] { return _dataSource->getPaymentSpending(start, end); });
}

Result<DaySpendingWithMethods> ExpenseRepositoryImpl::getDaySpendingWithMethods(const QDateTime& start, const QDateTime& end) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expenses by date range"),
                              [&] { return _dataSource->getDaySpendingWithMethods(start, end); });
}

Result<bool> ExpenseRepositoryImpl::hasExpensesInRange(const QDateTime& start, const QDateTime& end) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expenses by date range"),
                              [&] { return _dataSource->hasExpensesInRange(start, end); });
}

// An absent category list and an empty one are different values, and both reach the data source
// unchanged.
Result<qint64> ExpenseRepositoryImpl::sumBudgetSpending(const QDateTime& start, const QDateTime& end,
                                                        const std::optional<QStringList>& categoryIds) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expenses by date range"),
                              [&] { return _dataSource->sumBudgetSpending(start, end, categoryIds); });
}

// Uses the sumBudgetSpending overload that takes a split day and returns both totals from one
// call, in place of two separate sums.
Result<BudgetSpendingTotals> ExpenseRepositoryImpl::sumBudgetSpendingSplit(const QDateTime& start, const QDateTime& end,
                                                                           const QDateTime& splitDay,
                                                                           const std::optional<QStringList>& categoryIds) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expenses by date range"),
                              [&] { return _dataSource->sumBudgetSpending(start, end, splitDay, categoryIds); });
}

}  // namespace quillet
