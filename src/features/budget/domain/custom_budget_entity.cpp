/*
 * Converts a custom budget between its database row and its entity, and gives it a log text and a
 * hash. Times pass through one pair of helpers and category ids through one JSON encoder and
 * decoder, which the budget history also uses, so both kinds of row share the same stored forms.
 * Reading tolerates gaps in most columns but refuses a row without an id or a start; writing
 * stamps the update time from the caller's `now`.
 */
#include "features/budget/domain/custom_budget_entity.h"

#include "base/json.h"
#include "core/time/instant.h"
#include "models/row_values.h"

#include <QHashFunctions>

namespace quillet {

// Converted to local time first, because the text carries no zone and would otherwise be read back
// as a different instant.
QString customBudgetTimeText(const QDateTime& time) { return Instant::fromDateTime(time.toLocalTime()).toIso8601(); }

std::optional<QDateTime> customBudgetTimeOf(const Row& row, const QString& column) {
    const std::optional<Instant> time = RowValues::optionalTime(row, column);
    if (!time) return std::nullopt;
    return time->toLocal().toDateTime();
}

QString CustomBudgetEntity::encodeCategoryIds(const QStringList& ids) {
    // Starts as an array because a default Json value is null, which would not be stored as "[]"
    // when there are no ids.
    Json array = Json::array();
    for (const QString& id : ids) array.push_back(toStd(id));
    return QString::fromUtf8(dumpJson(array));
}

QStringList CustomBudgetEntity::decodeCategoryIds(const QVariant& stored) {
    if (!RowValues::isText(stored)) return {};
    const QString text = stored.toString();
    if (text.isEmpty()) return {};
    const Json decoded = parseJson(text.toUtf8());
    // Without this test an object's string values would be taken for ids in the loop below.
    if (!decoded.is_array()) return {};
    QStringList ids;
    for (const Json& element : decoded) {
        // Other elements are skipped, since get() would throw on them: ["food", 3, "rent"] gives
        // food and rent.
        if (element.is_string()) ids.append(fromStd(element.get<std::string>()));
    }
    return ids;
}

CustomBudgetEntity CustomBudgetEntity::fromMap(const Row& row) {
    CustomBudgetEntity budget;
    budget.id = RowValues::requiredText(row, QStringLiteral("id"));
    budget.name = RowValues::optionalText(row, QStringLiteral("name")).value_or(QString());
    budget.emoji = RowValues::optionalText(row, QStringLiteral("emoji"));
    budget.amount = RowValues::optionalInteger(row, QStringLiteral("amount")).value_or(0);
    budget.categoryIds = decodeCategoryIds(row.value(QStringLiteral("category_ids")));
    budget.periodType = customBudgetPeriodTypeFromDbValue(RowValues::optionalText(row, QStringLiteral("period_type")));
    const std::optional<QDateTime> start = customBudgetTimeOf(row, QStringLiteral("start_date"));
    // The start has no usable default, unlike the name or the amount, so the row is refused.
    if (!start) throw RecordFormatError(QStringLiteral("custom_budgets row without a readable start_date"));
    budget.startDate = *start;
    budget.endDate = customBudgetTimeOf(row, QStringLiteral("end_date"));
    // Kept as stored, even 0 or less; code that steps through periods must apply the minimum of 1
    // itself.
    budget.recurIntervalDays = RowValues::optionalInteger(row, QStringLiteral("recur_interval_days"));
    budget.rolloverEnabled = RowValues::flag(row, QStringLiteral("rollover_enabled"));
    budget.createdAt = customBudgetTimeOf(row, QStringLiteral("created_at"));
    budget.updatedAt = customBudgetTimeOf(row, QStringLiteral("updated_at"));
    return budget;
}

Row CustomBudgetEntity::toMap(const QDateTime& now) const {
    Row row;
    row.set(QStringLiteral("id"), id);
    // A null QString binds as SQL NULL, which the NOT NULL column refuses.
    row.set(QStringLiteral("name"), name.isNull() ? QStringLiteral("") : name);
    row.set(QStringLiteral("emoji"), nullable(emoji));
    row.set(QStringLiteral("amount"), amount);
    row.set(QStringLiteral("category_ids"), encodeCategoryIds(categoryIds));
    row.set(QStringLiteral("period_type"), dbValueOf(periodType));
    row.set(QStringLiteral("start_date"), customBudgetTimeText(startDate));
    // An absent end date is written as a null value, whereas an absent `created_at` below is left
    // out of the row.
    row.set(QStringLiteral("end_date"), endDate ? QVariant(customBudgetTimeText(*endDate)) : QVariant());
    row.set(QStringLiteral("recur_interval_days"), nullable(recurIntervalDays));
    row.set(QStringLiteral("rollover_enabled"), RowValues::flagValue(rolloverEnabled));
    if (createdAt) row.set(QStringLiteral("created_at"), customBudgetTimeText(*createdAt));
    // The entity's own updatedAt is ignored here and does not change, so it differs from the row
    // until the budget is read again.
    row.set(QStringLiteral("updated_at"), customBudgetTimeText(now));
    return row;
}

QString CustomBudgetEntity::toString() const {
    const auto optionalTime = [](const std::optional<QDateTime>& time) {
        return time ? customBudgetTimeText(*time) : QStringLiteral("null");
    };
    // All twelve texts go in by one arg() call, so a percent sign in a name is not taken for a
    // marker.
    return QStringLiteral("CustomBudgetEntity(id: %1, name: %2, emoji: %3, amount: %4, categoryIds: [%5], periodType: %6, "
                          "startDate: %7, endDate: %8, recurIntervalDays: %9, rolloverEnabled: %10, createdAt: %11, "
                          "updatedAt: %12)")
        .arg(id, name, emoji.value_or(QStringLiteral("null")), QString::number(amount),
             categoryIds.join(QStringLiteral(", ")), debugTextOf(periodType), customBudgetTimeText(startDate),
             optionalTime(endDate),
             recurIntervalDays ? QString::number(*recurIntervalDays) : QStringLiteral("null"),
             rolloverEnabled ? QStringLiteral("true") : QStringLiteral("false"), optionalTime(createdAt),
             optionalTime(updatedAt));
}

size_t qHash(const CustomBudgetEntity& budget, size_t seed) {
    // Times are hashed as instants, in line with how QDateTime compares them. An absent time
    // becomes −1; a real value that hashes alike is only a collision, which equality settles.
    const auto timeKey = [](const std::optional<QDateTime>& time) { return time ? time->toMSecsSinceEpoch() : -1; };
    return qHashMulti(seed, budget.id, budget.name, budget.emoji.value_or(QString()), budget.amount, budget.categoryIds,
                      int(budget.periodType), budget.startDate.toMSecsSinceEpoch(), timeKey(budget.endDate),
                      budget.recurIntervalDays.value_or(-1), budget.rolloverEnabled, timeKey(budget.createdAt),
                      timeKey(budget.updatedAt));
}

}  // namespace quillet
