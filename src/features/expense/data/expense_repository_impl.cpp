#include "features/expense/data/expense_repository_impl.h"

#include "platform/state/provider_container.h"

namespace quillet {

namespace {

// A fixed message with the caught exception attached.
template <typename F>
auto withExceptionStyle(const QString& message, F&& call) -> Result<decltype(call())> {
    try {
        return Success<decltype(call())>{call()};
    } catch (...) {
        return Failure(message, std::current_exception());
    }
}

}  // namespace

const Provider<ExpenseRepository> expenseRepositoryProvider{
    [](Ref&) -> std::shared_ptr<ExpenseRepository> { return std::make_shared<ExpenseRepositoryImpl>(); },
    QStringLiteral("expenseRepositoryProvider")};

ExpenseRepositoryImpl::ExpenseRepositoryImpl(std::shared_ptr<ExpenseDataSource> dataSource)
    : _dataSource(std::move(dataSource)) {}

Result<QList<Expense>> ExpenseRepositoryImpl::getAll() {
    return withExceptionStyle(QStringLiteral("Failed to fetch expense list"), [&] { return _dataSource->getAll(); });
}

Result<QList<Expense>> ExpenseRepositoryImpl::getByDateRange(const QDateTime& start, const QDateTime& end) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expenses by date range"),
                              [&] { return _dataSource->getByDateRange(start, end); });
}

Result<QList<Expense>> ExpenseRepositoryImpl::getByDate(const QDateTime& day) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expenses by date"), [&] { return _dataSource->getByDate(day); });
}

Result<std::optional<Expense>> ExpenseRepositoryImpl::getById(qint64 id) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expense"), [&] { return _dataSource->getById(id); });
}

Result<QList<Expense>> ExpenseRepositoryImpl::getByCategoryId(const QString& categoryId) {
    return withExceptionStyle(QStringLiteral("Failed to fetch expenses by category"),
                              [&] { return _dataSource->getByCategoryId(categoryId); });
}

Result<std::optional<ExpenseDateRange>> ExpenseRepositoryImpl::getExpenseDateRange() {
    return withExceptionStyle(QStringLiteral("Failed to fetch date range"), [&] { return _dataSource->getExpenseDateRange(false); });
}

Result<QList<CategoryBucketSum>> ExpenseRepositoryImpl::getCategorySumsByBuckets(const QList<ExpenseDateBucket>& buckets) {
    return withExceptionStyle(QStringLiteral("Failed to aggregate expenses by buckets"),
                              [&] { return _dataSource->getCategorySumsByBuckets(buckets); });
}

}  // namespace quillet
