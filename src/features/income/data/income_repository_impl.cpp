/*
 * Forwards each repository call to the data source and turns exceptions into Failures through
 * guarded. Imports differ: storeIncomeImportBatch tries the whole batch, falls back to single rows
 * and reports failures by index, so the import as a whole still succeeds. The OffTheWindow methods
 * run the same code on a data source handed over by runOnWorker and collect the answer in the
 * coroutine's frame. The two read mark methods answer an exception with a cautious value instead
 * of a Failure.
 */
#include "features/income/data/income_repository_impl.h"

#include "base/log.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace quillet {

namespace {

// The prefix followed by what was thrown, the exception attached.
template <typename F>
auto guarded(const char* prefix, F&& call) -> Result<decltype(call())> {
    try {
        // A call that returns void leaves no value to put into a Success, so it needs its own
        // branch. The decltype only inspects the type and does not run the call.
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            return ok();
        } else {
            return Success<decltype(call())>{call()};
        }
    } catch (...) {
        // Has to be called inside the catch block, while the exception is still the current one.
        return failureFromCurrent(QString::fromLatin1(prefix));
    }
}

// Shared by the direct method and its worker variant, so both report a failure with the same text.
constexpr const char* kExistingIncomeIdsFailure = "Failed to check existing income ids: ";
constexpr const char* kIncomeContentRowsFailure = "Failed to load income content rows for dedup: ";

}  // namespace

Result<QString> IncomeRepositoryImpl::save(const Income& income) {
    return guarded("Failed to save income: ", [&] { return _dataSource.insert(income); });
}

// The row count is dropped here, so an update that matches no row still succeeds; updateLive is
// the variant that reports it.
Result<void> IncomeRepositoryImpl::update(const Income& income) {
    return guarded("Failed to update income: ", [&] { _dataSource.update(income); });
}

// A count of 0 gives a successful false, which keeps "no row was updated" apart from a Failure,
// where the update threw.
Result<bool> IncomeRepositoryImpl::updateLive(const Income& income) {
    return guarded("Failed to update income: ", [&] { return _dataSource.update(income) > 0; });
}

Result<void> IncomeRepositoryImpl::remove(const QString& id) {
    return guarded("Failed to delete income: ", [&] { _dataSource.softDelete(id); });
}

Result<std::optional<Income>> IncomeRepositoryImpl::getById(const QString& id) {
    return guarded("Failed to load income: ", [&] { return _dataSource.getById(id); });
}

Result<QList<Income>> IncomeRepositoryImpl::getAll() {
    return guarded("Failed to load incomes: ", [&] { return _dataSource.getAllActive(); });
}

Result<QList<Income>> IncomeRepositoryImpl::getAllAmounts() {
    return guarded("Failed to load incomes: ", [&] { return _dataSource.getAllActiveAmounts(); });
}

Result<QList<Income>> IncomeRepositoryImpl::getByDateRange(const QDateTime& start, const QDateTime& end) {
    return guarded("Failed to load incomes: ", [&] { return _dataSource.getByDateRange(start, end); });
}

Result<QList<Income>> IncomeRepositoryImpl::getAmountsByDateRange(const QDateTime& start, const QDateTime& end) {
    return guarded("Failed to load incomes: ", [&] { return _dataSource.getAmountsByDateRange(start, end); });
}

std::optional<TableReadMark> IncomeRepositoryImpl::datedReadMark() {
    try {
        return _dataSource.datedReadMark();
    } catch (...) {
        return std::nullopt;  // without a mark the incomes are read again
    }
}

bool IncomeRepositoryImpl::datedRowsUntouched(const TableReadMark& earlier, const TableReadMark& now, qint64 fromMs, qint64 toMs) {
    try {
        return _dataSource.datedRowsUntouched(earlier, now, fromMs, toMs);
    } catch (...) {
        return false;  // a failed look counts as a change: the incomes are read again
    }
}

Result<QList<Income>> IncomeRepositoryImpl::getAmountsByDateRange(const QDateTime& start, const QDateTime& end, qsizetype expectedCount) {
    return guarded("Failed to load incomes: ", [&] { return _dataSource.getAmountsByDateRange(start, end, expectedCount); });
}

Result<QList<Income>> IncomeRepositoryImpl::getByMonth(int year, int month) {
    return guarded("Failed to load monthly incomes: ", [&] { return _dataSource.getByMonth(year, month); });
}

Result<bool> IncomeRepositoryImpl::hasAny() {
    return guarded("Failed to check incomes: ", [&] { return _dataSource.hasAny(); });
}

Result<std::optional<ExpenseDateRange>> IncomeRepositoryImpl::getDateRange() {
    return guarded("Failed to load incomes: ", [&] { return _dataSource.getDateRange(); });
}

Result<QList<Income>> IncomeRepositoryImpl::search(const QDateTime& start, const QDateTime& end,
                                                   const std::optional<QString>& query,
                                                   const std::optional<QStringList>& categoryIds) {
    return guarded("Failed to search incomes: ", [&] { return _dataSource.search(start, end, query, categoryIds); });
}

namespace {

// An import batch stored, with what failed on the way; logged apart, so a
// batch stored on a worker is logged on the caller's thread.
struct IncomeImportBatch {
    IncomeBatchSaveReport report;
    // Empty when the batch was stored in one go; otherwise the error that led to the row-by-row
    // attempt, even if each row then succeeded.
    QString batchFailure;
    // Index into the incomes passed in, with the error's text; the same indexes are in
    // report.failedIndexes.
    QList<std::pair<int, QString>> rowFailures;
};

// Stores the incomes together if possible, otherwise one by one, and does not log. With three
// incomes of which the second is at fault, the first insertAll throws, then savedIds receives the
// ids of rows 0 and 2, failedIndexes holds 1, and batchFailure keeps the first error.
IncomeImportBatch storeIncomeImportBatch(IncomeDataSource& source, const QList<Income>& incomes) {
    IncomeImportBatch batch;
    try {
        // The retry below depends on insertAll storing all or nothing: rows kept from a failed
        // batch would be inserted a second time. savedIds is still empty after a throw, since the
        // assignment never happened.
        batch.report.savedIds = source.insertAll(incomes);
        return batch;
    } catch (...) {
        batch.batchFailure = describeException(std::current_exception());
    }
    // Nothing of the batch was stored. Each row again on its own, so the row
    // at fault fails alone and the others are kept.
    for (int index = 0; index < incomes.size(); ++index) {
        try {
            // Ids are appended only for stored rows, so after a failure positions in savedIds no
            // longer match those in incomes; failedIndexes tells which ones to skip.
            batch.report.savedIds << source.insertAll({incomes[index]});
        } catch (...) {
            batch.rowFailures.append({index, describeException(std::current_exception())});
            batch.report.failedIndexes.insert(index);
        }
    }
    return batch;
}

// A batch failure is logged at debug level because the rows may still have been saved singly; a
// row failure means an income was lost from the import and is a warning.
IncomeBatchSaveReport loggedIncomeImportBatch(IncomeImportBatch batch) {
    if (!batch.batchFailure.isEmpty())
        log::debug(u"IncomeRepo", QStringLiteral("saveAllForImport chunk failed: ") + batch.batchFailure);
    for (const auto& [index, failure] : std::as_const(batch.rowFailures))
        log::warning(u"IncomeRepo", QStringLiteral("saveAllForImport row %1 failed: ").arg(index) + failure);
    // The explicit move is needed because a member of a local object is not moved implicitly on
    // return.
    return std::move(batch.report);
}

}  // namespace

// Succeeds even if no income could be stored, so callers must look at failedIndexes and not only
// at the Result.
Result<IncomeBatchSaveReport> IncomeRepositoryImpl::saveAllForImport(const QList<Income>& incomes) {
    return Success<IncomeBatchSaveReport>{loggedIncomeImportBatch(storeIncomeImportBatch(_dataSource, incomes))};
}

// Two kinds of error meet here: one inside the call arrives as a Failure in answer, already
// prefixed by the method that ran, while one from the worker itself is caught and gets the prefix
// here. The prefix is a bare pointer read after the suspension, so it must outlive the task, as
// the constants above do.
template <typename T>
QCoro::Task<Result<T>> IncomeRepositoryImpl::onWorker(const char* prefix, std::function<Result<T>(IncomeRepositoryImpl&)> call) const {
    std::optional<Result<T>> answer;
    // Captures by reference are valid because answer and call live in this coroutine's frame,
    // which stays suspended until the worker is done.
    std::function<void(IncomeDataSource&)> body = [&](IncomeDataSource& own) {
        IncomeRepositoryImpl worker(own);
        answer = call(worker);
    };
    try {
        co_await _dataSource.runOnWorker(std::move(body));
    } catch (...) {
        co_return failureFromCurrent(QString::fromLatin1(prefix));
    }
    // Relies on runOnWorker having run the body whenever it finishes without throwing; otherwise
    // answer would be empty here.
    co_return std::move(*answer);
}

// The incomes are taken by value so that the frame owns them while the worker reads them by
// reference. The worker only stores; logging waits until after the await.
QCoro::Task<Result<IncomeBatchSaveReport>> IncomeRepositoryImpl::saveAllForImportOffTheWindow(QList<Income> incomes) {
    std::optional<IncomeImportBatch> batch;
    std::function<void(IncomeDataSource&)> body = [&](IncomeDataSource& own) { batch = storeIncomeImportBatch(own, incomes); };
    try {
        co_await _dataSource.runOnWorker(std::move(body));
    } catch (...) {
        // Nothing reached the worker: every income failed, as a batch and
        // each row on its own would have.
        log::warning(u"IncomeRepo", QStringLiteral("saveAllForImport failed: ") + describeException(std::current_exception()));
        IncomeBatchSaveReport report;
        // With three incomes the report holds the indexes 0, 1 and 2 and no saved ids, in the same
        // form as a batch whose rows each failed.
        for (int index = 0; index < incomes.size(); ++index) report.failedIndexes.insert(index);
        co_return Success<IncomeBatchSaveReport>{report};
    }
    co_return Success<IncomeBatchSaveReport>{loggedIncomeImportBatch(std::move(*batch))};
}

QCoro::Task<Result<QSet<QString>>> IncomeRepositoryImpl::getExistingIdsForImportOffTheWindow(QStringList ids) {
    std::function<Result<QSet<QString>>(IncomeRepositoryImpl&)> call = [&ids](IncomeRepositoryImpl& own) {
        return own.getExistingIdsForImport(ids);
    };
    // Awaited here instead of handing the task back, because the call refers to ids in this frame,
    // which must last until the worker has finished.
    co_return co_await onWorker(kExistingIncomeIdsFailure, std::move(call));
}

// keepAmount is invoked from within the worker's body, so whatever it captures must be usable
// there and live until the task completes. The sources and the function are copied into this frame
// for the same reason.
QCoro::Task<Result<QList<IncomeImportDedupRow>>> IncomeRepositoryImpl::getContentRowsOfAmountsForImportDedupOffTheWindow(
    qint64 startMs, QStringList sources, qint64 endMs, std::function<bool(double)> keepAmount) {
    std::function<Result<QList<IncomeImportDedupRow>>(IncomeRepositoryImpl&)> call = [&](IncomeRepositoryImpl& own) {
        return own.getContentRowsOfAmountsForImportDedup(startMs, sources, endMs, keepAmount);
    };
    co_return co_await onWorker(kIncomeContentRowsFailure, std::move(call));
}

Result<QSet<QString>> IncomeRepositoryImpl::getExistingIdsForImport(const QStringList& ids) {
    return guarded(kExistingIncomeIdsFailure, [&] { return _dataSource.getExistingIds(ids); });
}

Result<QList<IncomeImportDedupRow>> IncomeRepositoryImpl::getContentRowsForImportDedup(qint64 startMs, const QStringList& sources,
                                                                                       qint64 endMs) {
    return guarded("Failed to load income content rows for dedup: ",
                   [&] { return _dataSource.getContentRowsForImportDedup(startMs, sources, endMs); });
}

// Uses the same data source query as getContentRowsForImportDedup, with keepAmount passed along as
// an additional filter.
Result<QList<IncomeImportDedupRow>> IncomeRepositoryImpl::getContentRowsOfAmountsForImportDedup(
    qint64 startMs, const QStringList& sources, qint64 endMs, const std::function<bool(double)>& keepAmount) {
    return guarded(kIncomeContentRowsFailure,
                   [&] { return _dataSource.getContentRowsForImportDedup(startMs, sources, endMs, keepAmount); });
}

// Success carries the count given by the data source; an exception becomes a Failure, so it cannot
// be mistaken for a count of 0.
Result<int> IncomeRepositoryImpl::deleteAllForImportUndo(const QStringList& ids) {
    return guarded("Failed to undo income import: ", [&] { return _dataSource.deleteAllByIdsForImportUndo(ids); });
}

}  // namespace quillet
