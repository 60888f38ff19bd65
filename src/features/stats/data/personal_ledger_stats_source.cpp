/*
 * Passes the statistics reads of the personal ledger on to the expense, income and income category
 * stores, and takes category labels from static lookups. Most store calls are synchronous and
 * finish inside the coroutine without suspending; only the income categories are awaited. Results
 * and failures of the stores come back as they are.
 */
#include "features/stats/data/personal_ledger_stats_source.h"

#include "features/expense/domain/expense_repository.h"
#include "features/income/domain/income_category_store.h"
#include "features/income/domain/income_repository.h"
#include "services/category_service.h"

#include <qcoro/qcorotask.h>

namespace quillet {

// The expense repository is used without a null check and must be given. The other two may be
// null, and the methods that use them test for it.
PersonalLedgerStatsSource::PersonalLedgerStatsSource(std::shared_ptr<ExpenseRepository> expenses,
                                                     std::shared_ptr<IncomeRepository> incomes,
                                                     std::shared_ptr<IncomeCategoryStore> incomeCategories)
    : _expenses(std::move(expenses)), _incomes(std::move(incomes)), _incomeCategories(std::move(incomeCategories)) {}

QCoro::Task<Result<QList<Expense>>> PersonalLedgerStatsSource::getExpensesByDateRange(QDateTime start, QDateTime end) {
    co_return _expenses->getByDateRange(start, end);
}

QCoro::Task<Result<QList<Expense>>> PersonalLedgerStatsSource::getExpensesByDate(QDateTime day) {
    co_return _expenses->getByDate(day);
}

QCoro::Task<Result<std::optional<LedgerDateSpan>>> PersonalLedgerStatsSource::getExpenseDateRange() {
    co_return _expenses->getExpenseDateRange();
}

QCoro::Task<Result<QList<CategoryBucketSum>>> PersonalLedgerStatsSource::getCategorySumsByBuckets(
    QList<ExpenseDateBucket> buckets) {
    co_return _expenses->getCategorySumsByBuckets(buckets);
}

QCoro::Task<Result<QList<DaySpendingEntry>>> PersonalLedgerStatsSource::getDaySpending(QDateTime start, QDateTime end) {
    co_return _expenses->getDaySpending(start, end);
}

QCoro::Task<Result<QList<Income>>> PersonalLedgerStatsSource::getIncomesByDateRange(QDateTime start, QDateTime end) {
    // A missing repository counts as a ledger with no income: the caller gets a success with an
    // empty list and needs no special case.
    if (!_incomes) co_return Success<QList<Income>>{{}};
    co_return _incomes->getByDateRange(start, end);
}

QCoro::Task<Result<QList<Income>>> PersonalLedgerStatsSource::getAllIncomes() {
    if (!_incomes) co_return Success<QList<Income>>{{}};
    co_return _incomes->getAll();
}

QCoro::Task<Result<bool>> PersonalLedgerStatsSource::hasAnyIncome() {
    if (!_incomes) co_return Success<bool>{false};
    co_return _incomes->hasAny();
}

QCoro::Task<Result<std::optional<LedgerDateSpan>>> PersonalLedgerStatsSource::getIncomeDateRange() {
    // The success holds an empty optional, meaning there is no span to show, which differs from a
    // failed read.
    if (!_incomes) co_return Success<std::optional<LedgerDateSpan>>{std::nullopt};
    co_return _incomes->getDateRange();
}

QCoro::Task<Result<QList<IncomeCategory>>> PersonalLedgerStatsSource::getIncomeCategories() {
    if (!_incomeCategories) co_return Success<QList<IncomeCategory>>{{}};
    // The one store call here that is itself a task, so this method can suspend while the others
    // run straight through.
    Result<QList<IncomeCategory>> categories = co_await _incomeCategories->getAll();
    co_return categories;
}

// The name comes from state shared by the whole process, not from this object. Figures already
// built with an old name keep it, which is why the provider of this source is rebuilt when the
// category list changes.
QString PersonalLedgerStatsSource::categoryName(const QString& categoryId) const {
    return CategoryService::getNameSync(categoryId);
}

QString PersonalLedgerStatsSource::categoryEmoji(const QString& categoryId) const {
    return CategoryService::getEmojiSync(categoryId);
}

}  // namespace quillet
