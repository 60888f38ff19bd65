/*
 * Declares the repository through which callers reach stored incomes without handling exceptions.
 * Each object holds its own IncomeDataSource and no other state, so a second repository can be
 * built around a worker's data source and run the same methods there. Ordinary calls are
 * synchronous and block the calling thread; the OffTheWindow variants return tasks, which must be
 * awaited to get the answer.
 */
#pragma once

#include "features/income/data/income_data_source.h"
#include "features/income/domain/income_repository.h"

namespace quillet {

// IncomeRepository over IncomeDataSource: the data source does the work,
// this class turns what it throws into Failures with the operation's prefix.
class IncomeRepositoryImpl final : public IncomeRepository {
public:
    // Also used by onWorker, which wraps the worker's data source in a short-lived repository.
    explicit IncomeRepositoryImpl(IncomeDataSource dataSource = IncomeDataSource()) : _dataSource(std::move(dataSource)) {}

    Result<QString> save(const Income& income) override;
    Result<void> update(const Income& income) override;
    // Unlike update, tells whether a row was changed: false when none was.
    Result<bool> updateLive(const Income& income) override;
    Result<void> remove(const QString& id) override;
    // A missing income is a success holding no value; a Failure means the read itself threw.
    Result<std::optional<Income>> getById(const QString& id) override;
    Result<QList<Income>> getAll() override;
    Result<QList<Income>> getAllAmounts() override;
    Result<QList<Income>> getByDateRange(const QDateTime& start, const QDateTime& end) override;
    Result<QList<Income>> getAmountsByDateRange(const QDateTime& start, const QDateTime& end) override;
    Result<QList<Income>> getAmountsByDateRange(const QDateTime& start, const QDateTime& end, qsizetype expectedCount) override;
    // No Result here: an exception gives no mark, and the caller has to read again.
    std::optional<TableReadMark> datedReadMark() override;
    // An exception counts as false, so an error leads to another read and not to stale incomes.
    bool datedRowsUntouched(const TableReadMark& earlier, const TableReadMark& now, qint64 fromMs, qint64 toMs) override;
    Result<QList<Income>> getByMonth(int year, int month) override;
    Result<bool> hasAny() override;
    Result<std::optional<ExpenseDateRange>> getDateRange() override;
    Result<QList<Income>> search(const QDateTime& start, const QDateTime& end, const std::optional<QString>& query,
                                 const std::optional<QStringList>& categoryIds) override;

    // Rows that cannot be stored are listed by index in the report and do not make the Result a
    // Failure.
    Result<IncomeBatchSaveReport> saveAllForImport(const QList<Income>& incomes) override;
    Result<QSet<QString>> getExistingIdsForImport(const QStringList& ids) override;
    Result<QList<IncomeImportDedupRow>> getContentRowsForImportDedup(qint64 startMs, const QStringList& sources,
                                                                     qint64 endMs) override;
    Result<QList<IncomeImportDedupRow>> getContentRowsOfAmountsForImportDedup(qint64 startMs, const QStringList& sources, qint64 endMs,
                                                                              const std::function<bool(double)>& keepAmount) override;
    Result<int> deleteAllForImportUndo(const QStringList& ids) override;
    // On the worker's connection (IncomeDataSource::runOnWorker).
    QCoro::Task<Result<IncomeBatchSaveReport>> saveAllForImportOffTheWindow(QList<Income> incomes) override;
    // Takes its arguments by value, as they must survive until the worker has used them.
    QCoro::Task<Result<QSet<QString>>> getExistingIdsForImportOffTheWindow(QStringList ids) override;
    QCoro::Task<Result<QList<IncomeImportDedupRow>>> getContentRowsOfAmountsForImportDedupOffTheWindow(
        qint64 startMs, QStringList sources, qint64 endMs, std::function<bool(double)> keepAmount) override;

private:
    // `call` with a repository over the worker's connection; a worker that
    // cannot run it fails with `prefix` and the error.
    template <typename T>
    QCoro::Task<Result<T>> onWorker(const char* prefix, std::function<Result<T>(IncomeRepositoryImpl&)> call) const;

    // Calls on the current thread use it directly; worker calls start from its runOnWorker but
    // work on the data source passed to the body.
    IncomeDataSource _dataSource;
};

}  // namespace quillet
