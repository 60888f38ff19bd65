#pragma once

#include "features/expense/data/expense_data_source.h"
#include "features/expense/domain/expense_repository.h"
#include "platform/state/provider.h"

#include <memory>

namespace quillet {

// ExpenseRepository over ExpenseDataSource: the data source does the work,
// this class turns what it throws into Failures.
class ExpenseRepositoryImpl : public ExpenseRepository {
public:
    explicit ExpenseRepositoryImpl(std::shared_ptr<ExpenseDataSource> dataSource = std::make_shared<ExpenseDataSource>());

    QCoro::Task<Result<qint64>> save(Expense expense) override;
    QCoro::Task<Result<void>> update(Expense expense) override;
    Result<void> remove(qint64 id) override;
    QCoro::Task<Result<QList<qint64>>> saveAll(QList<Expense> expenses) override;
    Result<QList<qint64>> updateAndSaveAll(const Expense& updated, const QList<Expense>& created) override;
    QCoro::Task<Result<BatchSaveReport>> saveAllForImport(QList<Expense> expenses) override;
    Result<QList<Expense>> getAll() override;
    Result<QList<Expense>> getByDateRange(const QDateTime& start, const QDateTime& end) override;
    Result<QList<Expense>> getByDate(const QDateTime& day) override;
    Result<std::optional<Expense>> getById(qint64 id) override;
    Result<QList<Expense>> getByCategoryId(const QString& categoryId) override;
    Result<std::optional<ExpenseDateRange>> getExpenseDateRange() override;
    Result<QList<CategoryBucketSum>> getCategorySumsByBuckets(const QList<ExpenseDateBucket>& buckets) override;
    Result<QList<BudgetSpendingEntry>> getBudgetSpending(const QDateTime& start, const QDateTime& end) override;
    Result<qint64> sumBudgetSpending(const QDateTime& start, const QDateTime& end,
                                     const std::optional<QStringList>& categoryIds) override;

private:
    std::shared_ptr<ExpenseDataSource> _dataSource;
};

// The personal ExpenseRepository over the connection start-up opened, the
// push target ExpenseDatabase holds and the container's image upload; kept
// while the container lives.
extern const Provider<ExpenseRepository> expenseRepositoryProvider;

// expenseRepositoryProvider, or none when it cannot be built (no ledger
// open): the budget services then count nothing spent instead of failing.
std::shared_ptr<ExpenseRepository> expenseRepositoryIfAvailable(Ref& ref);

}  // namespace quillet
