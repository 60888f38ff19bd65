#pragma once

#include "features/expense/domain/expense_aggregates.h"
#include "models/expense.h"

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
class ExpenseImageSyncService;
class RowPushTarget;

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

    struct Dependencies {
        // None: the connection that start-up opened.
        DatabaseSource database;
        // None: the push target that ExpenseDatabase holds (none installed: rows stay dirty).
        std::function<RowPushTarget*()> pushTarget;
        // None: no upload pass is started; the next synchronisation uploads.
        std::shared_ptr<ExpenseImageSyncService> imageSync;
    };

    explicit ExpenseDataSource(DatabaseSource database = {});
    explicit ExpenseDataSource(Dependencies dependencies);

    // Live expenses, newest first ("date DESC, id DESC").
    QList<Expense> getAll();
    // The whole calendar days from `start`'s day to `end`'s day, in local
    // time; an end day before the start day gives nothing.
    QList<Expense> getByDateRange(const QDateTime& start, const QDateTime& end);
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

private:
    std::shared_ptr<Database> database() const;
    QList<Expense> readExpenses(Database& database, const QString& where, const QVariantList& values);

    Dependencies _dependencies;
};

}  // namespace quillet
