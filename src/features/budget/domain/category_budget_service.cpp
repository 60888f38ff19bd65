/*
 * Computes one budget row per category for a month or a cycle by joining the category list, the
 * spending summed by category id and, for a period that is not current, the amounts from the
 * history. Both public queries reduce their request to a Period and hand it to compute(), which
 * reads in that order and builds the rows. No results are kept between calls. compute() turns
 * exceptions into a Failure, while categories() lets them through.
 */
#include "features/budget/domain/category_budget_service.h"

#include "core/time/calendar.h"
#include "data/expense_database.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/budget/domain/budget_repository.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/domain/expense_repository.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"

#include <QHash>

#include <qcoro/qcorotask.h>

namespace quillet {

const FutureProvider<std::shared_ptr<CategoryBudgetService>> categoryBudgetServiceFutureProvider{
    [](Ref& ref) -> QCoro::Task<std::shared_ptr<CategoryBudgetService>> {
        auto service = std::make_shared<CategoryBudgetService>(ref.watch(budgetRepositoryProvider), ref.watch(expenseRepositoryProvider),
                                                               CategoryService::instance());
        co_return service;
    },
    QStringLiteral("categoryBudgetServiceFutureProvider")};

// The category service is held by reference and must outlive this object; the repositories are
// shared. The history source gets the database's push target as it stands at construction.
CategoryBudgetService::CategoryBudgetService(std::shared_ptr<BudgetRepository> budgets, std::shared_ptr<ExpenseRepository> expenses,
                                             CategoryService& categories)
    : _budgets(std::move(budgets)),
      _expenses(std::move(expenses)),
      _categories(categories),
      _history(localCategoryBudgetHistorySource(ExpenseDatabase::instance().rowPushTarget())) {}

std::pair<QDateTime, QDateTime> CategoryBudgetService::resolveRange(int year, int month) {
    const Result<BudgetCycle> cycle = _budgets->getCycleForMonth(year, month);
    if (cycle.isSuccess()) return {cycle.value().start, cycle.value().end};
    // When the cycle cannot be read, the calendar month takes its place, up to 23:59:59 on its
    // last day: February 2023 runs from the 1st to the 28th.
    const QDate first(year, month, 1);
    return {calendar::startOfDay(first), QDateTime(calendar::lastDayOfMonth(first), QTime(23, 59, 59))};
}

QCoro::Task<Result<QList<CategoryBudgetEntity>>> CategoryBudgetService::getAllCategoryBudgets(int year, int month,
                                                                                        std::optional<KnownSpending> known) {
    const auto [start, end] = resolveRange(year, month);
    // The two absent options leave the choice to compute(): today's month takes the amounts on the
    // categories, another month the history at its last day.
    Result<QList<CategoryBudgetEntity>> result =
        co_await compute(Period{year, month, start, end, std::nullopt, std::nullopt}, std::move(known));
    co_return result;
}

QCoro::Task<Result<QList<CategoryBudgetEntity>>> CategoryBudgetService::getAllCategoryBudgetsForCycle(
    BudgetCycle cycle, std::optional<KnownSpending> known, std::optional<QList<Category>> categories) {
    const QDate first = cycle.start.toLocalTime().date();
    // Decided by the cycle's bounds because its year and month are those of its first day. For a
    // cycle from 25 January to 24 February, asked about on 10 February, comparing months would
    // pick the history although the cycle is running.
    const bool current = cycle.contains(Clock::current().now());
    Result<QList<CategoryBudgetEntity>> result = co_await compute(
        Period{first.year(), first.month(), cycle.start, cycle.end, current, cycle.end}, std::move(known), std::move(categories));
    co_return result;
}

QCoro::Task<QList<Category>> CategoryBudgetService::categories() {
    QList<Category> read = co_await _categories.getCategories();
    co_return read;
}

Result<QHash<QString, qint64>> CategoryBudgetService::spendingOf(const Period& period, const std::optional<KnownSpending>& known) {
    // The store reads whole calendar days, so equal days are equal rows.
    if (known && known->firstDay == period.start.toLocalTime().date() && known->lastDay == period.end.toLocalTime().date())
        return Success<QHash<QString, qint64>>{known->byCategory};
    const Result<QList<BudgetSpendingEntry>> entries = _expenses->getBudgetSpending(period.start, period.end);
    if (entries.isFailure()) return Failure(entries.message());
    QHash<QString, qint64> spent;
    // An unseen id starts at 0, so entries of one category add up: 300 and 200 give 500.
    for (const BudgetSpendingEntry& entry : entries.value()) spent[entry.categoryId] += entry.amount;
    return Success<QHash<QString, qint64>>{spent};
}

QCoro::Task<Result<QList<CategoryBudgetEntity>>> CategoryBudgetService::compute(Period period, std::optional<KnownSpending> known,
                                                                                std::optional<QList<Category>> given) {
    try {
        QList<Category> categories;
        // A list passed in is used even when empty. Passing the read to value_or() instead would
        // run it every time, as its argument is evaluated first.
        if (given)
            categories = std::move(*given);
        else
            categories = co_await _categories.getCategories();
        const Result<QHash<QString, qint64>> spending = spendingOf(period, known);
        // Returned with its own message, without the prefix that the catch below adds.
        if (spending.isFailure()) co_return spending.failure();
        const QHash<QString, qint64>& spent = spending.value();

        const QDate today = Clock::current().now().date();
        const bool useCurrent =
            period.useCurrentCategoryBudgets.value_or(period.year == today.year() && period.month == today.month());
        QMap<QString, std::optional<qint64>> history;
        if (!useCurrent) {
            if (period.historicalBudgetDate) {
                const QDate day = period.historicalBudgetDate->toLocalTime().date();
                history = co_await _history->getBudgetsAtDate(day);
            } else {
                history = co_await _history->getBudgetsForMonth(period.year, period.month);
            }
        }

        QList<CategoryBudgetEntity> entities;
        entities.reserve(categories.size());
        for (const Category& category : categories) {
            // A category missing from the history gets no budget, the same as one whose amount was
            // cleared; today's amount is not used for a past period.
            const std::optional<qint64> budget = useCurrent ? category.budgetAmount : history.value(category.id, std::nullopt);
            // Rows follow the category list: one without spending shows 0, and spending under an
            // id not in the list yields no row.
            entities.append(CategoryBudgetEntity::of(category.id, category.name, category.emoji, budget, spent.value(category.id, 0)));
        }
        co_return Success<QList<CategoryBudgetEntity>>{entities};
    } catch (...) {
        co_return Failure(QStringLiteral("Failed to fetch category budget status: ") + describeException(std::current_exception()),
                          std::current_exception());
    }
}

}  // namespace quillet
