/*
 * Carries out each category operation by awaiting the data source inside a try block, so that an
 * exception from the awaited task surfaces there and is answered as a Failure. Callers therefore
 * check the Result instead of catching database errors.
 */
#include "features/income/data/income_category_repository_impl.h"

#include <qcoro/qcorotask.h>

namespace quillet {

// Each awaited value goes into a local first: g++ 12 frees the result of a
// co_await inside a brace initializer too early.

QCoro::Task<Result<QList<IncomeCategory>>> IncomeCategoryRepositoryImpl::getAll() {
    try {
        QList<IncomeCategory> categories = co_await _dataSource.getAll();
        co_return Success<QList<IncomeCategory>>{std::move(categories)};
    } catch (...) {
        // The call receives only the prefix, not the exception, so it has to stay inside the
        // handler, where the exception is still current.
        co_return failureFromCurrent(QStringLiteral("Failed to load income categories: "));
    }
}

QCoro::Task<Result<std::optional<IncomeCategory>>> IncomeCategoryRepositoryImpl::getById(QString id) {
    try {
        std::optional<IncomeCategory> category = co_await _dataSource.getById(std::move(id));
        // An id without a category is a success holding an empty optional; a Failure means that
        // the lookup itself threw.
        co_return Success<std::optional<IncomeCategory>>{std::move(category)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load income categories: "));
    }
}

QCoro::Task<Result<QString>> IncomeCategoryRepositoryImpl::add(IncomeCategory category) {
    try {
        QString id = co_await _dataSource.insert(std::move(category));
        co_return Success<QString>{std::move(id)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to add income category: "));
    }
}

QCoro::Task<Result<void>> IncomeCategoryRepositoryImpl::rename(IncomeCategory category) {
    try {
        co_await _dataSource.update(std::move(category));
        // Success means that the update threw nothing; whether a row matched is not part of the
        // answer.
        co_return ok();
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to update income category: "));
    }
}

QCoro::Task<Result<void>> IncomeCategoryRepositoryImpl::remove(QString id) {
    try {
        // Removal goes through the data source's soft delete, and as with rename, success says
        // only that nothing was thrown.
        co_await _dataSource.softDelete(std::move(id));
        co_return ok();
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to delete income category: "));
    }
}

QCoro::Task<Result<int>> IncomeCategoryRepositoryImpl::countIncomesUsing(QString id) {
    try {
        const int count = co_await _dataSource.countIncomesUsing(std::move(id));
        co_return Success<int>{count};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to count incomes using category: "));
    }
}

}  // namespace quillet
