#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace quillet {

struct CustomBudgetCategorySpend {
    QString categoryId;
    qint64 amount = 0;
    double share = 0.0;  // of the period's total; 0 when the total is below 1

    bool operator==(const CustomBudgetCategorySpend& other) const = default;
};

struct CustomBudgetDailySpend {
    QDateTime date;  // local midnight of a day with spending
    qint64 amount = 0;

    bool operator==(const CustomBudgetDailySpend& other) const = default;
};

// A span's counted spending by category (largest first) and by day (oldest
// first); days without spending have no entry.
struct CustomBudgetPeriodSpending {
    QList<CustomBudgetCategorySpend> categorySpends;
    QList<CustomBudgetDailySpend> dailySpends;

    bool operator==(const CustomBudgetPeriodSpending& other) const = default;
};

}  // namespace quillet
