/*
 * Reads one group's expenses and incomes through its repositories and converts them to the
 * personal record types. Reads by day and by bucket go through the expense range read and so share
 * its cache; incomes by range have a cache of their own. Earliest dates, the full income list and
 * income categories are asked of the repositories on each call. A failed repository result is
 * handed on as a failure, never as an empty list. Expense categories are fixed at construction,
 * and bucket sums are computed in memory.
 */
#include "features/shared_ledger/data/shared_ledger_stats_source.h"

#include "core/rounding.h"
#include "features/shared_ledger/data/shared_load_cache.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/domain/shared_income_repository.h"
#include "platform/clock/clock.h"

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

// The loads hold their repositories, not the source: a cached load may
// outlive a source that was rebuilt while it ran.
QCoro::Task<Result<QList<Expense>>> pullSharedExpenses(std::shared_ptr<SharedExpenseRepository> repository, QString groupId,
                                                       QDate start, QDate end) {
    const Result<QList<SharedExpense>> loaded = co_await repository->getExpenses(groupId, start, end);
    if (loaded.isFailure()) co_return loaded.failure();
    QList<Expense> expenses;
    expenses.reserve(loaded.value().size());
    for (const SharedExpense& expense : loaded.value()) expenses.append(SharedLedgerStatsSource::toExpense(expense));
    co_return Success<QList<Expense>>{std::move(expenses)};
}

// Either bound may be absent; getAllIncomes leaves out both to ask for the whole history.
QCoro::Task<Result<QList<Income>>> pullSharedIncomes(std::shared_ptr<SharedIncomeRepository> repository, QString groupId,
                                                     std::optional<QDate> start, std::optional<QDate> end) {
    const Result<QList<SharedIncome>> loaded = co_await repository->getIncomes(groupId, start, end);
    if (loaded.isFailure()) co_return loaded.failure();
    QList<Income> incomes;
    incomes.reserve(loaded.value().size());
    for (const SharedIncome& income : loaded.value()) incomes.append(SharedLedgerStatsSource::toIncome(income));
    co_return Success<QList<Income>>{std::move(incomes)};
}

// The upper end is the clock's time at the call, not the date of the newest record, so a record
// dated in the future does not widen the span. A group without records gives a success holding no
// span.
Result<std::optional<LedgerDateSpan>> spanFromEarliest(const Result<std::optional<QDateTime>>& earliest) {
    if (earliest.isFailure()) return earliest.failure();
    if (!earliest.value()) return Success<std::optional<LedgerDateSpan>>{std::nullopt};
    return Success<std::optional<LedgerDateSpan>>{LedgerDateSpan{Clock::current().now(), *earliest.value()}};
}

}  // namespace

SharedLedgerStatsSource::SharedLedgerStatsSource(QList<SharedCategory> categories,
                                                 std::shared_ptr<SharedExpenseRepository> expenses, QString groupId,
                                                 std::shared_ptr<SharedIncomeCategoryRepository> incomeCategories,
                                                 std::shared_ptr<SharedIncomeRepository> incomes, QString fallbackCategoryName)
    : _expenses(std::move(expenses)),
      _incomes(std::move(incomes)),
      _incomeCategories(std::move(incomeCategories)),
      _groupId(std::move(groupId)),
      _fallbackCategoryName(std::move(fallbackCategoryName)) {
    // A repeated id keeps its first place and takes the later value.
    for (SharedCategory& category : categories) {
        // The hash has no order of its own, so the ids are listed separately and categories()
        // walks that list. For ids a, b, a the list is a, b and the hash holds the second a.
        if (!_categories.contains(category.id)) _categoryOrder.append(category.id);
        _categories.insert(category.id, std::move(category));
    }
}

QList<SharedCategory> SharedLedgerStatsSource::categories() const {
    QList<SharedCategory> ordered;
    ordered.reserve(_categoryOrder.size());
    // The constructor fills the list and the hash together and nothing changes them later, so
    // every listed id is found and value() never falls back to a default category.
    for (const QString& id : _categoryOrder) ordered.append(_categories.value(id));
    return ordered;
}

QCoro::Task<Result<QList<Expense>>> SharedLedgerStatsSource::getExpensesByDateRange(QDateTime start, QDateTime end) {
    // The lambda refers to this coroutine's variables, but the load it starts gets copies of the
    // repository pointer, the group id and the dates.
    co_return co_await awaitCachedLoad(_expenseCache, sharedRangeKey(start, end), [&] {
        // The repository is asked in whole local days: a range from 10:00 on the 3rd to 09:00 on
        // the 5th passes just the 3rd and the 5th.
        return pullSharedExpenses(_expenses, _groupId, start.toLocalTime().date(), end.toLocalTime().date());
    });
}

QCoro::Task<Result<QList<Expense>>> SharedLedgerStatsSource::getExpensesByDate(QDateTime day) {
    const QDate date = day.toLocalTime().date();
    // Any moment of one local day gives the same two ends, so repeated reads of that day ask for
    // the same range. startOfDay() also copes with days whose midnight is skipped by a clock
    // change.
    co_return co_await getExpensesByDateRange(date.startOfDay(), QDateTime(date, QTime(23, 59, 59, 999)));
}

QCoro::Task<Result<std::optional<LedgerDateSpan>>> SharedLedgerStatsSource::getExpenseDateRange() {
    co_return spanFromEarliest(co_await _expenses->getEarliestExpenseDate(_groupId));
}

QList<CategoryBucketSum> SharedLedgerStatsSource::sumByBuckets(const QList<Expense>& expenses,
                                                               const QList<ExpenseDateBucket>& buckets) {
    std::vector<qint64> starts;
    std::vector<qint64> ends;
    starts.reserve(size_t(buckets.size()));
    ends.reserve(size_t(buckets.size()));
    for (const ExpenseDateBucket& bucket : buckets) {
        // Bucket ends become milliseconds since the epoch, the scale on which expense dates are
        // compared below.
        starts.push_back(bucket.start.toMSecsSinceEpoch());
        ends.push_back(bucket.end.toMSecsSinceEpoch());
    }
    // Ordered buckets that do not overlap hold a moment in at most one of
    // them, so a binary search finds the first; otherwise every bucket is
    // tried in list order.
    bool disjointAscending = true;
    // The comparison is strict because both ends are inclusive. Buckets 0 to 10 and 10 to 20 share
    // the moment 10, so they take the list-order path, where the first one wins.
    for (size_t i = 1; i < starts.size() && disjointAscending; ++i) disjointAscending = ends[i - 1] < starts[i];
    const auto bucketOf = [&](qint64 at) -> int {
        if (disjointAscending) {
            // This finds the first start after the moment, so the bucket before it is the only
            // candidate. With buckets 0 to 10, 11 to 20 and 30 to 40, the moment 15 lands in the
            // second, while 25 also picks the second but lies past its end and gets -1. A moment
            // before the first start, or an empty list, gives -1 as well.
            const auto after = std::upper_bound(starts.begin(), starts.end(), at);
            if (after == starts.begin()) return -1;
            const size_t index = size_t(after - starts.begin()) - 1;
            return at <= ends[index] ? int(index) : -1;
        }
        for (size_t i = 0; i < starts.size(); ++i)
            if (starts[i] <= at && at <= ends[i]) return int(i);
        return -1;
    };

    QList<CategoryBucketSum> sums;
    QHash<QString, qsizetype> positions;  // "<bucket>/<category>" -> index in sums
    for (const Expense& expense : expenses) {
        if (expense.isExcludedFromBudget) continue;
        const int bucket = bucketOf(expense.date);
        // Expenses outside every bucket are dropped here. getCategorySumsByBuckets relies on this,
        // as the one span it loads can cover gaps between buckets.
        if (bucket < 0) continue;
        // The bucket number comes first and holds digits only, so a slash inside a category id
        // cannot make two different pairs share a key.
        const QString key = QString::number(bucket) + QLatin1Char('/') + expense.categoryId;
        const auto found = positions.constFind(key);
        if (found == positions.constEnd()) {
            // The position has to be taken before the append, while the size still equals the new
            // row's index.
            positions.insert(key, sums.size());
            // Each amount is rounded before it is added, so a row is a sum of rounded amounts:
            // with rounding to whole numbers, 10.5 twice gives 22, not 21.
            sums.append(CategoryBucketSum{roundHalfAwayFromZero(expense.amount), bucket, expense.categoryId});
        } else {
            sums[*found].amount += roundHalfAwayFromZero(expense.amount);
        }
    }
    return sums;
}

QCoro::Task<Result<QList<CategoryBucketSum>>> SharedLedgerStatsSource::getCategorySumsByBuckets(QList<ExpenseDateBucket> buckets) {
    // Without this return, first() below would be called on an empty list.
    if (buckets.isEmpty()) co_return Success<QList<CategoryBucketSum>>{{}};
    QDateTime spanStart = buckets.first().start;
    QDateTime spanEnd = buckets.first().end;
    // Buckets may come in any order, so the span is widened over all of them and loaded once. Days
    // 1 to 7 and 15 to 21 load days 1 to 21.
    for (const ExpenseDateBucket& bucket : buckets) {
        spanStart = std::min(spanStart, bucket.start);
        spanEnd = std::max(spanEnd, bucket.end);
    }
    const Result<QList<Expense>> expenses = co_await getExpensesByDateRange(spanStart, spanEnd);
    if (expenses.isFailure()) co_return expenses.failure();
    co_return Success<QList<CategoryBucketSum>>{sumByBuckets(expenses.value(), buckets)};
}

QCoro::Task<Result<QList<Income>>> SharedLedgerStatsSource::getIncomesByDateRange(QDateTime start, QDateTime end) {
    co_return co_await awaitCachedLoad(_incomeCache, sharedRangeKey(start, end), [&] {
        return pullSharedIncomes(_incomes, _groupId, start.toLocalTime().date(), end.toLocalTime().date());
    });
}

QCoro::Task<Result<QList<Income>>> SharedLedgerStatsSource::getAllIncomes() {
    // This bypasses the range cache, so each call asks the repository again.
    co_return co_await pullSharedIncomes(_incomes, _groupId, std::nullopt, std::nullopt);
}

QCoro::Task<Result<bool>> SharedLedgerStatsSource::hasAnyIncome() { co_return co_await _incomes->hasAnyIncome(_groupId); }

QCoro::Task<Result<std::optional<LedgerDateSpan>>> SharedLedgerStatsSource::getIncomeDateRange() {
    co_return spanFromEarliest(co_await _incomes->getEarliestIncomeDate(_groupId));
}

QCoro::Task<Result<QList<IncomeCategory>>> SharedLedgerStatsSource::getIncomeCategories() {
    const Result<QList<SharedIncomeCategory>> loaded = co_await _incomeCategories->getCategories(_groupId);
    if (loaded.isFailure()) co_return loaded.failure();
    QList<IncomeCategory> categories;
    categories.reserve(loaded.value().size());
    // The values are matched by position, so their order must follow the field order of
    // IncomeCategory.
    for (const SharedIncomeCategory& shared : loaded.value())
        categories.append(IncomeCategory{shared.id, shared.name, shared.iconName, shared.sortOrder, shared.isSeed});
    co_return Success<QList<IncomeCategory>>{std::move(categories)};
}

QString SharedLedgerStatsSource::categoryName(const QString& categoryId) const {
    // A category added after construction is unknown here until a new source is built.
    const auto found = _categories.constFind(categoryId);
    return found == _categories.constEnd() ? _fallbackCategoryName : found->name;
}

QString SharedLedgerStatsSource::categoryEmoji(const QString& categoryId) const {
    const auto found = _categories.constFind(categoryId);
    return found == _categories.constEnd() ? QStringLiteral("more_horiz") : found->emoji;
}

Expense SharedLedgerStatsSource::toExpense(const SharedExpense& shared) {
    Expense expense;
    expense.id = shared.id;
    expense.store = shared.store;
    expense.amount = shared.amount;
    // The shared category's id takes the place of a personal one, so it has to be resolved through
    // this source's own lookups.
    expense.categoryId = shared.sharedCategoryId;
    expense.date = shared.date;
    expense.originalText = shared.originalText;
    expense.imagePath = shared.imagePath;
    // A missing item list and an empty one look the same after the conversion.
    expense.items = shared.items.value_or(QList<PurchaseItem>());
    expense.memo = shared.memo;
    expense.isFixedExpense = shared.isFixedExpense;
    expense.fixedExpenseId = shared.fixedExpenseId;
    expense.isInstallment = shared.isInstallment;
    expense.installmentMonths = shared.installmentMonths;
    expense.installmentCurrent = shared.installmentCurrent;
    expense.installmentGroupId = shared.installmentGroupId;
    expense.isEarlyPayoff = shared.isEarlyPayoff;
    expense.isExcludedFromBudget = shared.isExcludedFromBudget;
    expense.createdAt = shared.createdAt;
    expense.updatedAt = shared.updatedAt;
    expense.paymentMethodId = shared.paymentMethodId;
    expense.cloudId = shared.cloudId;
    return expense;
}

Income SharedLedgerStatsSource::toIncome(const SharedIncome& shared) {
    Income income;
    // An empty cloud id counts as missing. Local id 12 then gives "shared-12", and a record with
    // neither id gives "shared-0". The search source tests for this prefix, so changing it here
    // means changing it there.
    income.id = shared.cloudId && !shared.cloudId->isEmpty() ? *shared.cloudId
                                                             : QStringLiteral("shared-") + QString::number(shared.id.value_or(0));
    income.amount = shared.amount;
    income.categoryId = shared.sharedIncomeCategoryId;
    income.date = shared.date;
    income.source = shared.source;
    income.memo = shared.memo;
    income.isFixedIncome = shared.isFixedIncome;
    income.fixedIncomeId = shared.fixedIncomeId;
    income.createdAt = shared.createdAt;
    income.updatedAt = shared.updatedAt;
    return income;
}

}  // namespace quillet
