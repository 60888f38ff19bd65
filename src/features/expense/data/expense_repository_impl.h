/*
 * Declares the repository through which personal expenses are read and written, with a single data
 * source as its state. Methods returning a Result or a plain value finish their work before they
 * return, so they take larger arguments by reference; those returning a QCoro task take them by
 * value, because the caller's objects may be gone when the coroutine resumes. Names ending in
 * OffTheWindow mark the variants that do their database work through a worker. The definitions are
 * split: general reads and writes in one source, operations selected by a link, such as an
 * installment group, a fixed expense or a cloud id, in another.
 */
#pragma once

#include "features/expense/data/expense_data_source.h"
#include "features/expense/domain/expense_repository_provider.h"

#include <memory>

namespace quillet {

// ExpenseRepository over ExpenseDataSource: the data source does the work,
// this class turns what it throws into Failures.
class ExpenseRepositoryImpl : public ExpenseRepository {
public:
    // The pointer must not be null, as the methods use it without a check. Without an argument the
    // repository gets a data source with default settings, not tied to a provider container.
    explicit ExpenseRepositoryImpl(std::shared_ptr<ExpenseDataSource> dataSource = std::make_shared<ExpenseDataSource>());

    QCoro::Task<Result<qint64>> save(Expense expense) override;
    // Fails without touching the database when the expense has no id, and also when no row was
    // changed.
    QCoro::Task<Result<void>> update(Expense expense) override;
    // Deleting an id that matches no row is a Failure, not a silent success.
    Result<void> remove(qint64 id) override;
    QCoro::Task<Result<QList<qint64>>> saveAll(QList<Expense> expenses) override;
    // The transaction on the worker's connection (InsertAllOptions::offTheWindow).
    QCoro::Task<Result<QList<qint64>>> saveAllOffTheWindow(QList<Expense> expenses) override;
    Result<QList<qint64>> updateAndSaveAll(const Expense& updated, const QList<Expense>& created) override;
    // Succeeds even if rows could not be stored: the report names them by their index in the list.
    QCoro::Task<Result<BatchSaveReport>> saveAllForImport(QList<Expense> expenses) override;
    Result<QList<Expense>> getAll() override;
    QCoro::Task<Result<QList<Expense>>> getAllOffTheWindow() override;
    Result<QList<Expense>> getByDateRange(const QDateTime& start, const QDateTime& end) override;
    Result<QList<Expense>> searchByDateRange(const QDateTime& start, const QDateTime& end, const QString& needle) override;
    Result<QList<ExpenseBrief>> searchBriefsByDateRange(const QDateTime& start, const QDateTime& end,
                                                        const QString& needle) override;
    // On a connection of its own in a worker thread.
    QCoro::Task<Result<QList<ExpenseBrief>>> searchBriefsOffTheWindow(QDateTime start, QDateTime end, QString needle) override;
    Result<std::optional<ExpenseBriefHead>> headBriefsByDateRange(const QDateTime& start, const QDateTime& end,
                                                                  const QString& needle, const ExpenseBriefWalk& walk) override;
    // Takes the same arguments as headBriefsByDateRange and reports errors with the same message,
    // but goes to a different query of the data source.
    Result<std::optional<ExpenseBriefHead>> firstBriefsByDateRange(const QDateTime& start, const QDateTime& end,
                                                                   const QString& needle, const ExpenseBriefWalk& walk) override;
    Result<QList<Expense>> getLiveByIds(const QList<qint64>& ids) override;
    // False also stands for a check that failed, so only true allows a caller to keep what it has
    // read.
    bool unchangedSince(const LedgerReadMark& mark) override;
    // The mark to keep beside rows that were read and to pass to datedRowsUntouched later. Without
    // one there is nothing to compare, and the rows have to be read again.
    std::optional<TableReadMark> datedReadMark() override;
    bool datedRowsUntouched(const TableReadMark& earlier, const TableReadMark& now, qint64 fromMs, qint64 toMs) override;
    Result<QList<Expense>> getByDate(const QDateTime& day) override;
    Result<std::optional<Expense>> getById(qint64 id) override;
    Result<QList<Expense>> getByCategoryId(const QString& categoryId) override;
    Result<std::optional<ExpenseDateRange>> getExpenseDateRange() override;
    Result<QList<CategoryBucketSum>> getCategorySumsByBuckets(const QList<ExpenseDateBucket>& buckets) override;
    Result<QList<BudgetSpendingEntry>> getBudgetSpending(const QDateTime& start, const QDateTime& end) override;
    Result<QList<DaySpendingEntry>> getDaySpending(const QDateTime& start, const QDateTime& end) override;
    Result<QList<PaymentSpendingEntry>> getPaymentSpending(const QDateTime& start, const QDateTime& end) override;
    Result<DaySpendingWithMethods> getDaySpendingWithMethods(const QDateTime& start, const QDateTime& end) override;
    Result<bool> hasExpensesInRange(const QDateTime& start, const QDateTime& end) override;
    Result<qint64> sumBudgetSpending(const QDateTime& start, const QDateTime& end,
                                     const std::optional<QStringList>& categoryIds) override;
    Result<BudgetSpendingTotals> sumBudgetSpendingSplit(const QDateTime& start, const QDateTime& end, const QDateTime& splitDay,
                                                        const std::optional<QStringList>& categoryIds) override;

    Result<QList<Expense>> getByInstallmentGroupId(const QString& groupId) override;
    // An absent memo leaves the stored memos alone, while an empty one clears them.
    Result<int> updateInstallmentGroup(double amount, const QString& categoryId, const QString& groupId,
                                       const std::optional<QString>& memo, const QString& store) override;
    Result<int> deleteInstallmentGroup(const QString& groupId) override;
    Result<EarlyPayoffResult> completeEarlyPayoff(qint64 currentNumber, const QString& groupId) override;
    Result<QSet<QString>> getAutoRegisteredMonthsForFixed(const QString& fixedExpenseId) override;
    Result<QSet<QString>> getAllCloudIdsForFixed(const QString& fixedExpenseId) override;
    Result<QHash<QString, QSet<qint64>>> getLiveMonthsForFixed(const QStringList& fixedExpenseIds, qint64 fromMs) override;
    Result<QSet<QString>> getCloudIdsLinkedToFixed(const QHash<QString, QString>& fixedExpenseIdByCloudId) override;
    Result<int> softDeleteAutoRegisteredFromDate(const QString& fixedExpenseId, qint64 startMs,
                                                 const MonthlyCloudIdFunction& monthlyCloudId) override;
    // The request travels as one object and is only read during the call, so it need not outlive
    // it.
    Result<AutoRegistrationRestoreResult> restoreAutoRegisteredFromDate(const AutoRegistrationRestoreRequest& request) override;
    Result<int> updateBudgetExclusionByFixedExpenseId(const QString& fixedExpenseId, bool excluded) override;
    Result<int> deleteByFixedExpenseIdAfterDate(const QString& fixedExpenseId, qint64 startMs) override;
    Result<int> unmarkFixedExpenseUntilDate(const QString& fixedExpenseId, qint64 endMs) override;
    Result<int> updateCategoryToEtc(const QString& categoryId, const QString& targetCategoryId) override;
    Result<QList<ImportDedupRow>> getContentRowsForImportDedup(qint64 startMs, const QStringList& stores, qint64 endMs) override;
    // Like getContentRowsForImportDedup, with keepAmount handed down as a filter on the amount.
    Result<QList<ImportDedupRow>> getContentRowsOfAmountsForImportDedup(qint64 startMs, const QStringList& stores, qint64 endMs,
                                                                      const std::function<bool(double)>& keepAmount) override;
    Result<QSet<QString>> getExistingCloudIdsForImport(const QStringList& cloudIds) override;
    // keepAmount is called from the worker's side here, so whatever it captures must be usable
    // there and must live until the task has finished.
    QCoro::Task<Result<QList<ImportDedupRow>>> getContentRowsOfAmountsForImportDedupOffTheWindow(
        qint64 startMs, QStringList stores, qint64 endMs, std::function<bool(double)> keepAmount) override;
    QCoro::Task<Result<QSet<QString>>> getExistingCloudIdsForImportOffTheWindow(QStringList cloudIds) override;
    // Reports errors as text after a prefix, as the import lookups do, and not as an attached
    // exception.
    Result<int> deleteAllForImportUndo(const QList<qint64>& ids) override;

private:
    // Where saveAll and saveAllOffTheWindow meet; the options decide which connection the insert
    // runs on.
    QCoro::Task<Result<QList<qint64>>> saveAllWith(QList<Expense> expenses, ExpenseDataSource::InsertAllOptions options);

    // Shared by all calls on this repository. The worker lookups for the import use it only to
    // start the work and are handed another data source for the reading.
    std::shared_ptr<ExpenseDataSource> _dataSource;
};

}  // namespace quillet
