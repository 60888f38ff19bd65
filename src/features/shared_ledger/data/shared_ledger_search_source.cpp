/*
 * Lets the expense search read a shared group by forwarding to the group's statistics source,
 * which loads the records and caches the ranges. Expense categories are the ones that source
 * already holds, while income categories are loaded on request and then indexed here by id.
 * Looking up an income category's name uses that index alone, so it finds nothing until
 * getIncomeCategories has succeeded once. Incomes are loaded by range and filtered in memory. The
 * route methods turn a record into a path plus the group's id.
 */
#include "features/shared_ledger/data/shared_ledger_search_source.h"

#include "features/shared_ledger/data/shared_category_store.h"
#include "features/shared_ledger/data/shared_ledger_stats_source.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Only the text is lowercased here, so the query must already be in lower case. A missing text
// matches nothing.
bool holdsQuery(const std::optional<QString>& text, const QString& query) {
    return text && text->toLower().contains(query);
}

QVariantMap sharedGroupExtra(const QString& groupId) { return {{QStringLiteral("sharedGroupId"), groupId}}; }

}  // namespace

SharedLedgerSearchSource::SharedLedgerSearchSource(std::shared_ptr<SharedLedgerStatsSource> stats) : _stats(std::move(stats)) {}

LedgerRef SharedLedgerSearchSource::ledger() const { return _stats->ledger(); }

QCoro::Task<Result<QList<Category>>> SharedLedgerSearchSource::getCategories() {
    co_return Success<QList<Category>>{SharedCategoryStore::toCategories(_stats->categories())};
}

QCoro::Task<Result<QList<IncomeCategory>>> SharedLedgerSearchSource::getIncomeCategories() {
    Result<QList<IncomeCategory>> categories = co_await _stats->getIncomeCategories();
    // A failed load leaves the earlier index in place, so names that resolved before still do. A
    // successful one replaces the index whole, which also drops categories that are gone.
    if (categories.isSuccess()) {
        QHash<QString, IncomeCategory> byId;
        for (const IncomeCategory& category : categories.value()) byId.insert(category.id, category);
        _incomeCategoriesById = std::move(byId);
    }
    co_return categories;
}

QCoro::Task<Result<std::optional<LedgerExpenseDateRange>>> SharedLedgerSearchSource::getExpenseDateRange() {
    const Result<std::optional<LedgerDateSpan>> span = co_await _stats->getExpenseDateRange();
    if (span.isFailure()) co_return span.failure();
    if (!span.value()) co_return Success<std::optional<LedgerExpenseDateRange>>{std::nullopt};
    co_return Success<std::optional<LedgerExpenseDateRange>>{LedgerExpenseDateRange{span.value()->maxDate, span.value()->minDate}};
}

QCoro::Task<Result<QList<Expense>>> SharedLedgerSearchSource::getExpensesByDateRange(QDateTime start, QDateTime end) {
    co_return co_await _stats->getExpensesByDateRange(start, end);
}

QCoro::Task<Result<QList<Income>>> SharedLedgerSearchSource::searchIncomes(std::optional<QStringList> categoryIds,
                                                                           QDateTime start, QDateTime end,
                                                                           std::optional<QString> query) {
    // The query and categories are not part of the load, so changing them over the same range only
    // filters again.
    const Result<QList<Income>> incomes = co_await _stats->getIncomesByDateRange(start, end);
    if (incomes.isFailure()) co_return incomes.failure();
    // A missing query and one of blanks both end up empty and let every text through. " Rent "
    // becomes "rent" and finds "Monthly RENT".
    const QString needle = query.value_or(QString()).trimmed().toLower();
    QList<Income> kept;
    for (const Income& income : incomes.value()) {
        const bool matches = needle.isEmpty() || holdsQuery(income.source, needle) || holdsQuery(income.memo, needle);
        // Once a list is given, an income without a category is dropped too.
        const bool inCategory = !categoryIds || (income.categoryId && categoryIds->contains(*income.categoryId));
        if (matches && inCategory) kept.append(income);
    }
    co_return Success<QList<Income>>{std::move(kept)};
}

std::optional<QString> SharedLedgerSearchSource::categoryName(const QString& categoryId) const {
    return _stats->categoryName(categoryId);
}

std::optional<QString> SharedLedgerSearchSource::categoryEmoji(const QString& categoryId) const {
    return _stats->categoryEmoji(categoryId);
}

std::optional<QString> SharedLedgerSearchSource::incomeCategoryName(const std::optional<QString>& incomeCategoryId) const {
    if (!incomeCategoryId) return std::nullopt;
    const auto found = _incomeCategoriesById.constFind(*incomeCategoryId);
    if (found == _incomeCategoriesById.constEnd()) return std::nullopt;
    return found->name;
}

std::optional<LedgerRoute> SharedLedgerSearchSource::expenseDetailRoute(const Expense& expense) const {
    if (!expense.id) return std::nullopt;
    return LedgerRoute{QStringLiteral("/shared/expense/") + QString::number(*expense.id), sharedGroupExtra(_stats->groupId())};
}

std::optional<LedgerRoute> SharedLedgerSearchSource::incomeEditRoute(const Income& income) const {
    if (income.id.startsWith(QLatin1String("shared-"))) return std::nullopt;
    // Encoding keeps the id within one path segment: "a/b" becomes "a%2Fb".
    return LedgerRoute{QStringLiteral("/income/edit/") + QString::fromLatin1(QUrl::toPercentEncoding(income.id)),
                       sharedGroupExtra(_stats->groupId())};
}

}  // namespace quillet
