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

    QString toString() const;
    bool operator==(const CategorySpending& other) const = default;
};

// A category that spent more than its own budget in a cycle.
struct OverBudgetCategory {
    QString categoryId;
    QString categoryName;
    QString emoji;
    qint64 spent = 0;
    qint64 budget = 0;

    QString toString() const;
    bool operator==(const OverBudgetCategory& other) const = default;
};

// The review of one budget cycle as the budget report and the home show it.
struct MonthlyReviewEntity {
    int year = 0;   // of the cycle's start
    int month = 0;  // of the cycle's start
    qint64 totalBudget = 0;  // 0 when none
    qint64 totalSpent = 0;   // budget-counted spending up to the end of today, in the budget's categories
    int noSpendDays = 0;     // days up to today (all days of an ended cycle) without budget-counted spending
    QList<CategorySpending> topCategories;  // every category with spending, most spent first
    QList<OverBudgetCategory> overBudgetCategories;  // at most 3, largest overspend first

    // Spent over budget; 0 without a budget.
    double usageRate() const { return totalBudget < 1 ? 0.0 : double(totalSpent) / double(totalBudget); }
    // "85%", halves away from zero.
    QString usageRateText() const;
    // At most one of the two is above 0; neither is ever negative.
    qint64 savedAmount() const { return totalSpent <= totalBudget ? totalBudget - totalSpent : 0; }
    qint64 overSpentAmount() const { return totalSpent > totalBudget ? totalSpent - totalBudget : 0; }

    // "MonthlyReviewEntity(year: 2025, month: 4, ...)"
    QString toString() const;
    bool operator==(const MonthlyReviewEntity& other) const = default;
};

}  // namespace quillet
