/*
 * Renders the review types as one line of text, with the review's text nesting those of its
 * categories, and gives the usage rate as a whole percentage. It only formats; the figures come
 * from the entity's own fields.
 */
#include "features/stats/domain/monthly_review_entity.h"

#include "features/stats/domain/category_analysis_item.h"

#include <QStringList>

namespace quillet {

namespace {

// Works for a type with a const toString(). An empty list gives "[]", two values "[a, b]".
template <typename T>
QString reviewListText(const QList<T>& values) {
    QStringList texts;
    for (const T& value : values) texts << value.toString();
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

QString CategorySpending::toString() const {
    return QStringLiteral("CategorySpending(categoryId: %1, categoryName: %2, emoji: %3, amount: %4, percentage: %5)")
        .arg(categoryId, categoryName, emoji)
        .arg(amount)
        .arg(percentage);
}

QString OverBudgetCategory::toString() const {
    return QStringLiteral("OverBudgetCategory(categoryId: %1, categoryName: %2, emoji: %3, spent: %4, budget: %5)")
        .arg(categoryId, categoryName, emoji)
        .arg(spent)
        .arg(budget);
}

QString MonthlyReviewEntity::usageRateText() const { return wholePercentText(usageRate()); }

QString MonthlyReviewEntity::toString() const {
    // The list texts go in last and in one call, so a percent sign within a category name is not
    // taken for a placeholder here.
    return QStringLiteral("MonthlyReviewEntity(year: %1, month: %2, totalBudget: %3, totalSpent: %4, noSpendDays: %5, "
                          "topCategories: %6, overBudgetCategories: %7)")
        .arg(year)
        .arg(month)
        .arg(totalBudget)
        .arg(totalSpent)
        .arg(noSpendDays)
        .arg(reviewListText(topCategories), reviewListText(overBudgetCategories));
}

}  // namespace quillet
