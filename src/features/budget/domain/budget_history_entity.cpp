/*
 * Converts one budget change between its stored row and a local-time entity, and prints it.
 * Reading is strict about the amount and the creation time but lenient about the cycle settings,
 * which fall back to defaults.
 */
#include "features/budget/domain/budget_history_entity.h"

#include "features/budget/domain/budget_entity.h"
#include "core/time/instant.h"
#include "models/row_values.h"

namespace quillet {

BudgetHistoryEntity BudgetHistoryEntity::fromMap(const Row& row) {
    BudgetHistoryEntity entity;
    entity.id = RowValues::optionalInteger(row, QStringLiteral("id"));
    entity.budget = RowValues::requiredInteger(row, QStringLiteral("budget"));
    // A missing start day reads as 1 and others are clamped into 1..31, as in the live budget, so
    // both cut cycles alike.
    entity.startDay = clampStartDay(RowValues::optionalInteger(row, QStringLiteral("start_day")).value_or(1));
    entity.useLastDayOfMonth = RowValues::flag(row, QStringLiteral("use_last_day_of_month"));
    const std::optional<Instant> createdAt = RowValues::optionalTime(row, QStringLiteral("created_at"));
    // The creation time decides from when a row's settings apply, so a row without one has no
    // place in the history and is refused rather than given a made-up time.
    if (!createdAt) throw RecordFormatError(QStringLiteral("budget_history row without a readable created_at"));
    entity.createdAt = createdAt->toLocal().toDateTime();
    return entity;
}

Row BudgetHistoryEntity::toMap() const {
    Row row;
    if (id) row.set(QStringLiteral("id"), *id);
    row.set(QStringLiteral("budget"), budget);
    row.set(QStringLiteral("start_day"), startDay);
    row.set(QStringLiteral("use_last_day_of_month"), RowValues::flagValue(useLastDayOfMonth));
    row.set(QStringLiteral("created_at"), Instant::fromDateTime(createdAt).toIso8601());
    return row;
}

QString BudgetHistoryEntity::toString() const {
    return QStringLiteral("BudgetHistoryEntity(id: %1, budget: %2, startDay: %3, useLastDayOfMonth: %4, createdAt: %5)")
        .arg(id ? QString::number(*id) : QStringLiteral("null"))
        .arg(budget)
        .arg(startDay)
        .arg(useLastDayOfMonth ? QStringLiteral("true") : QStringLiteral("false"),
             Instant::fromDateTime(createdAt).toIso8601());
}

}  // namespace quillet
