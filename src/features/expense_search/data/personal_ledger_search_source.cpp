/*
 * Answers the search's questions from the personal ledger by passing them to the expense and
 * income repositories, the two category loaders and CategoryService. Thrown standard exceptions
 * from the loaders are turned into Failure results, while repository results go through unchanged.
 * The one state it builds up itself is the table of income categories: getIncomeCategories() fills
 * it and incomeCategoryName() reads it, so names are found only after that load has succeeded.
 */
#include "features/expense_search/data/personal_ledger_search_source.h"

#include "features/expense/domain/expense_repository.h"
#include "features/income/domain/income_repository.h"
#include "services/category_service.h"

#include <QUrl>

namespace quillet {

// Both repositories are used later without a null check, so they must be given.
PersonalLedgerSearchSource::PersonalLedgerSearchSource(std::shared_ptr<ExpenseRepository> expenses,
                                                       std::shared_ptr<IncomeRepository> incomes,
                                                       CategoryLoader loadCategories,
                                                       IncomeCategoryLoader loadIncomeCategories)
    : _expenses(std::move(expenses)),
      _incomes(std::move(incomes)),
      _loadCategories(std::move(loadCategories)),
      _loadIncomeCategories(std::move(loadIncomeCategories)) {}

// The failure carries the readable text and the exception itself. Only types derived from
// std::exception are caught; anything else thrown goes on to the awaiting caller.
QCoro::Task<Result<QList<Category>>> PersonalLedgerSearchSource::getCategories() {
    try {
        QList<Category> categories = co_await _loadCategories();
        co_return Success<decltype(categories)>{std::move(categories)};
    } catch (const std::exception& error) {
        co_return Failure(QStringLiteral("Failed to load categories: ") + QString::fromUtf8(error.what()),
                          std::current_exception());
    }
}

QCoro::Task<Result<QList<IncomeCategory>>> PersonalLedgerSearchSource::getIncomeCategories() {
    try {
        QList<IncomeCategory> categories = co_await _loadIncomeCategories();
        // The table is built aside and swapped in whole once the load has succeeded, so a failed
        // reload leaves the former names usable. If two categories share an id, the later one
        // wins.
        QHash<QString, IncomeCategory> table;
        for (const IncomeCategory& category : categories) table.insert(category.id, category);
        _incomeCategories = std::move(table);
        co_return Success<decltype(categories)>{std::move(categories)};
    } catch (const std::exception& error) {
        co_return Failure(QStringLiteral("Failed to load income categories: ") + QString::fromUtf8(error.what()),
                          std::current_exception());
    }
}

QCoro::Task<Result<std::optional<LedgerExpenseDateRange>>> PersonalLedgerSearchSource::getExpenseDateRange() {
    // A success holding no range, so callers can tell "not known" from a failed read.
    co_return Success<std::optional<LedgerExpenseDateRange>>{std::nullopt};
}

QCoro::Task<Result<QList<Expense>>> PersonalLedgerSearchSource::getExpensesByDateRange(QDateTime start, QDateTime end) {
    // Nothing is awaited here: the repository call runs on the caller's thread and holds it until
    // the result is there, despite the Task return type. searchExpenses() and searchIncomes() work
    // the same way.
    co_return _expenses->getByDateRange(start, end);
}

QCoro::Task<Result<QList<Expense>>> PersonalLedgerSearchSource::searchExpenses(QDateTime start, QDateTime end,
                                                                               QString needle) {
    co_return _expenses->searchByDateRange(start, end, needle);
}

QCoro::Task<Result<QList<ExpenseBrief>>> PersonalLedgerSearchSource::searchExpenseBriefs(QDateTime start, QDateTime end,
                                                                                        QString needle) {
    // Named first: an awaited call inside co_return (g++ 12).
    Result<QList<ExpenseBrief>> found = co_await _expenses->searchBriefsOffTheWindow(start, end, needle);
    co_return found;
}

Result<std::optional<ExpenseBriefHead>> PersonalLedgerSearchSource::searchExpenseHead(const QDateTime& start,
                                                                                      const QDateTime& end,
                                                                                      const QString& needle,
                                                                                      const ExpenseBriefWalk& walk) {
    // A plain call without a coroutine, so the caller has the head, or the failure, as soon as it
    // returns.
    return _expenses->firstBriefsByDateRange(start, end, needle, walk);
}

Result<QList<Expense>> PersonalLedgerSearchSource::readExpenseRecords(const QList<qint64>& ids) {
    return _expenses->getLiveByIds(ids);
}

bool PersonalLedgerSearchSource::expensesUnchangedSince(const LedgerReadMark& mark) { return _expenses->unchangedSince(mark); }

QCoro::Task<Result<QList<Income>>> PersonalLedgerSearchSource::searchIncomes(std::optional<QStringList> categoryIds,
                                                                             QDateTime start, QDateTime end,
                                                                             std::optional<QString> query) {
    // An empty list of ids means no filter, the same as none given. Passed on as it is, it would
    // read as a filter that names no category.
    if (categoryIds && categoryIds->isEmpty()) categoryIds.reset();
    co_return _incomes->search(start, end, query, categoryIds);
}

std::optional<QString> PersonalLedgerSearchSource::categoryName(const QString& categoryId) const {
    // Looked up in CategoryService at the time of the call, not in the list that getCategories()
    // returned.
    return CategoryService::getNameSync(categoryId);
}

std::optional<QString> PersonalLedgerSearchSource::categoryEmoji(const QString& categoryId) const {
    return CategoryService::getEmojiSync(categoryId);
}

// Gives none in three cases: the income has no category, the id is not in the table, or the table
// has not been loaded yet.
std::optional<QString> PersonalLedgerSearchSource::incomeCategoryName(const std::optional<QString>& incomeCategoryId) const {
    if (!incomeCategoryId) return std::nullopt;
    const auto found = _incomeCategories.constFind(*incomeCategoryId);
    if (found == _incomeCategories.constEnd()) return std::nullopt;
    return found->name;
}

std::optional<LedgerRoute> PersonalLedgerSearchSource::expenseDetailRoute(const Expense& expense) const {
    // An expense without an id has no page to open. Id 42 gives "/expense/42".
    if (!expense.id) return std::nullopt;
    return LedgerRoute{QStringLiteral("/expense/") + QString::number(*expense.id), {}};
}

// An id "a/b" gives "/income/edit/a%2Fb", so it remains one path segment. Percent-encoded text is
// plain ASCII, which is why the Latin-1 conversion loses nothing.
std::optional<LedgerRoute> PersonalLedgerSearchSource::incomeEditRoute(const Income& income) const {
    // Imported ids are kept as given: one may hold "/", "?" or "#".
    return LedgerRoute{QStringLiteral("/income/edit/") + QString::fromLatin1(QUrl::toPercentEncoding(income.id)), {}};
}

}  // namespace quillet
