/*
 * Builds the log text of a period from its two ends and its day count, both counted inclusively.
 */
#include "features/budget/domain/custom_budget_period.h"

#include "features/budget/domain/custom_budget_entity.h"

namespace quillet {

QString CustomBudgetPeriod::toString() const {
    return QStringLiteral("CustomBudgetPeriod(%1 ~ %2, %3 days)")
        .arg(customBudgetTimeText(start), customBudgetTimeText(end), QString::number(totalDays()));
}

}  // namespace quillet
