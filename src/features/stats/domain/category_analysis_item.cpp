/*
 * Turns a category's share and budget use into display text, both through one rounding function,
 * and writes out the raw values in toString.
 */
#include "features/stats/domain/category_analysis_item.h"

#include "core/rounding.h"

namespace quillet {

QString wholePercentText(double share) {
    // A share of 0.375 becomes 37.5 and then 38%; a share above 1 is not capped.
    return QString::number(roundHalfAwayFromZero(share * 100)) + QLatin1Char('%');
}

QString CategoryAnalysisItem::percentageText() const { return wholePercentText(percentage); }

QString CategoryAnalysisItem::budgetUsageRateText() const {
    // A budget of 0 also gives the dash, even when a rate is set.
    if (!hasBudget() || !budgetUsageRate) return QStringLiteral("-");
    return wholePercentText(*budgetUsageRate);
}

QString CategoryAnalysisItem::toString() const {
    const QString null = QStringLiteral("null");
    return QStringLiteral("CategoryAnalysisItem(categoryId: %1, categoryName: %2, emoji: %3, amount: %4, percentage: %5, "
                          "budgetAmount: %6, budgetUsageRate: %7)")
        .arg(categoryId, categoryName, emoji)
        .arg(amount)
        .arg(percentage)
        .arg(budgetAmount ? QString::number(*budgetAmount) : null, budgetUsageRate ? QString::number(*budgetUsageRate) : null);
}

}  // namespace quillet
