#pragma once

#include "base/result.h"
#include "core/database/table_read_mark.h"
#include "features/expense/domain/expense_aggregates.h"
#include "features/income/domain/income_import_dedup_row.h"
#include "models/batch_save_report.h"
#include "models/income.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The personal ledger's incomes. Never throws; every failure carries the
// operation's English prefix followed by the error. Only `save` must be
// given: a repository that cannot do the rest fails them, which callers
// read as "no income".
class IncomeRepository {
public:
    virtual ~IncomeRepository() = default;

    // Inserts the income; an empty id becomes a new random UUID, which is
    // also its cloud id. The id; "Failed to save income: " and the error.
    virtual Result<QString> save(const Income& income) = 0;
    // Rewrites a live income (its creation time stays); a deleted or unknown
    // one is left alone and still succeeds. "Failed to update income: ".
    virtual Result<void> update(const Income& income);
    // The same rewrite, telling whether a live income was there to take it
    // (false: it was deleted or never stored). "Failed to update income: ".
    virtual Result<bool> updateLive(const Income& income);
    // Soft-deletes the income (once) and hands its deletion to the sync,
    // also when it was deleted before. "Failed to delete income: ".
    virtual Result<void> remove(const QString& id);

    // The live income, none when it is unknown or deleted. "Failed to load income: ".
    virtual Result<std::optional<Income>> getById(const QString& id);
    // Every live income, newest first. "Failed to load incomes: ".
    virtual Result<QList<Income>> getAll();
    // The same incomes with only their amount, category and date read (no
    // id), for the sums and charts that use nothing else. By default from
    // getAll().
    virtual Result<QList<Income>> getAllAmounts();
    // The live incomes dated from start to end (both included), newest first.
    // "Failed to load incomes: ".
    virtual Result<QList<Income>> getByDateRange(const QDateTime& start, const QDateTime& end);
    // The same incomes with only their amount, category and date read (no
    // id), in the same order. By default from getByDateRange().
    virtual Result<QList<Income>> getAmountsByDateRange(const QDateTime& start, const QDateTime& end);
    // The same with room made for about `expectedCount` incomes up front (a
    // read again of days read before knows how many they held): an Income is
    // large, and growing the list row by row moves every one several times.
    // By default the read above.
    virtual Result<QList<Income>> getAmountsByDateRange(const QDateTime& start, const QDateTime& end, qsizetype expectedCount);
    // A mark to take just before a read of incomes by date, so that a later
    // look (datedRowsUntouched) can tell whether the incomes of some days are
    // still those read; by default none (they are read again).
    virtual std::optional<TableReadMark> datedReadMark();
    // Whether no income dated in [fromMs, toMs), before or after the write,
    // has been written since `earlier` (by any connection), as `now` (a
    // later mark) tells; by default never.
    virtual bool datedRowsUntouched(const TableReadMark& earlier, const TableReadMark& now, qint64 fromMs, qint64 toMs);
    // The live incomes of a calendar month, newest first; "Failed to load
    // monthly incomes: ".
    virtual Result<QList<Income>> getByMonth(int year, int month);
    // Whether any income is not deleted. "Failed to check incomes: ".
    virtual Result<bool> hasAny();
    // The dates of the earliest and the latest live income (`maxDate`,
    // `minDate`), or none without incomes. "Failed to load incomes: ".
    // By default from getAll(), so a scripted repository answers too.
    virtual Result<std::optional<ExpenseDateRange>> getDateRange();
    // The live incomes dated from start to end (both included), newest
    // first; a non-blank query keeps those whose source or memo holds it
    // literally; a non-empty `categoryIds` keeps those categories. "Failed
    // to search incomes: " and the error.
    virtual Result<QList<Income>> search(const QDateTime& start, const QDateTime& end,
                                         const std::optional<QString>& query,
                                         const std::optional<QStringList>& categoryIds);

    // ---- the spreadsheet import ----

    // All incomes stored in one transaction, unpushed (the sync sends them);
    // a batch refused whole is stored again row by row, so only the rows at
    // fault are reported failed. Never a Failure.
    virtual Result<IncomeBatchSaveReport> saveAllForImport(const QList<Income>& incomes);
    // Those of the ids that have a row, deleted or not. "Failed to check
    // existing income ids: ".
    virtual Result<QSet<QString>> getExistingIdsForImport(const QStringList& ids);
    // Rows dated in [startMs, endMs) whose source is one of `sources`,
    // deleted ones included; the empty text stands for no source. "Failed
    // to load income content rows for dedup: ".
    virtual Result<QList<IncomeImportDedupRow>> getContentRowsForImportDedup(qint64 startMs, const QStringList& sources,
                                                                             qint64 endMs);
    // The same, only the rows whose amount `keepAmount` accepts. This one
    // filters what the one above read; a store may skip the others as it reads.
    virtual Result<QList<IncomeImportDedupRow>> getContentRowsOfAmountsForImportDedup(qint64 startMs, const QStringList& sources,
                                                                                      qint64 endMs,
                                                                                      const std::function<bool(double)>& keepAmount);
    // The three above away from the caller's thread where the store can (an
    // import's chunk holds the file for a while); by default they themselves.
    virtual QCoro::Task<Result<IncomeBatchSaveReport>> saveAllForImportOffTheWindow(QList<Income> incomes);
    virtual QCoro::Task<Result<QSet<QString>>> getExistingIdsForImportOffTheWindow(QStringList ids);
    virtual QCoro::Task<Result<QList<IncomeImportDedupRow>>> getContentRowsOfAmountsForImportDedupOffTheWindow(
        qint64 startMs, QStringList sources, qint64 endMs, std::function<bool(double)> keepAmount);
    // Removes the rows for good in one transaction; a row the backend may
    // hold leaves a queued cloud delete. The number removed. "Failed to undo
    // income import: ".
    virtual Result<int> deleteAllForImportUndo(const QStringList& ids);
};

}  // namespace quillet
