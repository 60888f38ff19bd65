#pragma once

#include "platform/state/provider.h"

#include <QColor>
#include <QList>
#include <QString>

namespace quillet {

struct CategorySpendingItem {
    QString name;  // the category's display name
    qint64 amount = 0;
    QColor color;
    bool operator==(const CategorySpendingItem&) const = default;
};

// Today's budget-counted spending by category name, largest first, and
// what was spent today in categories the budget leaves out.
struct TodaySpendingBreakdown {
    QList<CategorySpendingItem> items;
    qint64 outsideBudgetAmount = 0;
    bool operator==(const TodaySpendingBreakdown&) const = default;
};

// Read from the expense and budget repositories; it does not follow the
// data version: the scaffold invalidates it when it refreshes the home.
// Any failure gives the empty breakdown.
extern const FutureProvider<TodaySpendingBreakdown> todayCategorySpendingProvider;

}  // namespace quillet
