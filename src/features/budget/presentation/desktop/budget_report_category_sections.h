#pragma once

#include "features/budget/domain/category_budget_entity.h"
#include "features/budget/domain/custom_budget_period_spending.h"
#include "models/category.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

namespace quillet {

class CurrencyFormatter;

// "Spending by category": one row per category spend of a period's
// breakdown, largest first. While the breakdown loads it shows a spinner; a
// failed one reads as no spending.
struct CategorySpendingInputs {
    const CustomBudgetPeriodSpending* spending = nullptr;  // null while loading or after a failure
    bool failed = false;
    bool allCategories = true;  // picks the empty text
    const QHash<QString, Category>* categories = nullptr;
    const CurrencyFormatter* formatter = nullptr;
    // A row was clicked: the category id and the name shown.
    std::function<void(const QString& categoryId, const QString& shownName)> onRowTapped;
};
QWidget* buildCategorySpendingSection(const CategorySpendingInputs& inputs, QWidget* parent);

// "Monthly Category Budget": the categories with a budget above 0, in the
// order given; null when there is none.
QWidget* buildCategoryBudgetSection(const QList<CategoryBudgetEntity>& budgets, const CurrencyFormatter& formatter,
                                    std::function<void(const CategoryBudgetEntity&)> onRowTapped, QWidget* parent);

// The colour of a category budget row by its usage rate.
QColor categoryBudgetRowColour(double usageRate);
// How full the bar of a category budget row is: what is left, full once used up.
double categoryBudgetBarValue(double usageRate);

}  // namespace quillet
