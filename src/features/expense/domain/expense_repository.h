#pragma once

#include "base/result.h"
#include "features/expense/domain/expense_aggregates.h"
#include "models/batch_save_report.h"
#include "models/expense.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <qcoro/qcorotask.h>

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
    // The conversion into an instalment series: one expense updated, the
    // new ones inserted, in one transaction.
    virtual Result<QList<qint64>> updateAndSaveAll(const Expense& updated, const QList<Expense>& created) = 0;
    // An import chunk, stored unpushed (the next synchronisation sends it);
    // never a Failure: a chunk that cannot be stored reports every index.
    virtual QCoro::Task<Result<BatchSaveReport>> saveAllForImport(QList<Expense> expenses) = 0;

    virtual Result<QList<Expense>> getAll() = 0;
    // The expenses not soft-deleted from the first moment of `start`'s day up
    // to, not including, the first moment of the day after `end`'s day,
    // newest first.
    virtual Result<QList<Expense>> getByDateRange(const QDateTime& start, const QDateTime& end) = 0;
    virtual Result<QList<Expense>> getByDate(const QDateTime& day) = 0;
    // The budget-counted expenses of getByDateRange's window, reduced to what
    // budget sums read, oldest first. A row getByDateRange cannot read fails
    // here too.
    virtual Result<QList<BudgetSpendingEntry>> getBudgetSpending(const QDateTime& start, const QDateTime& end);
    // Their total, limited to `categoryIds` unless absent or empty: what
    // CycleSpendingService::budgetIncludedSumForMain gives for the window.
    virtual Result<qint64> sumBudgetSpending(const QDateTime& start, const QDateTime& end,
                                             const std::optional<QStringList>& categoryIds);
    virtual Result<std::optional<Expense>> getById(qint64 id) = 0;
    virtual Result<QList<Expense>> getByCategoryId(const QString& categoryId) = 0;
    // Always counts the expenses excluded from the budget.
    virtual Result<std::optional<ExpenseDateRange>> getExpenseDateRange() = 0;
    virtual Result<QList<CategoryBucketSum>> getCategorySumsByBuckets(const QList<ExpenseDateBucket>& buckets) = 0;
};

}  // namespace quillet
