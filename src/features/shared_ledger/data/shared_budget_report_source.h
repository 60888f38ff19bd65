#pragma once

#include "base/shared_task.h"
#include "features/budget/domain/budget_report_source.h"
#include "features/budget/domain/custom_budget_history_entity.h"
#include "features/shared_ledger/domain/shared_budget.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "features/shared_ledger/domain/shared_expense.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace quillet {

class SharedBudgetRepository;
class SharedCategoryRepository;
class SharedCustomBudgetRepository;
class SharedExpenseRepository;

// One group's budget report, computed from the group's repositories: its
// cycles, the review and category budgets of a cycle, its categories and its
// custom budgets. Every read that reaches the backend (an expense range, the
// categories, the current budget, a past cycle's budget, a day's category
// budgets) is made once per source and shared by the callers that arrive
// while it runs; a failed one is forgotten, so the next call tries again.
// A source is built anew after every data change, so its caches start empty.
class SharedBudgetReportSource final : public BudgetReportSource {
public:
    SharedBudgetReportSource(std::shared_ptr<SharedBudgetRepository> budgets, std::shared_ptr<SharedExpenseRepository> expenses,
                             std::shared_ptr<SharedCategoryRepository> categories,
                             std::shared_ptr<SharedCustomBudgetRepository> customBudgets, QString groupId);

    QCoro::Task<Result<QList<BudgetCycle>>> listCycles(QDateTime now) override;
    QCoro::Task<Result<MonthlyReviewEntity>> getReview(BudgetCycle cycle) override;
    QCoro::Task<Result<std::optional<QSet<QString>>>> getIncludedCategoryIds(BudgetCycle cycle) override;
    QCoro::Task<Result<QList<Category>>> getCategories() override;
    QCoro::Task<Result<QList<CategoryBudgetEntity>>> getCategoryBudgets(BudgetCycle cycle) override;

    // Not cached: the budget list is read afresh on every call.
    QCoro::Task<Result<QList<CustomBudgetEntity>>> getCustomBudgets() override;
    QCoro::Task<Result<std::optional<CustomBudgetStatusEntity>>> getCustomStatus(QString budgetId,
                                                                                 std::optional<QDateTime> now) override;
    QCoro::Task<Result<CustomBudgetPeriodSpending>> getPeriodSpending(QStringList categoryIds, QDateTime start,
                                                                      QDateTime end) override;
    // One entry per completed period, oldest first.
    QCoro::Task<Result<QList<CustomBudgetRolloverEntry>>> getCustomRolloverHistory(QString budgetId) override;

    // The settings that govern the cycle: the current budget for the cycle
    // holding now, else the budget in force at the end of the cycle's last
    // day (none before the group's first history row). The calendar reads it.
    QCoro::Task<Result<std::optional<SharedBudget>>> budgetForCycle(BudgetCycle cycle);

private:
    // What a custom budget's status and rollover history are computed from.
    struct CustomBudgetInputs {
        CustomBudgetEntity budget;
        QList<SharedExpense> expenses;
        QList<CustomBudgetHistoryEntity> histories;
    };

    QCoro::Task<Result<QList<SharedExpense>>> expensesIn(QDateTime start, QDateTime end);
    QCoro::Task<Result<SharedBudget>> currentBudget();
    QCoro::Task<Result<QList<SharedCategory>>> categories();
    QCoro::Task<Result<QHash<QString, std::optional<qint64>>>> categoryBudgetsAt(QDate date);
    // None for a budget the group does not list.
    QCoro::Task<Result<std::optional<CustomBudgetInputs>>> customBudgetInputs(QString budgetId, QDateTime now);

    std::shared_ptr<SharedBudgetRepository> _budgets;
    std::shared_ptr<SharedExpenseRepository> _expenses;
    std::shared_ptr<SharedCategoryRepository> _categories;
    std::shared_ptr<SharedCustomBudgetRepository> _customBudgets;
    QString _groupId;

    QHash<QString, SharedTask<Result<QList<SharedExpense>>>> _expenseLoads;  // by range key
    std::optional<SharedTask<Result<QList<SharedCategory>>>> _categoriesLoad;
    std::optional<SharedTask<Result<SharedBudget>>> _currentBudgetLoad;
    QHash<QString, SharedTask<Result<std::optional<SharedBudget>>>> _budgetAtDateLoads;  // by the date's midnight, ISO text
    QHash<QString, SharedTask<Result<QHash<QString, std::optional<qint64>>>>> _categoryBudgetsAtLoads;  // by ISO date
};

}  // namespace quillet
