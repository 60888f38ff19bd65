#pragma once

#include "features/income/data/income_data_source.h"
#include "features/income/data/income_repository_impl.h"
#include "features/income/domain/personal_income_move_port.h"

namespace quillet {

// The personal side of an income move over the local income store: reads
// and the source's soft delete through the repository, the deferred writes
// through the data source.
class IncomeDataSourceMovePort : public PersonalIncomeMovePort {
public:
    explicit IncomeDataSourceMovePort(IncomeDataSource dataSource = IncomeDataSource());

    Result<std::optional<Income>> getById(const QString& incomeId) override;
    Result<void> softDelete(const QString& incomeId) override;
    Result<void> insertDeferred(const Income& income) override;
    Result<void> publishDeferred(const QString& incomeId) override;
    Result<void> discardDeferred(const QString& incomeId) override;

private:
    IncomeDataSource _dataSource;
    IncomeRepositoryImpl _repository;
};

}  // namespace quillet
