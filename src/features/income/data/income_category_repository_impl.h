/*
 * Adapts the income category data source to the repository interface: the awaited operations
 * answer with a Result, while the write mark is passed straight through without a task.
 */
#pragma once

#include "features/income/data/income_category_data_source.h"
#include "features/income/domain/income_category_repository.h"

namespace quillet {

// IncomeCategoryRepository over IncomeCategoryDataSource, turning what it
// throws into Failures with the operation's prefix.
class IncomeCategoryRepositoryImpl final : public IncomeCategoryRepository {
public:
    explicit IncomeCategoryRepositoryImpl(IncomeCategoryDataSource dataSource) : _dataSource(dataSource) {}

    QCoro::Task<Result<QList<IncomeCategory>>> getAll() override;
    // Arguments are taken by value because the coroutine can suspend and outlive the caller's own
    // objects; a reference could dangle by the time it resumes.
    QCoro::Task<Result<std::optional<IncomeCategory>>> getById(QString id) override;
    QCoro::Task<Result<QString>> add(IncomeCategory category) override;
    QCoro::Task<Result<void>> rename(IncomeCategory category) override;
    QCoro::Task<Result<void>> remove(QString id) override;
    QCoro::Task<Result<int>> countIncomesUsing(QString id) override;
    std::optional<quint64> writeMark() override { return _dataSource.writeMark(); }

private:
    IncomeCategoryDataSource _dataSource;
};

}  // namespace quillet
