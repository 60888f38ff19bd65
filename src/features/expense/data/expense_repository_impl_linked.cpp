// ExpenseRepositoryImpl: the operations on expenses selected by a link.
#include "features/expense/data/expense_repository_impl.h"

#include "features/expense/data/expense_repository_failures.h"

namespace quillet {

using expense_repository::textStyleFailure;
using expense_repository::withExceptionStyle;
using expense_repository::withTextStyle;

namespace {

// Shared by the direct lookups and their worker variants, so a failure reads the same whichever
// way the lookup ran.
const QString kContentRowsFailure = QStringLiteral("Failed to load content rows for dedup: ");
const QString kExistingCloudIdsFailure = QStringLiteral("Failed to check existing cloud ids: ");

// The import's lookups on a given store: the window's, or a worker's.
Result<QList<ImportDedupRow>> contentRowsOfAmountsIn(ExpenseDataSource& source, qint64 startMs, const QStringList& stores,
                                                     qint64 endMs, const std::function<bool(double)>& keepAmount) {
    return withTextStyle(kContentRowsFailure, [&] { return source.getContentRowsForImportDedup(startMs, stores, endMs, keepAmount); });
}

// Takes the store as an argument instead of using a member, so the same lookup and error text
// serve the repository's own data source and the one a worker supplies.
Result<QSet<QString>> existingCloudIdsIn(ExpenseDataSource& source, const QStringList& cloudIds) {
    return withTextStyle(kExistingCloudIdsFailure, [&] { return source.getExistingCloudIds(cloudIds); });
}

}  // namespace

Result<QList<Expense>> ExpenseRepositoryImpl::getByInstallmentGroupId(const QString& groupId) {
    return withExceptionStyle(QStringLiteral("Failed to fetch installment group"), [&] { return _dataSource->getByInstallmentGroupId(groupId); });
}

// Applies one set of column values to an installment group. The values are put together first, and
// only the database call runs inside the error wrapper.
Result<int> ExpenseRepositoryImpl::updateInstallmentGroup(double amount, const QString& categoryId, const QString& groupId,
                                                          const std::optional<QString>& memo, const QString& store) {
    // A fixed list of columns, in this order.
    Row values{{QStringLiteral("categoryId"), categoryId}, {QStringLiteral("store"), store}};
    // Three cases: nullopt leaves the memo column out, so stored memos stay; an empty string
    // writes SQL NULL; any other text is written as it is. With memo "rent" the row holds
    // categoryId, store, memo, amount; with nullopt it holds categoryId, store, amount.
    if (memo) values.set(QStringLiteral("memo"), memo->isEmpty() ? QVariant() : QVariant(*memo));
    // Set after the memo, so amount is the last column whether or not a memo is present.
    values.set(QStringLiteral("amount"), amount);
    return withExceptionStyle(QStringLiteral("Failed to update installment group"),
                              [&] { return _dataSource->updateInstallmentGroup(groupId, values); });
}

Result<int> ExpenseRepositoryImpl::deleteInstallmentGroup(const QString& groupId) {
    return withExceptionStyle(QStringLiteral("Failed to delete installment group"), [&] { return _dataSource->deleteInstallmentGroup(groupId); });
}

// The data source takes these two in the opposite order, the group first and then the number.
Result<EarlyPayoffResult> ExpenseRepositoryImpl::completeEarlyPayoff(qint64 currentNumber, const QString& groupId) {
    return withExceptionStyle(QStringLiteral("Failed to process early payoff"),
                              [&] { return _dataSource->completeEarlyPayoff(groupId, currentNumber); });
}

Result<QSet<QString>> ExpenseRepositoryImpl::getAutoRegisteredMonthsForFixed(const QString& fixedExpenseId) {
    return withExceptionStyle(QStringLiteral("Failed to fetch registered months"),
                              [&] { return _dataSource->getAutoRegisteredMonthsForFixed(fixedExpenseId); });
}

Result<QSet<QString>> ExpenseRepositoryImpl::getAllCloudIdsForFixed(const QString& fixedExpenseId) {
    return withExceptionStyle(QStringLiteral("Failed to fetch cloud ids"), [&] { return _dataSource->getAllCloudIdsForFixed(fixedExpenseId); });
}

Result<QHash<QString, QSet<qint64>>> ExpenseRepositoryImpl::getLiveMonthsForFixed(const QStringList& fixedExpenseIds, qint64 fromMs) {
    return withExceptionStyle(QStringLiteral("Failed to fetch registrations"),
                              [&] { return _dataSource->getLiveMonthsForFixed(fixedExpenseIds, fromMs); });
}

Result<QSet<QString>> ExpenseRepositoryImpl::getCloudIdsLinkedToFixed(const QHash<QString, QString>& fixedExpenseIdByCloudId) {
    return withExceptionStyle(QStringLiteral("Failed to fetch registrations"),
                              [&] { return _dataSource->getCloudIdsLinkedToFixed(fixedExpenseIdByCloudId); });
}

// The callback is passed by reference and used within this synchronous call, so it need not be
// kept afterwards.
Result<int> ExpenseRepositoryImpl::softDeleteAutoRegisteredFromDate(const QString& fixedExpenseId, qint64 startMs,
                                                                    const MonthlyCloudIdFunction& monthlyCloudId) {
    return withExceptionStyle(QStringLiteral("Failed to cancel future auto-registrations"),
                              [&] { return _dataSource->softDeleteAutoRegisteredFromDate(fixedExpenseId, startMs, monthlyCloudId); });
}

Result<AutoRegistrationRestoreResult> ExpenseRepositoryImpl::restoreAutoRegisteredFromDate(const AutoRegistrationRestoreRequest& request) {
    return withExceptionStyle(QStringLiteral("Failed to restore auto-registrations"),
                              [&] { return _dataSource->restoreAutoRegisteredFromDate(request); });
}

Result<int> ExpenseRepositoryImpl::updateBudgetExclusionByFixedExpenseId(const QString& fixedExpenseId, bool excluded) {
    return withExceptionStyle(QStringLiteral("Failed to update budget exclusion status"),
                              [&] { return _dataSource->updateBudgetExclusionByFixedExpenseId(fixedExpenseId, excluded); });
}

Result<int> ExpenseRepositoryImpl::deleteByFixedExpenseIdAfterDate(const QString& fixedExpenseId, qint64 startMs) {
    return withExceptionStyle(QStringLiteral("Failed to delete future expenses"),
                              [&] { return _dataSource->deleteByFixedExpenseIdAfterDate(fixedExpenseId, startMs); });
}

Result<int> ExpenseRepositoryImpl::unmarkFixedExpenseUntilDate(const QString& fixedExpenseId, qint64 endMs) {
    return withExceptionStyle(QStringLiteral("Failed to unmark fixed expense flag"),
                              [&] { return _dataSource->unmarkFixedExpenseUntilDate(fixedExpenseId, endMs); });
}

Result<int> ExpenseRepositoryImpl::updateCategoryToEtc(const QString& categoryId, const QString& targetCategoryId) {
    return withExceptionStyle(QStringLiteral("Failed to update category"),
                              [&] { return _dataSource->updateCategoryToEtc(categoryId, targetCategoryId); });
}

// Passes no amount filter, unlike getContentRowsOfAmountsForImportDedup, but fails with the same
// prefix.
Result<QList<ImportDedupRow>> ExpenseRepositoryImpl::getContentRowsForImportDedup(qint64 startMs, const QStringList& stores, qint64 endMs) {
    return withTextStyle(kContentRowsFailure, [&] { return _dataSource->getContentRowsForImportDedup(startMs, stores, endMs); });
}

Result<QList<ImportDedupRow>> ExpenseRepositoryImpl::getContentRowsOfAmountsForImportDedup(qint64 startMs, const QStringList& stores,
                                                                                         qint64 endMs,
                                                                                         const std::function<bool(double)>& keepAmount) {
    return contentRowsOfAmountsIn(*_dataSource, startMs, stores, endMs, keepAmount);
}

// Runs on the repository's own data source and so blocks the caller until the lookup is done.
Result<QSet<QString>> ExpenseRepositoryImpl::getExistingCloudIdsForImport(const QStringList& cloudIds) {
    return existingCloudIdsIn(*_dataSource, cloudIds);
}

// Runs the same lookup as the direct variant, but on the data source the worker hands to the body.
// The parameters are values because the body refers to them while this coroutine is suspended.
QCoro::Task<Result<QList<ImportDedupRow>>> ExpenseRepositoryImpl::getContentRowsOfAmountsForImportDedupOffTheWindow(
    qint64 startMs, QStringList stores, qint64 endMs, std::function<bool(double)> keepAmount) {
    // Carries the result out of the body, which returns nothing itself. It stays empty until the
    // body has run.
    std::optional<Result<QList<ImportDedupRow>>> read;
    // Captures by reference reach into this coroutine's frame, so the work must be awaited before
    // the coroutine ends. Starting it without the co_await would leave the references dangling.
    std::function<void(ExpenseDataSource&)> body = [&](ExpenseDataSource& own) {
        read = contentRowsOfAmountsIn(own, startMs, stores, endMs, keepAmount);
    };
    try {
        // Errors in the lookup do not surface here: contentRowsOfAmountsIn has already turned them
        // into a Failure stored in read.
        co_await _dataSource->runOnWorker(std::move(body));
    } catch (...) {
        // Reached when running the work itself fails, for instance before the body could start.
        // The prefix is added once, since a failed lookup takes the other way out.
        co_return textStyleFailure(kContentRowsFailure);
    }
    // Relies on the body having run whenever runOnWorker returns without throwing, as an empty
    // optional must not be dereferenced. The value may be a Success or the lookup's own Failure.
    co_return std::move(*read);
}

// Follows the same pattern as the content row lookup above: the body fills found through a
// reference to this frame, and the await keeps the frame and cloudIds alive until it is done.
QCoro::Task<Result<QSet<QString>>> ExpenseRepositoryImpl::getExistingCloudIdsForImportOffTheWindow(QStringList cloudIds) {
    std::optional<Result<QSet<QString>>> found;
    std::function<void(ExpenseDataSource&)> body = [&](ExpenseDataSource& own) { found = existingCloudIdsIn(own, cloudIds); };
    try {
        co_await _dataSource->runOnWorker(std::move(body));
    } catch (...) {
        // Covers only errors of the worker run; those of the lookup are already inside found.
        co_return textStyleFailure(kExistingCloudIdsFailure);
    }
    // Moved out, so the set of ids is not copied; found is not used after this.
    co_return std::move(*found);
}

// Uses the text style of the import's other operations, so the message itself holds the cause and
// no exception is attached.
Result<int> ExpenseRepositoryImpl::deleteAllForImportUndo(const QList<qint64>& ids) {
    return withTextStyle(QStringLiteral("Failed to undo import: "), [&] { return _dataSource->deleteAllByIdsForImportUndo(ids); });
}

}  // namespace quillet
