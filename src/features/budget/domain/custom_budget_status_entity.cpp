/*
 * Works out how much of a period's budget is used and renders the status as text.
 */
#include "features/budget/domain/custom_budget_status_entity.h"

#include <limits>

namespace quillet {

double CustomBudgetStatusEntity::usageRate() const {
    const qint64 effective = effectiveAmount();
    if (effective > 0) return double(usedAmount) / double(effective);
    // A negative carry-over can cancel the amount: 100 with a carry-over of -100 leaves 0, which
    // must not become the divisor.
    return usedAmount < 1 ? 0.0 : std::numeric_limits<double>::infinity();
}

QString CustomBudgetStatusEntity::toString() const {
    return QStringLiteral("CustomBudgetStatusEntity(budget: %1, periodStart: %2, periodEnd: %3, amount: %4, categoryIds: [%5], "
                          "carryOver: %6, usedAmount: %7)")
        .arg(budget.toString(), customBudgetTimeText(periodStart), customBudgetTimeText(periodEnd), QString::number(amount),
             categoryIds.join(QStringLiteral(", ")), QString::number(carryOver), QString::number(usedAmount));
}

}  // namespace quillet
