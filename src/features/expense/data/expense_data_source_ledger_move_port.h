#pragma once

#include "features/expense/data/expense_data_source.h"
#include "features/expense/domain/expense_repository.h"
#include "features/expense/domain/personal_ledger_move_port.h"

#include <memory>

namespace quillet {

// The personal side of a move between ledgers over the local expense store:
// deferred writes through the data source, the source's removal through the
// repository (the ordinary soft delete with its attachments and images).
class ExpenseDataSourceLedgerMovePort : public PersonalLedgerMovePort {
public:
    // No repository: one over a data source of its own.
    explicit ExpenseDataSourceLedgerMovePort(std::shared_ptr<ExpenseRepository> repository = nullptr,
                                             std::shared_ptr<ExpenseDataSource> dataSource = nullptr);

    QCoro::Task<Result<qint64>> insertDeferred(Expense expense) override;
    Result<void> publishDeferred(qint64 localId) override;
    Result<void> discardDeferred(qint64 localId) override;
    Result<void> softDelete(qint64 localId) override;
    Result<std::optional<QString>> cloudIdOf(qint64 localId) override;
    Result<std::optional<qint64>> findActiveLocalIdByCloudId(const QString& cloudId) override;

private:
    std::shared_ptr<ExpenseDataSource> _dataSource;
    std::shared_ptr<ExpenseRepository> _repository;
};

}  // namespace quillet
