#pragma once

#include "models/expense.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillet {

// The two rules every budget sum shares: which expenses count, and how
// their amounts become whole units (each amount rounded half away from zero
// before adding, so 1.4 + 1.4 is 2). Callers load the expenses themselves.
class CycleSpendingService {
public:
    // Not excluded from the budget.
    static bool isBudgetIncluded(const Expense& expense);
    // Counts toward the main budget, which may be limited to some
    // categories: absent or empty means every category.
    static bool isBudgetIncludedInMain(const Expense& expense, const std::optional<QStringList>& includedCategoryIds);

    static qint64 budgetIncludedSum(const QList<Expense>& expenses);
    // An empty set counts every category.
    static qint64 budgetIncludedSumForCategories(const QList<Expense>& expenses, const QSet<QString>& categoryIds);
    static qint64 budgetIncludedSumForMain(const QList<Expense>& expenses, const std::optional<QStringList>& includedCategoryIds);

    // The common step: the rounded amounts of the expenses that satisfy it.
    static qint64 sumWhere(const QList<Expense>& expenses, const std::function<bool(const Expense&)>& counts);
};

}  // namespace quillet
