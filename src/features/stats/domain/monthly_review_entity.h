#pragma once

#include <QList>
#include <QStringList>

namespace quillet {

// What one category took of a cycle.
struct CategorySpending {
    QString categoryName;
    qint64 amount = 0;
    bool operator==(const CategorySpending& other) const = default;
};

// The review of one budget cycle as the budget report shows it.
struct MonthlyReviewEntity {
    int year = 0;
    int month = 0;
    qint64 totalBudget = 0;
    qint64 totalSpent = 0;
    int noSpendDays = 0;
    QList<CategorySpending> topCategories;  // every category with spending, most spent first
    QStringList overBudgetCategories;  // category ids

    bool operator==(const MonthlyReviewEntity& other) const = default;
};

}  // namespace quillet
