#pragma once

#include "features/income/data/income_category_data_source.h"
#include "features/income/domain/income_category_store.h"

namespace quillet {

// The personal ledger's income categories over the local table; failures
// carry the English prefix of the operation and the error's text.
class PersonalIncomeCategoryStore : public IncomeCategoryStore {
public:
    explicit PersonalIncomeCategoryStore(IncomeCategoryDataSource dataSource) : _dataSource(dataSource) {}

    QCoro::Task<Result<QList<IncomeCategory>>> getAll(bool refresh = false) override;
    // No name or duplicate check: the name dialog trims, the view checks.
    QCoro::Task<Result<void>> add(QString name) override;
    QCoro::Task<Result<void>> rename(IncomeCategory category, QString newName) override;
    QCoro::Task<Result<void>> remove(QString id) override;
    QCoro::Task<Result<int>> countIncomesUsing(QString id) override;
    // The database opener seeds the personal ledger.
    QCoro::Task<void> ensureSeeds() override;

private:
    IncomeCategoryDataSource _dataSource;
};

}  // namespace quillet
