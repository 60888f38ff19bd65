#pragma once

#include <QString>

#include <optional>

namespace quillet {

// One category of a category analysis: what it spent in the range, its share
// of the total and, for the personal ledger over one calendar month, how much
// of its own budget that is.
struct CategoryAnalysisItem {
    QString categoryId;
    QString categoryName;
    QString emoji;  // an emoji (personal) or an icon name (shared)
    qint64 amount = 0;
    double percentage = 0.0;  // share of the total, 0 to 1
    std::optional<qint64> budgetAmount;  // none without budget information
    std::optional<double> budgetUsageRate;  // 1.0 = the budget fully used

    bool hasBudget() const { return budgetAmount && *budgetAmount > 0; }
    // "37%": the share with no decimals, halves away from zero.
    QString percentageText() const;
    // "85%", or "-" without a budget.
    QString budgetUsageRateText() const;
    bool isOverBudget() const { return hasBudget() && budgetUsageRate.value_or(0.0) >= 1.0; }
    // From 80 % up to just under the whole budget; never together with isOverBudget.
    bool isWarning() const { return hasBudget() && budgetUsageRate.value_or(0.0) >= 0.8 && !isOverBudget(); }

    // "CategoryAnalysisItem(categoryId: food, categoryName: ..., ...)"
    QString toString() const;
    bool operator==(const CategoryAnalysisItem&) const = default;
};

// "37%" of a share between 0 and 1, rounded half away from zero.
QString wholePercentText(double share);

}  // namespace quillet
