#pragma once

#include "features/budget/domain/budget_report_source.h"

#include <functional>
#include <memory>

namespace quillet {

class BudgetRepository;
class CategoryBudgetService;
class CustomBudgetService;
class MonthlyReviewService;

// The personal ledger's budget report: each question goes to the personal
// service that computes it, and its answer comes back unchanged. Keeps no
// data, so every call reads what is current.
class PersonalBudgetReportSource : public BudgetReportSource {
public:
    // The categories as they are now; may throw.
    using CategoriesLoader = std::function<QList<Category>()>;

    PersonalBudgetReportSource(std::shared_ptr<BudgetRepository> budgets, std::shared_ptr<MonthlyReviewService> reviews,
                               std::shared_ptr<CategoryBudgetService> categoryBudgets,
                               std::shared_ptr<CustomBudgetService> customBudgets, CategoriesLoader categories);

    QCoro::Task<Result<QList<BudgetCycle>>> listCycles(QDateTime now) override;
    QCoro::Task<Result<MonthlyReviewEntity>> getReview(BudgetCycle cycle) override;
    QCoro::Task<Result<std::optional<QSet<QString>>>> getIncludedCategoryIds(BudgetCycle cycle) override;
    QCoro::Task<Result<QList<Category>>> getCategories() override;
    QCoro::Task<Result<QList<CategoryBudgetEntity>>> getCategoryBudgets(BudgetCycle cycle) override;
    QCoro::Task<Result<QList<CustomBudgetEntity>>> getCustomBudgets() override;
    QCoro::Task<Result<std::optional<CustomBudgetStatusEntity>>> getCustomStatus(QString budgetId,
                                                                                 std::optional<QDateTime> now) override;
    QCoro::Task<Result<CustomBudgetPeriodSpending>> getPeriodSpending(QStringList categoryIds, QDateTime start,
                                                                      QDateTime end) override;
    QCoro::Task<Result<QList<CustomBudgetRolloverEntry>>> getCustomRolloverHistory(QString budgetId) override;

private:
    std::shared_ptr<BudgetRepository> _budgets;
    std::shared_ptr<MonthlyReviewService> _reviews;
    std::shared_ptr<CategoryBudgetService> _categoryBudgets;
    std::shared_ptr<CustomBudgetService> _customBudgets;
    CategoriesLoader _categories;
};

}  // namespace quillet
