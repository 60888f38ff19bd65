/*
 * Adapts the category store's calls to the personal repository, building an IncomeCategory where
 * the repository wants a whole one; seeding does nothing here.
 */
#include "features/income/data/personal_income_category_store.h"

#include <qcoro/qcorotask.h>

namespace quillet {

// The refresh flag has no effect: each call asks the repository.
QCoro::Task<Result<QList<IncomeCategory>>> PersonalIncomeCategoryStore::getAll(bool) { return _repository->getAll(); }

QCoro::Task<Result<void>> PersonalIncomeCategoryStore::add(QString name) {
    IncomeCategory category;
    category.name = name;
    const Result<QString> added = co_await _repository->add(category);
    // The id is not needed here, nor the cause: the view shows the message.
    if (added.isFailure()) co_return Failure(added.message());
    co_return ok();
}

QCoro::Task<Result<void>> PersonalIncomeCategoryStore::rename(IncomeCategory category, QString newName) {
    // The repository takes a whole category, so the new name goes into a copy of it.
    return _repository->rename(category.copyWith(newName));
}

QCoro::Task<Result<void>> PersonalIncomeCategoryStore::remove(QString id) { return _repository->remove(std::move(id)); }

QCoro::Task<Result<int>> PersonalIncomeCategoryStore::countIncomesUsing(QString id) {
    return _repository->countIncomesUsing(std::move(id));
}

QCoro::Task<void> PersonalIncomeCategoryStore::ensureSeeds() { co_return; }

}  // namespace quillet
