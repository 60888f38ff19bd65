/*
 * Puts a Result around each data source call, so callers get a Failure with a message in place of
 * an exception. Reads pass their value through, while update and delete also turn a count of zero
 * into a not-found Failure by way of requireChanged().
 */
#include "features/expense/data/fixed_expense_repository_impl.h"

#include "features/expense/data/expense_repository_failures.h"
#include "platform/state/provider_container.h"

namespace quillet {

using expense_repository::textStyleFailure;
using expense_repository::withExceptionStyle;

namespace {

// A write that must have touched a live row.
Result<void> requireChanged(const Result<int>& changed, const QString& notFound) {
    // The failure test comes first because a failed Result has no count to read. A database error
    // therefore keeps its own message, 0 becomes `notFound`, and 1 becomes ok.
    if (changed.isFailure()) return changed.failure();
    if (changed.value() == 0) return Failure(notFound);
    return ok();
}

}  // namespace

const Provider<FixedExpenseRepository> fixedExpenseRepositoryProvider{
    [](Ref&) { return std::make_shared<FixedExpenseRepositoryImpl>(std::make_shared<FixedExpenseDataSource>()); },
    QStringLiteral("fixedExpenseRepositoryProvider")};

Result<QList<FixedExpense>> FixedExpenseRepositoryImpl::getActiveOnly() {
    return withExceptionStyle(QStringLiteral("Failed to fetch active fixed expenses"), [&] { return _dataSource->getActiveOnly(); });
}

Result<QList<FixedExpense>> FixedExpenseRepositoryImpl::getAll() {
    return withExceptionStyle(QStringLiteral("Failed to fetch fixed expense list"), [&] { return _dataSource->getAll(); });
}

Result<QList<FixedExpense>> FixedExpenseRepositoryImpl::getInactiveOnly() {
    return withExceptionStyle(QStringLiteral("Failed to fetch fixed expense list"), [&] { return _dataSource->getInactiveOnly(); });
}

// An absent or deleted template is a success holding nullopt, not a Failure.
Result<std::optional<FixedExpense>> FixedExpenseRepositoryImpl::getById(const QString& id) {
    return withExceptionStyle(QStringLiteral("Failed to fetch fixed expense"), [&] { return _dataSource->getById(id); });
}

Result<void> FixedExpenseRepositoryImpl::save(const FixedExpense& fixedExpense) {
    try {
        // The returned count is ignored because insert() gives 1 whenever it does not throw.
        _dataSource->insert(fixedExpense);
        return ok();
    } catch (...) {
        return textStyleFailure(QStringLiteral("Failed to save fixed expense: "));
    }
}

Result<void> FixedExpenseRepositoryImpl::update(const FixedExpense& fixedExpense) {
    return requireChanged(
        withExceptionStyle(QStringLiteral("Failed to update fixed expense"), [&] { return _dataSource->update(fixedExpense); }),
        QStringLiteral("Fixed expense not found for update"));
}

// Deleting the same template twice reports not found the second time, though the data source has
// still passed the deletion to the push target.
Result<void> FixedExpenseRepositoryImpl::remove(const QString& id) {
    return requireChanged(
        withExceptionStyle(QStringLiteral("Failed to delete fixed expense"), [&] { return _dataSource->remove(id); }),
        QStringLiteral("Fixed expense not found for deletion"));
}

}  // namespace quillet
