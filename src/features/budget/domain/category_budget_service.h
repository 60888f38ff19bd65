#pragma once

#include "base/result.h"
#include "features/budget/domain/budget_cycle.h"
#include "features/budget/domain/category_budget_entity.h"
#include "features/budget/domain/category_budget_history_source.h"
#include "models/category.h"
#include "platform/state/provider.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BudgetRepository;
class CategoryService;
class ExpenseRepository;

// For every expense category, the budget in force over a month or a cycle,
// what was spent and what is left. The current period uses the amounts on
// the categories; any other is judged by the history in force at its end.
class CategoryBudgetService {
public:
    CategoryBudgetService(std::shared_ptr<BudgetRepository> budgets, std::shared_ptr<ExpenseRepository> expenses,
                          CategoryService& categories);

    // What a caller has already summed per category over the calendar days
    // `firstDay` to `lastDay`: the rows that count towards budgets, each
    // rounded. It saves a second read of those rows when the days are the
    // period's own; any other days are read again.
    struct KnownSpending {
        QDate firstDay;
        QDate lastDay;
        QHash<QString, qint64> byCategory;
    };

    // The cycle that begins in that month (the calendar month when the cycle
    // cannot be read).
    QCoro::Task<Result<QList<CategoryBudgetEntity>>> getAllCategoryBudgets(int year, int month,
                                                                          std::optional<KnownSpending> known = std::nullopt);
    // `categories`: the category list as categories() gave it, read once by
    // a caller that asks for several cycles; none reads it again.
    QCoro::Task<Result<QList<CategoryBudgetEntity>>> getAllCategoryBudgetsForCycle(
        BudgetCycle cycle, std::optional<KnownSpending> known = std::nullopt, std::optional<QList<Category>> categories = std::nullopt);
    // The category list every computation starts from (it may throw).
    QCoro::Task<QList<Category>> categories();

private:
    struct Period {
        int year;
        int month;
        QDateTime start;
        QDateTime end;
        std::optional<bool> useCurrentCategoryBudgets;  // none: whether (year, month) is now's month
        std::optional<QDateTime> historicalBudgetDate;  // none: the month's last day
    };
    QCoro::Task<Result<QList<CategoryBudgetEntity>>> compute(Period period, std::optional<KnownSpending> known,
                                                              std::optional<QList<Category>> categories = std::nullopt);
    Result<QHash<QString, qint64>> spendingOf(const Period& period, const std::optional<KnownSpending>& known);
    std::pair<QDateTime, QDateTime> resolveRange(int year, int month);

    std::shared_ptr<BudgetRepository> _budgets;
    std::shared_ptr<ExpenseRepository> _expenses;
    CategoryService& _categories;
    std::shared_ptr<CategoryBudgetHistorySource> _history;
};

extern const FutureProvider<std::shared_ptr<CategoryBudgetService>> categoryBudgetServiceFutureProvider;

}  // namespace quillet
