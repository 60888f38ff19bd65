#pragma once

#include "base/result.h"
#include "features/expense/domain/expense_aggregates.h"
#include "models/expense.h"
#include "models/income.h"
#include "models/income_category.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The earliest and latest date of a ledger's records, as local date-times.
using LedgerDateSpan = ExpenseDateRange;

// What every statistics computation reads of one ledger, personal or
// shared. Reads complete with a Result and never throw for a store failure.
//
// Expense lists hold live expenses, budget-excluded ones too (callers
// filter them). Bucket sums count only live, budget-included expenses, each
// in the first bucket whose inclusive span holds its date, one row per
// category that spent in a bucket. The name lookups answer for any id.
class LedgerStatsSource {
public:
    virtual ~LedgerStatsSource() = default;

    // Whole calendar days from the start's day to the end's; the times of
    // the arguments do not matter.
    virtual QCoro::Task<Result<QList<Expense>>> getExpensesByDateRange(QDateTime start, QDateTime end) = 0;
    virtual QCoro::Task<Result<QList<Expense>>> getExpensesByDate(QDateTime day) = 0;
    virtual QCoro::Task<Result<std::optional<LedgerDateSpan>>> getExpenseDateRange() = 0;
    virtual QCoro::Task<Result<QList<CategoryBucketSum>>> getCategorySumsByBuckets(QList<ExpenseDateBucket> buckets) = 0;
    // getExpensesByDateRange's expenses in its order, reduced to what day and
    // category sums read. By default from the whole records; a source over
    // the local store reads only those columns.
    virtual QCoro::Task<Result<QList<DaySpendingEntry>>> getDaySpending(QDateTime start, QDateTime end);

    // Both ends included to the millisecond.
    virtual QCoro::Task<Result<QList<Income>>> getIncomesByDateRange(QDateTime start, QDateTime end) = 0;
    virtual QCoro::Task<Result<QList<Income>>> getAllIncomes() = 0;
    virtual QCoro::Task<Result<bool>> hasAnyIncome() = 0;
    virtual QCoro::Task<Result<std::optional<LedgerDateSpan>>> getIncomeDateRange() = 0;
    virtual QCoro::Task<Result<QList<IncomeCategory>>> getIncomeCategories() = 0;

    virtual QString categoryName(const QString& categoryId) const = 0;
    virtual QString categoryEmoji(const QString& categoryId) const = 0;
};

}  // namespace quillet
