#include "features/income/data/income_repository_impl.h"

#include "base/log.h"

namespace quillet {

namespace {

// The prefix followed by what was thrown, the exception attached.
template <typename F>
auto guarded(const char* prefix, F&& call) -> Result<decltype(call())> {
    try {
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            return ok();
        } else {
            return Success<decltype(call())>{call()};
        }
    } catch (...) {
        return failureFromCurrent(QString::fromLatin1(prefix));
    }
}

}  // namespace

Result<QString> IncomeRepositoryImpl::save(const Income& income) {
    return guarded("Failed to save income: ", [&] { return _dataSource.insert(income); });
}

Result<void> IncomeRepositoryImpl::update(const Income& income) {
    return guarded("Failed to update income: ", [&] { _dataSource.update(income); });
}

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

Result<IncomeBatchSaveReport> IncomeRepositoryImpl::saveAllForImport(const QList<Income>& incomes) {
    IncomeBatchSaveReport report;
    try {
        report.savedIds = _dataSource.insertAll(incomes);
        return Success<IncomeBatchSaveReport>{report};
    } catch (...) {
        log::debug(u"IncomeRepo", QStringLiteral("saveAllForImport chunk failed: ") + describeException(std::current_exception()));
    }
    // Nothing of the batch was stored. Each row again on its own, so the row
    // at fault fails alone and the others are kept.
    for (int index = 0; index < incomes.size(); ++index) {
        try {
            report.savedIds << _dataSource.insertAll({incomes[index]});
        } catch (...) {
            log::warning(u"IncomeRepo", QStringLiteral("saveAllForImport row %1 failed: ").arg(index) +
                                            describeException(std::current_exception()));
            report.failedIndexes.insert(index);
        }
    }
    return Success<IncomeBatchSaveReport>{report};
}

Result<QSet<QString>> IncomeRepositoryImpl::getExistingIdsForImport(const QStringList& ids) {
    return guarded("Failed to check existing income ids: ", [&] { return _dataSource.getExistingIds(ids); });
}

Result<QList<IncomeImportDedupRow>> IncomeRepositoryImpl::getContentRowsForImportDedup(qint64 startMs, const QStringList& sources,
                                                                                       qint64 endMs) {
    return guarded("Failed to load income content rows for dedup: ",
                   [&] { return _dataSource.getContentRowsForImportDedup(startMs, sources, endMs); });
}

Result<QList<IncomeImportDedupRow>> IncomeRepositoryImpl::getContentRowsOfAmountsForImportDedup(
    qint64 startMs, const QStringList& sources, qint64 endMs, const std::function<bool(double)>& keepAmount) {
    return guarded("Failed to load income content rows for dedup: ",
                   [&] { return _dataSource.getContentRowsForImportDedup(startMs, sources, endMs, keepAmount); });
}

Result<int> IncomeRepositoryImpl::deleteAllForImportUndo(const QStringList& ids) {
    return guarded("Failed to undo income import: ", [&] { return _dataSource.deleteAllByIdsForImportUndo(ids); });
}

}  // namespace quillet
