#pragma once

#include "base/result.h"
#include "core/database/table_read_mark.h"
#include "features/expense/domain/expense_aggregates.h"
#include "features/expense/domain/expense_brief_head.h"
#include "features/expense/domain/linked_expense_records.h"
#include "models/batch_save_report.h"
#include "models/expense.h"
#include "models/expense_brief.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quillet {

// The personal ledger's expenses. Never throws: every error, a malformed
// stored row included, comes back as a Failure with an English message.
class ExpenseRepository {
public:
    virtual ~ExpenseRepository() = default;

    // The new local id.
    virtual QCoro::Task<Result<qint64>> save(Expense expense) = 0;
    // "Expense ID is required" without an id; "Expense not found for update"
    // when no live expense has it.
    virtual QCoro::Task<Result<void>> update(Expense expense) = 0;
    // The soft delete; "Expense not found for deletion" when no live expense
    // has the id.
    virtual Result<void> remove(qint64 id) = 0;
    // All or none; the new ids in list order.
    virtual QCoro::Task<Result<QList<qint64>>> saveAll(QList<Expense> expenses) = 0;
    // saveAll() with its transaction away from the caller's thread where the
    // store can (a chunk of a bulk save); pushes and results as saveAll's.
    // By default saveAll() itself.
    virtual QCoro::Task<Result<QList<qint64>>> saveAllOffTheWindow(QList<Expense> expenses);
    // The conversion into an instalment series: one expense updated, the
    // new ones inserted, in one transaction.
    virtual Result<QList<qint64>> updateAndSaveAll(const Expense& updated, const QList<Expense>& created) = 0;
    // An import chunk, stored unpushed (the next synchronisation sends it) in
    // one transaction; a chunk refused whole is stored again row by row, so
    // only the rows at fault are reported. Never a Failure.
    virtual QCoro::Task<Result<BatchSaveReport>> saveAllForImport(QList<Expense> expenses) = 0;

    virtual Result<QList<Expense>> getAll() = 0;
    // getAll() away from the caller's thread where the store can (a whole
    // ledger for an export); by default getAll() itself.
    virtual QCoro::Task<Result<QList<Expense>>> getAllOffTheWindow();
    // The expenses not soft-deleted from the first moment of `start`'s day up
    // to, not including, the first moment of the day after `end`'s day,
    // newest first.
    virtual Result<QList<Expense>> getByDateRange(const QDateTime& start, const QDateTime& end) = 0;
    // The expenses of getByDateRange's window whose store or memo holds the
    // search needle (expenseHoldsNeedle), in its order.
    virtual Result<QList<Expense>> searchByDateRange(const QDateTime& start, const QDateTime& end, const QString& needle);
    // searchByDateRange's rows as briefs, in its order. These hold their
    // records; the store's own repository reads the briefs' columns only.
    virtual Result<QList<ExpenseBrief>> searchBriefsByDateRange(const QDateTime& start, const QDateTime& end,
                                                                const QString& needle);
    // searchBriefsByDateRange away from the caller's thread where the store
    // can; by default that read itself.
    virtual QCoro::Task<Result<QList<ExpenseBrief>>> searchBriefsOffTheWindow(QDateTime start, QDateTime end, QString needle);
    // The start of searchBriefsByDateRange's list walked as `walk` says (see
    // ExpenseBriefWalk); none when the store cannot walk or the walk used up
    // its budget.
    virtual Result<std::optional<ExpenseBriefHead>> headBriefsByDateRange(const QDateTime& start, const QDateTime& end,
                                                                          const QString& needle, const ExpenseBriefWalk& walk);
    // The same first rows the cheaper way the store knows (a rare needle's
    // whole list, read at once); by default headBriefsByDateRange.
    virtual Result<std::optional<ExpenseBriefHead>> firstBriefsByDateRange(const QDateTime& start, const QDateTime& end,
                                                                           const QString& needle, const ExpenseBriefWalk& walk);
    // The live expenses among `ids`, in no particular order; one that is
    // missing or deleted is left out.
    virtual Result<QList<Expense>> getLiveByIds(const QList<qint64>& ids);
    // Whether nothing has been written to the store since the mark of a
    // brief it marked complete, so the brief is still the record; by
    // default never (the records are read again).
    virtual bool unchangedSince(const LedgerReadMark& mark);
    // A mark to take just before a read of rows by date, so that a later
    // look (datedRowsUntouched) can tell whether the rows of some days are
    // still those read; by default none (they are read again).
    virtual std::optional<TableReadMark> datedReadMark();
    // Whether no expense dated in [fromMs, toMs), before or after the write,
    // has been written since `earlier` (by any connection), as `now` (a
    // later mark) tells; by default never.
    virtual bool datedRowsUntouched(const TableReadMark& earlier, const TableReadMark& now, qint64 fromMs, qint64 toMs);
    virtual Result<QList<Expense>> getByDate(const QDateTime& day) = 0;
    // Whether getByDateRange's window holds any expense.
    virtual Result<bool> hasExpensesInRange(const QDateTime& start, const QDateTime& end);
    // The budget-counted expenses of getByDateRange's window, reduced to what
    // budget sums read, oldest first. A row getByDateRange cannot read fails
    // here too.
    virtual Result<QList<BudgetSpendingEntry>> getBudgetSpending(const QDateTime& start, const QDateTime& end);
    // Every expense of getByDateRange's window, in its order (newest first),
    // reduced to what day sums read. A row getByDateRange cannot read fails
    // here too.
    virtual Result<QList<DaySpendingEntry>> getDaySpending(const QDateTime& start, const QDateTime& end);
    // Every expense of getByDateRange's window, in its order (newest first),
    // reduced to what a payment-method breakdown reads. A row getByDateRange
    // cannot read fails here too.
    virtual Result<QList<PaymentSpendingEntry>> getPaymentSpending(const QDateTime& start, const QDateTime& end);
    // getDaySpending's rows with each one's payment method, from one read:
    // what getPaymentSpending gives over the same or a narrower window.
    virtual Result<DaySpendingWithMethods> getDaySpendingWithMethods(const QDateTime& start, const QDateTime& end);
    // Their total, limited to `categoryIds` unless absent or empty: what
    // CycleSpendingService::budgetIncludedSumForMain gives for the window.
    virtual Result<qint64> sumBudgetSpending(const QDateTime& start, const QDateTime& end,
                                             const std::optional<QStringList>& categoryIds);
    // sumBudgetSpending of the window, and of its days from `splitDay`'s
    // calendar day on.
    virtual Result<BudgetSpendingTotals> sumBudgetSpendingSplit(const QDateTime& start, const QDateTime& end,
                                                                const QDateTime& splitDay,
                                                                const std::optional<QStringList>& categoryIds);
    virtual Result<std::optional<Expense>> getById(qint64 id) = 0;
    virtual Result<QList<Expense>> getByCategoryId(const QString& categoryId) = 0;
    // Always counts the expenses excluded from the budget.
    virtual Result<std::optional<ExpenseDateRange>> getExpenseDateRange() = 0;
    virtual Result<QList<CategoryBucketSum>> getCategorySumsByBuckets(const QList<ExpenseDateBucket>& buckets) = 0;

    // ---- expenses selected by a link ----

    // The live rows of an instalment series, first instalment first.
    virtual Result<QList<Expense>> getByInstallmentGroupId(const QString& groupId) = 0;
    // Sets category, store and amount on the series; a memo that is not
    // given leaves the memos alone, an empty one clears them.
    virtual Result<int> updateInstallmentGroup(double amount, const QString& categoryId, const QString& groupId,
                                               const std::optional<QString>& memo, const QString& store) = 0;
    virtual Result<int> deleteInstallmentGroup(const QString& groupId) = 0;
    virtual Result<EarlyPayoffResult> completeEarlyPayoff(qint64 currentNumber, const QString& groupId) = 0;

    virtual Result<QSet<QString>> getAutoRegisteredMonthsForFixed(const QString& fixedExpenseId) = 0;
    virtual Result<QSet<QString>> getAllCloudIdsForFixed(const QString& fixedExpenseId) = 0;
    // What a registration must not repeat, for many fixed expenses at once:
    // the months (`yearMonthNumber`) from `fromMs` on that hold a live row
    // linked to each (an id without such rows is absent)...
    virtual Result<QHash<QString, QSet<qint64>>> getLiveMonthsForFixed(const QStringList& fixedExpenseIds, qint64 fromMs) = 0;
    // ...and, of the cloud ids asked (each with the fixed expense it would
    // register), those held by a row linked to that fixed expense, deleted
    // rows included.
    virtual Result<QSet<QString>> getCloudIdsLinkedToFixed(const QHash<QString, QString>& fixedExpenseIdByCloudId) = 0;
    virtual Result<int> softDeleteAutoRegisteredFromDate(const QString& fixedExpenseId, qint64 startMs,
                                                         const MonthlyCloudIdFunction& monthlyCloudId) = 0;
    virtual Result<AutoRegistrationRestoreResult> restoreAutoRegisteredFromDate(const AutoRegistrationRestoreRequest& request) = 0;
    virtual Result<int> updateBudgetExclusionByFixedExpenseId(const QString& fixedExpenseId, bool excluded) = 0;
    virtual Result<int> deleteByFixedExpenseIdAfterDate(const QString& fixedExpenseId, qint64 startMs) = 0;
    virtual Result<int> unmarkFixedExpenseUntilDate(const QString& fixedExpenseId, qint64 endMs) = 0;

    // Moves the live expenses of a category to another.
    virtual Result<int> updateCategoryToEtc(const QString& categoryId, const QString& targetCategoryId) = 0;

    virtual Result<QList<ImportDedupRow>> getContentRowsForImportDedup(qint64 startMs, const QStringList& stores, qint64 endMs) = 0;
    // The same, only the rows whose amount `keepAmount` accepts. This one
    // filters what the one above read; a store may skip the others as it
    // reads (a ledger holds far more rows of other amounts than an import's).
    virtual Result<QList<ImportDedupRow>> getContentRowsOfAmountsForImportDedup(qint64 startMs, const QStringList& stores, qint64 endMs,
                                                                              const std::function<bool(double)>& keepAmount);
    virtual Result<QSet<QString>> getExistingCloudIdsForImport(const QStringList& cloudIds) = 0;
    // The two lookups above away from the caller's thread where the store
    // can (an import into a large ledger reads its whole date window); by
    // default the lookups themselves.
    virtual QCoro::Task<Result<QList<ImportDedupRow>>> getContentRowsOfAmountsForImportDedupOffTheWindow(
        qint64 startMs, QStringList stores, qint64 endMs, std::function<bool(double)> keepAmount);
    virtual QCoro::Task<Result<QSet<QString>>> getExistingCloudIdsForImportOffTheWindow(QStringList cloudIds);
    // The import's rows removed for good; the number removed.
    virtual Result<int> deleteAllForImportUndo(const QList<qint64>& ids) = 0;
};

}  // namespace quillet
