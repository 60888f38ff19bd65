/*
 * Converts the personal budget between a database row and its in-memory form, and renders it as
 * text. Reading fills gaps with defaults and turns stored times into local ones; writing turns
 * times back into ISO 8601 text. The two are not exact mirrors: the update time comes from the
 * caller's clock, not from the entity.
 */
#include "features/budget/domain/budget_entity.h"

#include "core/time/instant.h"
#include "models/row_values.h"

namespace quillet {

namespace {

// An absent result passes through, so a budget without a readable time still loads.
std::optional<QDateTime> localTime(const Row& row, const QString& column) {
    const std::optional<Instant> time = RowValues::optionalTime(row, column);
    if (!time) return std::nullopt;
    return time->toLocal().toDateTime();
}

QString textOf(const std::optional<qint64>& value) { return value ? QString::number(*value) : QStringLiteral("null"); }
QString textOf(const std::optional<QDateTime>& value) {
    return value ? Instant::fromDateTime(*value).toIso8601() : QStringLiteral("null");
}

}  // namespace

// No column is required here, unlike in a history row: a missing amount simply means no budget.
BudgetEntity BudgetEntity::fromMap(const Row& row) {
    BudgetEntity entity;
    entity.id = RowValues::optionalInteger(row, QStringLiteral("id"));
    entity.monthlyBudget = RowValues::optionalInteger(row, QStringLiteral("monthly_budget"));
    entity.income = RowValues::optionalInteger(row, QStringLiteral("income")).value_or(0);
    entity.fixedExpenses = RowValues::optionalInteger(row, QStringLiteral("fixed_expenses")).value_or(0);
    // A missing start day becomes 1, and a stored 0 or 45 becomes 1 or 31, so cycle code gets a
    // usable day.
    entity.startDay = clampStartDay(RowValues::optionalInteger(row, QStringLiteral("start_day")).value_or(1));
    entity.useLastDayOfMonth = RowValues::flag(row, QStringLiteral("use_last_day_of_month"));
    entity.createdAt = localTime(row, QStringLiteral("created_at"));
    entity.updatedAt = localTime(row, QStringLiteral("updated_at"));
    return entity;
}

Row BudgetEntity::toMap(const QDateTime& now) const {
    Row row;
    // The key is left out rather than written as null, so the row makes no statement about an id
    // the entity lacks.
    if (id) row.set(QStringLiteral("id"), *id);
    // Set even when the amount is absent, so that clearing a budget reaches the row.
    row.set(QStringLiteral("monthly_budget"), nullable(monthlyBudget));
    row.set(QStringLiteral("income"), income);
    row.set(QStringLiteral("fixed_expenses"), fixedExpenses);
    row.set(QStringLiteral("start_day"), startDay);
    row.set(QStringLiteral("use_last_day_of_month"), RowValues::flagValue(useLastDayOfMonth));
    if (createdAt) row.set(QStringLiteral("created_at"), Instant::fromDateTime(*createdAt).toIso8601());
    row.set(QStringLiteral("updated_at"), Instant::fromDateTime(now).toIso8601());
    return row;
}

QString BudgetEntity::toString() const {
    return QStringLiteral("BudgetEntity(id: %1, monthlyBudget: %2, income: %3, fixedExpenses: %4, startDay: %5, "
                          "useLastDayOfMonth: %6, createdAt: %7, updatedAt: %8)")
        .arg(textOf(id), textOf(monthlyBudget))
        .arg(income)
        .arg(fixedExpenses)
        .arg(startDay)
        .arg(useLastDayOfMonth ? QStringLiteral("true") : QStringLiteral("false"), textOf(createdAt), textOf(updatedAt));
}

}  // namespace quillet
