#pragma once

#include "core/database/table_read_mark.h"
#include "features/expense/data/expense_store_context.h"
#include "features/expense/domain/expense_aggregates.h"
#include "features/income/domain/income_import_dedup_row.h"
#include "models/income.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class Database;

// The personal `incomes` table, its only writer. Every single-row write
// stamps `updated_at` (an insert also `created_at`), writes the id as the
// cloud id, marks the row dirty and hands it (or its deletion) to the push
// target without waiting; the push clears the flag. Database errors and
// malformed rows are thrown. Holds nothing but the ways to the connection and
// the push, so any number of instances behave as one.
class IncomeDataSource {
public:
    explicit IncomeDataSource(ExpenseStoreContext context = {}) : _context(std::move(context)) {}

    // Creates the table and its indexes when the file lacks the table.
    static void ensureTable(Database& database);

    // ---- single-row writes ----

    // The stored id: the income's own, or a new UUID for an empty one.
    // Fails on an id that exists.
    QString insert(const Income& income);
    // The number of live rows changed; a deleted or unknown income stays as it is.
    int update(const Income& income);
    // The number of live rows deleted (0 or 1). The tombstone is queued in the
    // same transaction, so a push lost with the process is sent by the next
    // synchronisation; the deletion is pushed even when nothing changed.
    int softDelete(const QString& id);

    // ---- the deferred writes of a move between ledgers ----

    // Stores the moved income as a live, dirty row without pushing it; a
    // soft-deleted row of the same id is replaced, a live one kept as it is.
    // A queued cloud delete of the id is dropped.
    void insertDeferred(const Income& income);
    // Hands the stored row to the push now; a missing row is no error.
    void publishDeferred(const QString& id);
    // Removes the row for good; a row the backend took leaves a queued cloud
    // delete. The number removed (0 without a row).
    int hardDeleteDeferred(const QString& id);

    // ---- reads (live rows, newest first) ----

    std::optional<Income> getById(const QString& id);
    QList<Income> getAllActive();
    // The live incomes, newest first, with only their amount, category and date.
    QList<Income> getAllActiveAmounts();
    // Both ends included.
    QList<Income> getByDateRange(const QDateTime& start, const QDateTime& end);
    // As getByDateRange, with only the amount, category and date read.
    // `expectedCount`: the room made for incomes up front.
    QList<Income> getAmountsByDateRange(const QDateTime& start, const QDateTime& end, qsizetype expectedCount = 0);
    QList<Income> getByMonth(int year, int month);
    // The table's read mark over `date` (Database::tableReadMark) and its
    // look at the writes since one (Database::rowsUntouched).
    std::optional<TableReadMark> datedReadMark();
    bool datedRowsUntouched(const TableReadMark& earlier, const TableReadMark& now, qint64 fromMs, qint64 toMs);
    bool hasAny();
    // The dates of the earliest and the latest live income, or none.
    std::optional<ExpenseDateRange> getDateRange();
    QList<Income> search(const QDateTime& start, const QDateTime& end, const std::optional<QString>& query,
                         const std::optional<QStringList>& categoryIds);
    // At most five sources that begin with the typed text, the most recently
    // used first; "%", "_" and "\" match only themselves. A blank text reads nothing.
    QStringList suggestSources(const QString& typed);

    // ---- the spreadsheet import ----

    // The stored ids in list order; all rows in one transaction or none.
    // Nothing is pushed; queued cloud deletes of the ids stored again are dropped.
    QStringList insertAll(const QList<Income>& incomes);
    QSet<QString> getExistingIds(const QStringList& ids);
    // With `keepAmount`, a row of another amount is passed over before its
    // texts are read.
    QList<IncomeImportDedupRow> getContentRowsForImportDedup(qint64 startMs, const QStringList& sources, qint64 endMs,
                                                             const std::function<bool(double)>& keepAmount = {});
    // Removes the rows for good in one transaction; the number removed. A row
    // the backend may hold (synced, or changed since it was stored) leaves a
    // queued cloud delete.
    int deleteAllByIdsForImportUndo(const QStringList& ids);

    // Runs `body` on the worker's connection to this store's file
    // (WorkerConnection) with a store over it that pushes nothing; the
    // caller's thread only awaits. The body touches nothing of the caller's
    // thread.
    QCoro::Task<void> runOnWorker(std::function<void(IncomeDataSource&)> body) const;

private:
    std::shared_ptr<Database> openWithTable() const;
    QList<Income> readIncomes(const QString& where, const QVariantList& values);
    QList<Income> readIncomeAmounts(const QString& where, const QVariantList& values, qsizetype expectedCount = 0);

    ExpenseStoreContext _context;
};

}  // namespace quillet
