/*
 * Answers the budget report's questions by passing them on to the repository and three services.
 * Most methods are plain relays: the review and category budget calls are awaited, while the
 * repository and custom budget calls return their results directly. Two methods do work of their
 * own: getIncludedCategoryIds() looks up the settings in force at a cycle's start, and
 * getCategories() turns exceptions into failures.
 */
#include "features/budget/data/personal_budget_report_source.h"

#include "features/budget/domain/budget_period_resolver.h"
#include "features/budget/domain/budget_repository.h"
#include "features/budget/domain/category_budget_service.h"
#include "features/budget/domain/custom_budget_service.h"
#include "features/stats/domain/monthly_review_service.h"

#include <qcoro/qcorotask.h>

namespace quillet {

PersonalBudgetReportSource::PersonalBudgetReportSource(std::shared_ptr<BudgetRepository> budgets,
                                                       std::shared_ptr<MonthlyReviewService> reviews,
                                                       std::shared_ptr<CategoryBudgetService> categoryBudgets,
                                                       std::shared_ptr<CustomBudgetService> customBudgets,
                                                       CategoriesLoader categories)
    : _budgets(std::move(budgets)),
      _reviews(std::move(reviews)),
      _categoryBudgets(std::move(categoryBudgets)),
      _customBudgets(std::move(customBudgets)),
      _categories(std::move(categories)) {}

QCoro::Task<Result<QList<BudgetCycle>>> PersonalBudgetReportSource::listCycles(QDateTime now) {
    co_return _budgets->listAllCyclesForPicker(now);
}

QCoro::Task<Result<MonthlyReviewEntity>> PersonalBudgetReportSource::getReview(BudgetCycle cycle) {
    // The coroutine holds only a pointer to this source, not a share in it, so the source must
    // stay alive until the task is done.
    Result<MonthlyReviewEntity> review = co_await _reviews->getMonthlyReviewForCycle(cycle);
    co_return review;
}

QCoro::Task<Result<std::optional<QSet<QString>>>> PersonalBudgetReportSource::getIncludedCategoryIds(BudgetCycle cycle) {
    const Result<QList<BudgetPeriodSettingsEntity>> rows = _budgets->getPeriodSettingsAsc();
    // The exception travels with the message, so the caller keeps the original cause. A failed
    // read must not come out as nullopt, which means that no filter applies.
    if (rows.isFailure()) co_return Failure(rows.message(), rows.exception());
    // A past cycle is counted with the filter that applied when it began.
    const std::optional<BudgetPeriodSettingsEntity> settings = BudgetPeriodResolver::settingsAt(cycle.start, rows.value());
    // No settings row at that time and a row without a filter give the same answer, nullopt.
    if (!settings || !settings->includedCategoryIds) co_return Success<std::optional<QSet<QString>>>{std::nullopt};
    const QStringList& ids = *settings->includedCategoryIds;
    // Repeated ids merge: "a", "b", "a" becomes a set of two. A list that is present but empty
    // gives an empty set, not nullopt.
    co_return Success<std::optional<QSet<QString>>>{QSet<QString>(ids.begin(), ids.end())};
}

QCoro::Task<Result<QList<Category>>> PersonalBudgetReportSource::getCategories() {
    // The loader runs inside the try, so whatever it throws, even a type not derived from
    // std::exception, reaches the caller as a Failure instead of escaping through the task.
    try {
        co_return Success<QList<Category>>{_categories()};
    } catch (...) {
        co_return Failure(QStringLiteral("Failed to load categories: ") + describeException(std::current_exception()));
    }
}

QCoro::Task<Result<QList<CategoryBudgetEntity>>> PersonalBudgetReportSource::getCategoryBudgets(BudgetCycle cycle) {
    Result<QList<CategoryBudgetEntity>> budgets = co_await _categoryBudgets->getAllCategoryBudgetsForCycle(cycle);
    co_return budgets;
}

QCoro::Task<Result<QList<CustomBudgetEntity>>> PersonalBudgetReportSource::getCustomBudgets() {
    co_return _customBudgets->getAllBudgets();
}

QCoro::Task<Result<std::optional<CustomBudgetStatusEntity>>> PersonalBudgetReportSource::getCustomStatus(
    QString budgetId, std::optional<QDateTime> now) {
    // An absent time is passed on as it is, which leaves the choice of moment to the service.
    co_return _customBudgets->getStatus(budgetId, now);
}

QCoro::Task<Result<CustomBudgetPeriodSpending>> PersonalBudgetReportSource::getPeriodSpending(QStringList categoryIds,
                                                                                              QDateTime start, QDateTime end) {
    co_return _customBudgets->getPeriodSpending(categoryIds, start, end);
}

QCoro::Task<Result<QList<CustomBudgetRolloverEntry>>> PersonalBudgetReportSource::getCustomRolloverHistory(QString budgetId) {
    co_return _customBudgets->getRolloverHistory(budgetId);
}

}  // namespace quillet
