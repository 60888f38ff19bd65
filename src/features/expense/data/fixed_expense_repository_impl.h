/*
 * Declares the fixed expense repository that answers the domain interface from a data source, so
 * callers depend on the interface and receive success or failure as a Result. The provider
 * declared at the end is how the rest of the program obtains it.
 */
#pragma once

#include "features/expense/data/fixed_expense_data_source.h"
#include "features/expense/domain/fixed_expense_repository.h"
#include "platform/state/provider.h"

#include <memory>

namespace quillet {

class FixedExpenseRepositoryImpl : public FixedExpenseRepository {
public:
    explicit FixedExpenseRepositoryImpl(std::shared_ptr<FixedExpenseDataSource> dataSource)
        : _dataSource(std::move(dataSource)) {}

    Result<QList<FixedExpense>> getActiveOnly() override;
    Result<QList<FixedExpense>> getAll() override;
    Result<QList<FixedExpense>> getInactiveOnly() override;
    Result<std::optional<FixedExpense>> getById(const QString& id) override;
    Result<void> save(const FixedExpense& fixedExpense) override;
    Result<void> update(const FixedExpense& fixedExpense) override;
    Result<void> remove(const QString& id) override;

private:
    // Shared ownership keeps the data source alive for as long as this repository exists, whoever
    // else holds it.
    std::shared_ptr<FixedExpenseDataSource> _dataSource;
};

// The one repository over the start-up connection and push target.
extern const Provider<FixedExpenseRepository> fixedExpenseRepositoryProvider;

}  // namespace quillet
