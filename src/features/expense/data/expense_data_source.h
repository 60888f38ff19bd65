#pragma once

#include "core/database/table_read_mark.h"
#include "features/expense/data/expense_store_context.h"
#include "features/expense/domain/expense_aggregates.h"
#include "features/expense/domain/expense_brief_head.h"
#include "features/expense/domain/linked_expense_records.h"
#include "models/expense.h"
#include "models/expense_brief.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class Database;

// The personal ledger's `expenses` table: every write the application makes
// to it and the queries of the lists, the calendar, the charts and the
// budgets. Database errors and malformed rows are thrown (the repository
// turns them into Failures). Holds nothing but the ways to the connection,
// the push and the image upload, so any number of instances behave as one.
//
// Every single-row write stamps `updated_at` (an insert also `created_at`),
// keeps or creates the `cloud_id`, sets `is_dirty` and hands the row to the
// push target without waiting; the push clears the flag. Only writes that
// may copy a receipt into the receipts folder are tasks.
class ExpenseDataSource {
public:
    using DatabaseSource = std::function<std::shared_ptr<Database>()>;
    using Dependencies = ExpenseStoreContext;

    explicit ExpenseDataSource(DatabaseSource database = {});
    explicit ExpenseDataSource(Dependencies dependencies);

    // ---- writes ----

    // The new local id. Stamps both times (whatever the Expense carried) and
    // copies a receipt from outside the receipts folder in first.
    QCoro::Task<qint64> insert(Expense expense);
    // The number of rows changed: 0 without an id, for an id with no row and
    // for a soft-deleted row, which stays as it is. Keeps the stored
    // `created_at` and `cloud_id`; a changed receipt clears the upload marks,
    // and the old file goes when nothing else uses it.
    QCoro::Task<int> update(Expense expense);
    // The soft delete: the number of live rows deleted (0 or 1). The
    // tombstone is queued in the same transaction, so a push lost with the
    // process is sent by the next synchronisation; the push removes it. A
    // row deleted before has its deletion sent again.
    int remove(qint64 id);

    struct InsertAllOptions {
        bool awaitSyncPush = false;  // wait until every row's push is done
        bool skipPush = false;       // neither push nor upload: the rows stay dirty
        // The transaction on a worker's connection (WorkerConnection): the
        // caller's thread only awaits it, so a large batch never holds the
        // window. Receipts are copied and rows pushed on the caller's thread.
        bool offTheWindow = false;
    };
    // The new local ids in list order; all rows or none. Tombstones queued
    // for the cloud ids the list brings back are cancelled with it.
    QCoro::Task<QList<qint64>> insertAll(QList<Expense> expenses, InsertAllOptions options);
    // One expense updated and the new ones inserted in one transaction (the
    // conversion into an instalment series); the new ids in order. Throws
    // when the expense has no id or no row.
    QList<qint64> updateAndInsertAll(const Expense& updated, const QList<Expense>& created);
    // The row insert() would write, for a caller that inserts it inside a
    // transaction of its own: no id, both times `now`, the cloud id kept or
    // created, dirty, a receipt from outside the receipts folder copied in.
    QCoro::Task<Row> newRow(Expense expense, QString now);
    // Hands a row written that way (with its new id) to the push and starts
    // the receipt upload, as insert() does after its write.
    void publishRow(const Row& row);

    // Removes the receipt of a live expense: the rows changed, 0 when there
    // is none or it has no receipt.
    int removeImage(qint64 id);

    // Live expenses, newest first ("date DESC, id DESC").
    QList<Expense> getAll();
    // The same, read on a connection of its own in a worker thread, so a
    // whole ledger's read never holds the window.
    QCoro::Task<QList<Expense>> getAllOnWorker();
    // The whole calendar days from `start`'s day to `end`'s day, in local
    // time; an end day before the start day gives nothing.
    QList<Expense> getByDateRange(const QDateTime& start, const QDateTime& end);
    // The expenses of getByDateRange's window whose store or memo holds the
    // needle (expenseHoldsNeedle), in its order: SQL narrows the rows through
    // the trigram table or LIKE, the exact test keeps the holders.
    QList<Expense> searchByDateRange(const QDateTime& start, const QDateTime& end, const QString& needle);
    // The same rows as briefs: only the columns a brief holds are read.
    QList<ExpenseBrief> searchBriefsByDateRange(const QDateTime& start, const QDateTime& end, const QString& needle);
    // The same, read on a connection of its own in a worker thread.
    QCoro::Task<QList<ExpenseBrief>> searchBriefsOnWorker(QDateTime start, QDateTime end, QString needle);
    // The start of that list (the rows `walk.keeps` takes) walked through the
    // date index as `walk` says; none when the walk used up its budget.
    std::optional<ExpenseBriefHead> headBriefsByDateRange(const QDateTime& start, const QDateTime& end, const QString& needle,
                                                          const ExpenseBriefWalk& walk);
    // The first rows of that list the cheaper way: the whole list, read at
    // once, when the text index holds the needle in at most walk.rowBudget
    // rows (a rare needle would walk the date index for a screen it never
    // fills), else headBriefsByDateRange's walk.
    std::optional<ExpenseBriefHead> firstBriefsByDateRange(const QDateTime& start, const QDateTime& end, const QString& needle,
                                                           const ExpenseBriefWalk& walk);
    // The live expenses among `ids`, in no particular order; a missing or
    // deleted one is left out.
    QList<Expense> getLiveByIds(const QList<qint64>& ids);
    // Where the ledger stands, as this connection sees it: its own writes
    // and the commits of every other connection (SQLite's data version).
    // None inside an open transaction, whose writes may still be undone.
    std::optional<LedgerReadMark> ledgerMark();
    // Whether no row has been written since `mark` was taken.
    bool unchangedSince(const LedgerReadMark& mark);
    // The expense table's mark by its rows' dates (Database::tableReadMark).
    std::optional<TableReadMark> datedReadMark();
    // Whether no expense dated in [fromMs, toMs) was written between the marks.
    bool datedRowsUntouched(const TableReadMark& earlier, const TableReadMark& now, qint64 fromMs, qint64 toMs);
    // The calendar day of `day`, midnight to the next midnight.
    QList<Expense> getByDate(const QDateTime& day);
    std::optional<Expense> getById(qint64 id);
    QList<Expense> getByCategoryId(const QString& categoryId);
    // The earliest and latest live expense; none when there is none. With
    // excludeBudgetExcluded only the expenses that count toward the budget.
    std::optional<ExpenseDateRange> getExpenseDateRange(bool excludeBudgetExcluded = false);
    // At most five stores that begin with the typed text (ASCII letters
    // without regard to case), the most recently used first. "%", "_" and
    // "\" match only themselves.
    QStringList suggestStores(const QString& typed);
    // Whole-unit sums per bucket and category of the expenses that count
    // toward the budget; both ends of a bucket count, and an expense in two
    // buckets counts in the first.
    QList<CategoryBucketSum> getCategorySumsByBuckets(const QList<ExpenseDateBucket>& buckets);
    // The budget-counted expenses of getByDateRange's window as budget sums
    // read them, oldest first; only the columns those sums need are read, and
    // they are checked as the whole read checks them.
    QList<BudgetSpendingEntry> getBudgetSpending(const QDateTime& start, const QDateTime& end);
    // Every expense of getByDateRange's window in its order, reduced to what
    // day sums read, with the same column checks; the calendar's month read.
    QList<DaySpendingEntry> getDaySpending(const QDateTime& start, const QDateTime& end);
    // The same rows reduced to what a payment-method breakdown reads, with
    // the same checks.
    QList<PaymentSpendingEntry> getPaymentSpending(const QDateTime& start, const QDateTime& end);
    // getDaySpending's rows with each one's payment method, read in one pass.
    DaySpendingWithMethods getDaySpendingWithMethods(const QDateTime& start, const QDateTime& end);
    // Whether getByDateRange's window holds any expense; no row is read.
    bool hasExpensesInRange(const QDateTime& start, const QDateTime& end);
    // Their total in the categories, every category when absent or empty.
    qint64 sumBudgetSpending(const QDateTime& start, const QDateTime& end, const std::optional<QStringList>& categoryIds);
    // The same total with the part from `splitDay`'s calendar day on, in one read.
    BudgetSpendingTotals sumBudgetSpending(const QDateTime& start, const QDateTime& end, const QDateTime& splitDay,
                                           const std::optional<QStringList>& categoryIds);

    // ---- the deferred writes of a move between ledgers ----

    // Stored like insert() (cloud id kept) but neither pushed nor uploaded;
    // a tombstone queued for its cloud id is dropped. The new local id.
    QCoro::Task<qint64> insertDeferred(Expense expense);
    // Pushes the stored row (deleted or not) now; nothing for a missing id.
    void publishDeferred(qint64 id);
    // Removes the row for good: 0 or 1. A row whose last push succeeded
    // leaves a tombstone in the same transaction; a dirty one leaves none.
    int hardDeleteDeferred(qint64 id);
    // The cloud id of the live row, none for a missing or deleted row.
    std::optional<QString> cloudIdOf(qint64 id);
    std::optional<qint64> findActiveIdByCloudId(const QString& cloudId);

    // ---- rows selected by a link ----
    //
    // Bulk updates mark their rows dirty in the same statement and push them
    // at once only while the push session is active; otherwise the next
    // synchronisation sends them. Soft deletes queue their tombstones in the
    // transaction of the deletion and start the deletion pushes after it.

    // Month keys ("2025-03") of every live row linked to the fixed expense.
    QSet<QString> getAutoRegisteredMonthsForFixed(const QString& fixedExpenseId);
    // Cloud ids of its rows, deleted ones included.
    QSet<QString> getAllCloudIdsForFixed(const QString& fixedExpenseId);
    // For many fixed expenses at once: the months (`yearMonthNumber`) from
    // `fromMs` on holding a live linked row (an id without any is absent).
    QHash<QString, QSet<qint64>> getLiveMonthsForFixed(const QStringList& fixedExpenseIds, qint64 fromMs);
    // Of the cloud ids asked, those a row linked to the fixed expense given
    // with it holds, deleted rows included.
    QSet<QString> getCloudIdsLinkedToFixed(const QHash<QString, QString>& fixedExpenseIdByCloudId);
    // Cancels the automatic registrations dated from `startMs` on; rows
    // entered by hand stay. The number soft-deleted.
    int softDeleteAutoRegisteredFromDate(const QString& fixedExpenseId, qint64 startMs,
                                         const MonthlyCloudIdFunction& monthlyCloudId);
    // Undoes that cancellation when the fixed expense is switched on again.
    AutoRegistrationRestoreResult restoreAutoRegisteredFromDate(const AutoRegistrationRestoreRequest& request);
    int updateBudgetExclusionByFixedExpenseId(const QString& fixedExpenseId, bool excluded);
    // Soft-deletes the fixed expense's live rows dated from `startMs` on.
    int deleteByFixedExpenseIdAfterDate(const QString& fixedExpenseId, qint64 startMs);
    // Turns its live rows dated before `endMs` into ordinary expenses.
    int unmarkFixedExpenseUntilDate(const QString& fixedExpenseId, qint64 endMs);

    // The live rows of an instalment series, first instalment first.
    QList<Expense> getByInstallmentGroupId(const QString& groupId);
    // Column values of the fixed list the repository builds (category,
    // store, memo, amount) set on every live row of the series.
    int updateInstallmentGroup(const QString& groupId, const Row& values);
    int deleteInstallmentGroup(const QString& groupId);
    // Pays the series off at instalment `currentNumber`: that row takes the
    // remaining total, the later ones are soft-deleted. Writes nothing and
    // answers (0, 0) when no live row carries that number.
    EarlyPayoffResult completeEarlyPayoff(const QString& groupId, qint64 currentNumber);

    // Moves the live expenses of a category to another (before it is deleted).
    int updateCategoryToEtc(const QString& categoryId, const QString& targetCategoryId);

    // Rows dated in [startMs, endMs) whose store is one of `stores`, deleted
    // ones included; the empty store also matches rows without a store.
    // With `keepAmount`, a row of another amount is passed over before its
    // texts are read.
    QList<ImportDedupRow> getContentRowsForImportDedup(qint64 startMs, const QStringList& stores, qint64 endMs,
                                                       const std::function<bool(double)>& keepAmount = {});
    // Which of the cloud ids a row (of any state) has.
    QSet<QString> getExistingCloudIds(const QStringList& cloudIds);
    // Runs `body` on the worker's connection to this store's file
    // (WorkerConnection) with a store over it that pushes and uploads
    // nothing; the caller's thread only awaits. The body touches nothing of
    // the caller's thread.
    QCoro::Task<void> runOnWorker(std::function<void(ExpenseDataSource&)> body);
    // Removes an import's rows for good in one transaction; rows the backend
    // may hold (synced, or changed since they were stored) leave tombstones.
    // The number removed.
    int deleteAllByIdsForImportUndo(const QList<qint64>& ids);

private:
    // The WHERE clause of searchByDateRange and its values.
    struct SearchClause {
        QString where;
        QVariantList values;
        // The ids come from the text index, not the date index: the briefs are
        // read in id order and put in the date order in memory, cheaper than
        // SQLite's sort of whole rows.
        bool throughTextIndex = false;
    };
    static SearchClause searchClause(Database& db, const QDateTime& start, const QDateTime& end, const QString& needle);
    struct RowToDelete {
        qint64 id = 0;
        QString cloudId;
    };
    // Inside the caller's transaction: soft-deletes the live rows and queues
    // their tombstones; the number of rows changed.
    int softDeleteRows(Database& database, const QList<RowToDelete>& rows, const QString& now);
    void pushDeletes(const QList<RowToDelete>& rows);
    // The rows of `where` with their cloud ids, a new one for a row without.
    QList<RowToDelete> rowsToDelete(Database& database, const QString& where, const QVariantList& values);
    int softDeleteWhere(const QString& where, const QVariantList& values);
    // Re-reads the live rows and pushes them, only while the session is active.
    void pushWhileActive(Database& database, const QList<qint64>& ids);
    QList<qint64> idsWhere(Database& database, const QString& where, const QVariantList& values);

    std::shared_ptr<Database> database() const;
    static QList<Expense> readExpenses(Database& database, const QString& where, const QVariantList& values);
    // `readAt`: the window connection's mark taken before the read (see
    // ledgerMark), given to the briefs that are complete records.
    // searchBriefsByDateRange's whole list when the text index holds the
    // needle in at most `most` rows (of any date, deleted ones included);
    // none for a needle the index does not serve or holds more often.
    std::optional<QList<ExpenseBrief>> searchFewBriefsByDateRange(const QDateTime& start, const QDateTime& end,
                                                                  const QString& needle, int most);
    static QList<ExpenseBrief> readSearchBriefs(Database& database, const QDateTime& start, const QDateTime& end,
                                                const QString& needle, std::optional<LedgerReadMark> readAt);
    // The briefs of the clause's rows that hold the needle, in the whole read's order.
    static QList<ExpenseBrief> readBriefsHoldingNeedle(Database& database, const SearchClause& clause, const QString& needle,
                                                       std::optional<LedgerReadMark> readAt);

    QCoro::Task<Row> insertRow(Expense expense);
    // The row of a new or updated expense with its receipt as a managed name.
    QCoro::Task<void> ensureManagedImage(Row& row);
    void pushStoredRows(Database& database, const QList<qint64>& ids);
    void kickImageUpload();

    Dependencies _dependencies;
};

}  // namespace quillet
