/*
 * Maps a `no_spend_days` row to an entity and prints it.
 */
#include "features/challenge/domain/no_spend_day_entity.h"

#include "core/time/instant.h"
#include "models/row_values.h"

namespace quillet {

// `date` goes through the required reader, while the other columns may be null: `id` and
// `createdAt` then stay unset.
NoSpendDayEntity NoSpendDayEntity::fromMap(const Row& row) {
    NoSpendDayEntity day;
    day.id = RowValues::optionalInteger(row, QStringLiteral("id"));
    day.date = QDateTime::fromMSecsSinceEpoch(RowValues::requiredInteger(row, QStringLiteral("date")));
    day.dailyBudgetSaved = RowValues::optionalInteger(row, QStringLiteral("daily_budget_saved")).value_or(0);
    if (const std::optional<Instant> created = RowValues::optionalTime(row, QStringLiteral("created_at")))
        day.createdAt = created->toLocal().toDateTime();
    return day;
}

// The two-string arg() fills %1 and %2 in one pass and later calls fill the lowest marker left, so
// the arguments must follow the numbering.
QString NoSpendDayEntity::toString() const {
    return QStringLiteral("NoSpendDayEntity(id: %1, date: %2, rarivOrazuvSaved: %3, createdAt: %4)")
        .arg(id ? QString::number(*id) : QStringLiteral("null"), Instant::fromDateTime(date).toIso8601())
        .arg(dailyBudgetSaved)
        .arg(createdAt ? Instant::fromDateTime(*createdAt).toIso8601() : QStringLiteral("null"));
}

}  // namespace quillet
