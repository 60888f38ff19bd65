#include "features/stats/domain/monthly_review_service.h"

#include "base/error.h"
#include "core/time/calendar.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/budget/domain/budget_period_resolver.h"
#include "features/budget/domain/budget_repository.h"
#include "features/budget/domain/custom_budget_service.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/domain/expense_repository.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kFailed = QStringLiteral("월간 리뷰 조회에 실패했습니다: ");

// The category cache names the categories (start-up loads it); a failed
// load leaves their ids.
QCoro::Task<void> loadCategoryNames() {
    if (CategoryService::isLoaded()) co_return;
    try {
        QCoro::Task<CategoryService*> loading = CategoryService::getInstance();
        co_await std::move(loading);
    } catch (...) {
    }
}

QList<CategorySpending> topCategoriesOf(const CustomBudgetPeriodSpending& spending) {
    QList<CategorySpending> top;
    for (const CustomBudgetCategorySpend& spend : spending.categorySpends) {
        top.append({spend.categoryId, CategoryService::getNameSync(spend.categoryId), CategoryService::getEmojiSync(spend.categoryId),
                    spend.amount, spend.share});
    }
    return top;
}

}  // namespace

MonthlyReviewService::MonthlyReviewService(std::shared_ptr<BudgetRepository> budgets, std::shared_ptr<ExpenseRepository> expenses)
    : _budgets(std::move(budgets)), _expenses(std::move(expenses)) {
    if (_expenses) _breakdown = std::make_shared<CustomBudgetService>(_expenses);
}

MonthlyReviewService::~MonthlyReviewService() = default;

std::optional<QStringList> MonthlyReviewService::includedCategoryIdsAt(const QDateTime& instant) {
    const Result<QList<BudgetPeriodSettingsEntity>> rows = _budgets->getPeriodSettingsAsc();
    if (rows.isFailure()) return std::nullopt;
    const std::optional<BudgetPeriodSettingsEntity> settings = BudgetPeriodResolver::settingsAt(instant, rows.value());
    if (!settings || !settings->includedCategoryIds || settings->includedCategoryIds->isEmpty()) return std::nullopt;
    return settings->includedCategoryIds;
}

Result<MonthlyReviewEntity> MonthlyReviewService::reviewOf(const BudgetCycle& cycle) {
    try {
        const QDateTime now = Clock::current().now();
        MonthlyReviewEntity review;
        const QDate first = cycle.start.toLocalTime().date();
        review.year = first.year();
        review.month = first.month();
        if (!_budgets) return Success<MonthlyReviewEntity>{review};
        const Result<qint64> budget = _budgets->getBudgetForCycle(cycle, now);
        review.totalBudget = budget.isSuccess() ? budget.value() : 0;
        if (!_expenses) return Success<MonthlyReviewEntity>{review};

        // A past cycle counts the categories that applied when it began.
        const QDateTime end = std::min(cycle.end, calendar::endOfDay(now.toLocalTime().date()));
        const Result<qint64> spent = _expenses->sumBudgetSpending(cycle.start, end, includedCategoryIdsAt(cycle.start));
        if (spent.isFailure()) return Failure(spent.message());
        review.totalSpent = spent.value();
        const Result<CustomBudgetPeriodSpending> byCategory = _breakdown->getPeriodSpending({}, cycle.start, cycle.end);
        if (byCategory.isFailure()) return Failure(byCategory.message());
        review.topCategories = topCategoriesOf(byCategory.value());
        return Success<MonthlyReviewEntity>{review};
    } catch (...) {
        return Failure(kFailed + describeException(std::current_exception()), std::current_exception());
    }
}

QCoro::Task<Result<MonthlyReviewEntity>> MonthlyReviewService::getMonthlyReviewForCycle(BudgetCycle cycle) {
    co_await loadCategoryNames();
    co_return reviewOf(cycle);
}

QCoro::Task<Result<MonthlyReviewEntity>> MonthlyReviewService::getCurrentMonthReview() {
    co_await loadCategoryNames();
    const QDateTime now = Clock::current().now();
    if (!_budgets) co_return reviewOf(BudgetPeriodResolver::cycleContaining(now, 1, false));
    Result<BudgetCycle> cycle = _budgets->getCycleAt(now);
    if (cycle.isFailure()) cycle = _budgets->getCycleForMonth(now.date().year(), now.date().month());
    if (cycle.isFailure()) co_return Failure(cycle.message());
    co_return reviewOf(cycle.value());
}

const FutureProvider<std::shared_ptr<MonthlyReviewService>> monthlyReviewServiceFutureProvider{
    [](Ref& ref) -> QCoro::Task<std::shared_ptr<MonthlyReviewService>> {
        std::shared_ptr<BudgetRepository> budgets = ref.watch(budgetRepositoryProvider);
        std::shared_ptr<ExpenseRepository> expenses = expenseRepositoryIfAvailable(ref);
        return [](std::shared_ptr<BudgetRepository> budgets,
                  std::shared_ptr<ExpenseRepository> expenses) -> QCoro::Task<std::shared_ptr<MonthlyReviewService>> {
            co_return std::make_shared<MonthlyReviewService>(std::move(budgets), std::move(expenses));
        }(std::move(budgets), std::move(expenses));
    },
    QStringLiteral("monthlyReviewServiceFutureProvider")};

}  // namespace quillet
