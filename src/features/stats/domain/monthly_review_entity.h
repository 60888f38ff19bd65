#pragma once

#include <QStringList>

namespace quillet {

// The review of one budget cycle as the budget report shows it.
struct MonthlyReviewEntity {
    int year = 0;
    int month = 0;
    qint64 totalBudget = 0;
    qint64 totalSpent = 0;
    int noSpendDays = 0;
    QStringList topCategories;  // category ids, most spent first
    QStringList overBudgetCategories;  // category ids

    bool operator==(const MonthlyReviewEntity& other) const = default;
};

}  // namespace quillet
