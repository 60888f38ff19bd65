#pragma once

#include "features/income/domain/income_category_repository.h"
#include "features/income/domain/income_category_store.h"

#include <memory>

namespace quillet {

// The personal ledger's income categories through their repository; its
// failure messages pass unchanged.
class PersonalIncomeCategoryStore : public IncomeCategoryStore {
public:
    explicit PersonalIncomeCategoryStore(std::shared_ptr<IncomeCategoryRepository> repository)
        : _repository(std::move(repository)) {}

    QCoro::Task<Result<QList<IncomeCategory>>> getAll(bool refresh = false) override;
    // No name or duplicate check: the name dialog trims, the view checks.
    QCoro::Task<Result<void>> add(QString name) override;
    QCoro::Task<Result<void>> rename(IncomeCategory category, QString newName) override;
    QCoro::Task<Result<void>> remove(QString id) override;
    QCoro::Task<Result<int>> countIncomesUsing(QString id) override;
    // The database opener seeds the personal ledger.
    QCoro::Task<void> ensureSeeds() override;
    std::optional<quint64> writeMark() override { return _repository->writeMark(); }

private:
    std::shared_ptr<IncomeCategoryRepository> _repository;
};

}  // namespace quillet
