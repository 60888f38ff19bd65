/*
 * Turns a category budget change into a table row, with a cleared budget as NULL and without an
 * id, which the insert assigns.
 */
#include "features/budget/data/category_budget_history_entity.h"

#include "core/time/instant.h"

namespace quillet {

Row CategoryBudgetHistoryEntity::toMap() const {
    return Row{
        {QStringLiteral("category_id"), categoryId},
        {QStringLiteral("budget_amount"), budgetAmount ? QVariant(*budgetAmount) : QVariant()},
        {QStringLiteral("created_at"), Instant::fromDateTime(createdAt).toIso8601()},
    };
}

}  // namespace quillet
