#pragma once

#include "base/result.h"
#include "features/budget/domain/budget_cycle.h"
#include "features/budget/domain/category_budget_service.h"
#include "features/stats/domain/monthly_review_entity.h"
#include "platform/state/provider.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BudgetRepository;
class CategorySums;
class ExpenseRepository;
struct BudgetPeriodSettingsEntity;
struct DaySpendingEntry;
struct MonthlyExpenseRows;

// The review of a budget cycle of the personal ledger: its budget against
// its budget-counted spending, the days without spending, the spending of
// every category and the categories over their own budget. Each expense is
// rounded half away from zero before it is added; now comes from the clock.
class MonthlyReviewService {
public:
    // Without a budget repository the budget is 0 and cycles start on the
    // 1st; without category budgets no category is over budget.
    explicit MonthlyReviewService(std::shared_ptr<ExpenseRepository> expenses = {},
                                  std::shared_ptr<BudgetRepository> budgets = {},
                                  std::shared_ptr<CategoryBudgetService> categoryBudgets = {});
    virtual ~MonthlyReviewService();

    virtual QCoro::Task<Result<MonthlyReviewEntity>> getMonthlyReviewForCycle(BudgetCycle cycle);
    // The cycle that begins in that month.
    virtual QCoro::Task<Result<MonthlyReviewEntity>> getMonthlyReview(int year, int month);
    // The cycle holding now (the cycle of now's month when that lookup fails).
    virtual QCoro::Task<Result<MonthlyReviewEntity>> getCurrentMonthReview();

    using ReviewPair = std::pair<Result<MonthlyReviewEntity>, Result<MonthlyReviewEntity>>;
    // A review this service made before of one of the two months, from the
    // same rows and data: the month beside's reviews under the same seed.
    struct HeldMonthReview {
        BudgetCycle cycle;
        Result<MonthlyReviewEntity> review;
    };
    // The reviews of a calendar month and of the month before from their
    // rows read once: each equal to getMonthlyReviewForCycle of its month,
    // the budget settings read once for both. A month that `held` reviews
    // is taken from it instead of being reviewed again.
    virtual QCoro::Task<ReviewPair> getMonthlyReviewsOf(MonthlyExpenseRows rows, std::optional<HeldMonthReview> held = std::nullopt);

private:
    // `rows`: the cycle's rows as the store's getDaySpending gives them, read
    // already; `settings`: the budget period settings, read already;
    // `categories`: the category budgets' category list, kept there by the
    // first review that reads it for the next.
    QCoro::Task<Result<MonthlyReviewEntity>> reviewOf(BudgetCycle cycle, const QList<DaySpendingEntry>* rows = nullptr,
                                                      const Result<QList<BudgetPeriodSettingsEntity>>* settings = nullptr,
                                                      std::optional<QList<Category>>* categories = nullptr);
    QCoro::Task<QList<OverBudgetCategory>> overBudgetCategoriesOf(BudgetCycle cycle, const CategorySums& sums,
                                                                  CategoryBudgetService::KnownSpending cycleSpending,
                                                                  std::optional<QList<Category>>* categories);
    std::optional<QStringList> includedCategoryIdsAt(const QDateTime& instant,
                                                     const Result<QList<BudgetPeriodSettingsEntity>>& settings);

    std::shared_ptr<ExpenseRepository> _expenses;
    std::shared_ptr<BudgetRepository> _budgets;
    std::shared_ptr<CategoryBudgetService> _categoryBudgets;
};

// Kept for the application's life; rebuilt when a store or the category list changes.
extern const FutureProvider<std::shared_ptr<MonthlyReviewService>> monthlyReviewServiceFutureProvider;

}  // namespace quillet
