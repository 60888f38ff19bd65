#pragma once

#include "base/shared_task.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "features/stats/domain/ledger_stats_source.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace quillet {

class SharedExpenseRepository;
class SharedIncomeRepository;
class SharedIncomeCategoryRepository;
struct SharedExpense;
struct SharedIncome;

// One group's expenses, incomes and income categories shaped as the personal
// records, so the statistics, calendar and search work on a shared ledger.
// Range reads pull the range from the backend into the mirror once per
// source: statistics screens ask for the same ranges from many panels. A
// source is rebuilt after every data change, so its caches start empty.
class SharedLedgerStatsSource final : public LedgerStatsSource {
public:
    SharedLedgerStatsSource(QList<SharedCategory> categories, std::shared_ptr<SharedExpenseRepository> expenses,
                            QString groupId, std::shared_ptr<SharedIncomeCategoryRepository> incomeCategories,
                            std::shared_ptr<SharedIncomeRepository> incomes, QString fallbackCategoryName);

    LedgerRef ledger() const { return LedgerRef::shared(_groupId); }
    const QString& groupId() const { return _groupId; }
    // In the order of the list given at construction.
    QList<SharedCategory> categories() const;

    QCoro::Task<Result<QList<Expense>>> getExpensesByDateRange(QDateTime start, QDateTime end) override;
    QCoro::Task<Result<QList<Expense>>> getExpensesByDate(QDateTime day) override;
    // From the backend's earliest date to now; none for a group without any.
    QCoro::Task<Result<std::optional<LedgerDateSpan>>> getExpenseDateRange() override;
    QCoro::Task<Result<QList<CategoryBucketSum>>> getCategorySumsByBuckets(QList<ExpenseDateBucket> buckets) override;

    QCoro::Task<Result<QList<Income>>> getIncomesByDateRange(QDateTime start, QDateTime end) override;
    QCoro::Task<Result<QList<Income>>> getAllIncomes() override;
    QCoro::Task<Result<bool>> hasAnyIncome() override;
    QCoro::Task<Result<std::optional<LedgerDateSpan>>> getIncomeDateRange() override;
    QCoro::Task<Result<QList<IncomeCategory>>> getIncomeCategories() override;

    // The fallback name, or "more_horiz", for an id the group lacks.
    QString categoryName(const QString& categoryId) const override;
    QString categoryEmoji(const QString& categoryId) const override;

    static Expense toExpense(const SharedExpense& expense);
    // The cloud id, else "shared-" and the local id: such an id opens nothing.
    static Income toIncome(const SharedIncome& income);
    // Each expense in the first bucket holding it (both ends inclusive);
    // budget-excluded ones never count. One row per (bucket, category) in
    // the order they first received an amount.
    static QList<CategoryBucketSum> sumByBuckets(const QList<Expense>& expenses, const QList<ExpenseDateBucket>& buckets);

private:
    std::shared_ptr<SharedExpenseRepository> _expenses;
    std::shared_ptr<SharedIncomeRepository> _incomes;
    std::shared_ptr<SharedIncomeCategoryRepository> _incomeCategories;
    QString _groupId;
    QList<QString> _categoryOrder;
    QHash<QString, SharedCategory> _categories;
    QString _fallbackCategoryName;
    QHash<QString, SharedTask<Result<QList<Expense>>>> _expenseCache;
    QHash<QString, SharedTask<Result<QList<Income>>>> _incomeCache;
};

}  // namespace quillet
