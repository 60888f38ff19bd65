#include "features/income/data/personal_income_category_store.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<Result<QList<IncomeCategory>>> PersonalIncomeCategoryStore::getAll(bool) {
    try {
        // Awaited into a local first: a co_await inside a braced initializer
        // loses its temporary with this compiler.
        QList<IncomeCategory> categories = co_await _dataSource.getAll();
        co_return Success<QList<IncomeCategory>>{std::move(categories)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load income categories: "));
    }
}

QCoro::Task<Result<void>> PersonalIncomeCategoryStore::add(QString name) {
    IncomeCategory category;
    category.id.clear();
    category.name = name;
    try {
        co_await _dataSource.insert(category);
        co_return Success<void>{};
    } catch (...) {
        co_return Failure(failureFromCurrent(QStringLiteral("Failed to add income category: ")).message);
    }
}

QCoro::Task<Result<void>> PersonalIncomeCategoryStore::rename(IncomeCategory category, QString newName) {
    try {
        co_await _dataSource.update(category.copyWith(newName));
        co_return Success<void>{};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to update income category: "));
    }
}

QCoro::Task<Result<void>> PersonalIncomeCategoryStore::remove(QString id) {
    try {
        co_await _dataSource.softDelete(id);
        co_return Success<void>{};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to delete income category: "));
    }
}

QCoro::Task<Result<int>> PersonalIncomeCategoryStore::countIncomesUsing(QString id) {
    try {
        const int count = co_await _dataSource.countIncomesUsing(id);
        co_return Success<int>{count};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to count incomes using category: "));
    }
}

QCoro::Task<void> PersonalIncomeCategoryStore::ensureSeeds() { co_return; }

}  // namespace quillet
