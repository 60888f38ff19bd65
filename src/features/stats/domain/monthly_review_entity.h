#pragma once

#include <QList>
#include <QString>

namespace quillet {

// What one category took of a cycle.
struct CategorySpending {
    QString categoryId;
    QString categoryName;
    QString emoji;
    qint64 amount = 0;
    double percentage = 0.0;  // share of the review's category total, 0 to 1
    bool operator==(const CategorySpending& other) const = default;
};

// A category that spent more than its own budget in a cycle.
struct OverBudgetCategory {
    QString categoryId;
    QString categoryName;
    QString emoji;
    qint64 spent = 0;
    qint64 budget = 0;
    bool operator==(const OverBudgetCategory& other) const = default;
};

// The review of one budget cycle as the budget report and the home show it.
struct MonthlyReviewEntity {
    int year = 0;
    int month = 0;
    qint64 totalBudget = 0;  // 0 when none
    qint64 totalSpent = 0;   // budget-counted spending up to the end of today
    int noSpendDays = 0;
    QList<CategorySpending> topCategories;  // every category with spending, most spent first
    QList<OverBudgetCategory> overBudgetCategories;

    bool operator==(const MonthlyReviewEntity& other) const = default;
};

}  // namespace quillet
