/*
 * Converts one entry of a custom budget's settings history between its database row and its
 * entity. It borrows the time and category-id forms of CustomBudgetEntity, so a change to those
 * helpers changes these rows too.
 */
#include "features/budget/domain/custom_budget_history_entity.h"

#include "features/budget/domain/custom_budget_entity.h"
#include "models/row_values.h"

namespace quillet {

CustomBudgetHistoryEntity CustomBudgetHistoryEntity::fromMap(const Row& row) {
    CustomBudgetHistoryEntity entry;
    entry.id = RowValues::optionalInteger(row, QStringLiteral("id"));
    entry.customBudgetId = RowValues::optionalText(row, QStringLiteral("custom_budget_id")).value_or(QString());
    entry.amount = RowValues::optionalInteger(row, QStringLiteral("amount")).value_or(0);
    entry.categoryIds = CustomBudgetEntity::decodeCategoryIds(row.value(QStringLiteral("category_ids")));
    entry.rolloverEnabled = RowValues::flag(row, QStringLiteral("rollover_enabled"));
    const std::optional<QDateTime> from = customBudgetTimeOf(row, QStringLiteral("effective_from"));
    // An entry without this moment could not be placed in the history, so it is refused; a missing
    // amount just reads as 0.
    if (!from) throw RecordFormatError(QStringLiteral("custom_budget_history row without a readable effective_from"));
    entry.effectiveFrom = *from;
    entry.createdAt = customBudgetTimeOf(row, QStringLiteral("created_at"));
    return entry;
}

Row CustomBudgetHistoryEntity::toMap(const QDateTime& now) const {
    Row row;
    // An entry without an id leaves the column out instead of writing a null key.
    if (id) row.set(QStringLiteral("id"), *id);
    row.set(QStringLiteral("custom_budget_id"), customBudgetId);
    row.set(QStringLiteral("amount"), amount);
    row.set(QStringLiteral("category_ids"), CustomBudgetEntity::encodeCategoryIds(categoryIds));
    row.set(QStringLiteral("rollover_enabled"), RowValues::flagValue(rolloverEnabled));
    row.set(QStringLiteral("effective_from"), customBudgetTimeText(effectiveFrom));
    // An entry read from the table keeps its creation time when written again; only one without it
    // takes `now`.
    row.set(QStringLiteral("created_at"), customBudgetTimeText(createdAt.value_or(now)));
    return row;
}

}  // namespace quillet
