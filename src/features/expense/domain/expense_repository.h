#pragma once

#include "base/result.h"
#include "features/expense/domain/expense_aggregates.h"
#include "models/expense.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace quillet {

// The personal ledger's expenses. Never throws: every error, a malformed
// stored row included, comes back as a Failure with an English message.
class ExpenseRepository {
public:
    virtual ~ExpenseRepository() = default;

    virtual Result<QList<Expense>> getAll() = 0;
    // The expenses not soft-deleted from the first moment of `start`'s day up
    // to, not including, the first moment of the day after `end`'s day,
    // newest first.
    virtual Result<QList<Expense>> getByDateRange(const QDateTime& start, const QDateTime& end) = 0;
    virtual Result<QList<Expense>> getByDate(const QDateTime& day) = 0;
    virtual Result<std::optional<Expense>> getById(qint64 id) = 0;
    virtual Result<QList<Expense>> getByCategoryId(const QString& categoryId) = 0;
    // Always counts the expenses excluded from the budget.
    virtual Result<std::optional<ExpenseDateRange>> getExpenseDateRange() = 0;
    virtual Result<QList<CategoryBucketSum>> getCategorySumsByBuckets(const QList<ExpenseDateBucket>& buckets) = 0;
};

}  // namespace quillet
