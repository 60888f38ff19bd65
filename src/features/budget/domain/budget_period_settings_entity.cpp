/*
 * Reads and writes period settings rows, derives the budget mode from them, and defines their
 * equality and hash. The mode is not stored: it follows from the per-day amount and the rollover
 * flag. Category ids travel as JSON text, where an empty array and an absent filter mean the same.
 * Equality and hash both ignore the order of the ids and the creation time, and must change
 * together.
 */
#include "features/budget/domain/budget_period_settings_entity.h"

#include "base/json.h"
#include "core/time/instant.h"
#include "core/time/stored_time_reader.h"
#include "models/row_values.h"

#include <QSet>

namespace quillet {

namespace {

QString isoText(const QDateTime& time) { return Instant::fromDateTime(time).toIso8601(); }

// Equal sizes plus containment in one direction prove equal sets only because each list holds an
// id once. An absent list equals only another absent one, not an empty one.
bool sameSet(const std::optional<QStringList>& a, const std::optional<QStringList>& b) {
    if (!a || !b) return !a && !b;
    if (a->size() != b->size()) return false;
    const QSet<QString> other(b->begin(), b->end());
    for (const QString& id : *a) {
        if (!other.contains(id)) return false;
    }
    return true;
}

}  // namespace

// An amount of 500 with rollover is cumulative and without it fixed; an amount of 0 is monthly
// even with rollover on.
BudgetMode BudgetPeriodSettingsEntity::mode() const {
    if (!dailySeedAmount || *dailySeedAmount < 1) return BudgetMode::monthly;
    return rolloverEnabled ? BudgetMode::dailyCumulative : BudgetMode::dailyFixed;
}

QString BudgetPeriodSettingsEntity::encodeCategoryIds(const std::optional<QStringList>& ids) {
    // Both cases store the same text, which decodes to absent, so an empty filter comes back as
    // every category.
    if (!ids || ids->isEmpty()) return QStringLiteral("[]");
    Json array = Json::array();
    for (const QString& id : *ids) array.push_back(toStd(id));
    return QString::fromUtf8(dumpJson(array));
}

std::optional<QStringList> BudgetPeriodSettingsEntity::decodeCategoryIds(const QVariant& stored) {
    if (!RowValues::isText(stored)) return std::nullopt;
    const QString text = stored.toString();
    if (text.isEmpty()) return std::nullopt;
    const Json decoded = parseJson(text.toUtf8());
    if (!decoded.is_array()) return std::nullopt;
    QStringList ids;
    for (const Json& element : decoded) {
        // A stray number or null is skipped without losing the valid ids around it.
        if (!element.is_string()) continue;
        const QString id = fromStd(element.get<std::string>());
        // Keeps the first position of each id: ["b", 1, "a", "b"] yields b, a. Set comparison
        // relies on this uniqueness.
        if (!ids.contains(id)) ids.append(id);
    }
    // An empty list would read as a filter that matches nothing, so it becomes absent, meaning
    // every category.
    if (ids.isEmpty()) return std::nullopt;
    return ids;
}

// Uses a reader for this row alone; loops over many rows should pass a shared one to the other
// overload.
BudgetPeriodSettingsEntity BudgetPeriodSettingsEntity::fromMap(const Row& row) {
    StoredTimeReader times;
    return fromMap(row, times);
}

BudgetPeriodSettingsEntity BudgetPeriodSettingsEntity::fromMap(const Row& row, StoredTimeReader& times) {
    // A value that is not text counts as absent, and the caller decides whether that is an error.
    const auto optionalTime = [&row, &times](const QString& column) -> std::optional<Instant> {
        const QVariant value = row.value(column);
        if (!RowValues::isText(value)) return std::nullopt;
        return times.read(QStringView(value.toString()));
    };
    BudgetPeriodSettingsEntity entity;
    entity.id = RowValues::requiredText(row, QStringLiteral("id"));
    entity.rolloverEnabled = RowValues::flag(row, QStringLiteral("rollover_enabled"));
    entity.includedCategoryIds = decodeCategoryIds(row.value(QStringLiteral("included_category_ids")));
    const QVariant seed = row.value(QStringLiteral("daily_seed_amount"));
    // Integers are taken directly because a double cannot hold every 64-bit value exactly.
    // Fractions are cut towards zero, so 1500.9 gives 1500 and 0.5 gives 0, which means monthly
    // mode. A value that is not a number leaves the amount absent.
    if (RowValues::isNumber(seed)) entity.dailySeedAmount = RowValues::isInteger(seed) ? seed.toLongLong() : qint64(seed.toDouble());
    const std::optional<Instant> from = optionalTime(QStringLiteral("effective_from"));
    // Without this time the row cannot be placed on the timeline, so reading fails.
    if (!from) throw RecordFormatError(QStringLiteral("budget_period_settings row without a readable effective_from"));
    entity.effectiveFrom = from->toLocal().toDateTime();
    // A missing creation time is accepted; the timeline ranks such a row below those that have
    // one.
    if (const std::optional<Instant> created = optionalTime(QStringLiteral("created_at")))
        entity.createdAt = created->toLocal().toDateTime();
    return entity;
}

Row BudgetPeriodSettingsEntity::toMap(const QDateTime& now) const {
    Row row;
    row.set(QStringLiteral("id"), id);
    row.set(QStringLiteral("rollover_enabled"), RowValues::flagValue(rolloverEnabled));
    row.set(QStringLiteral("included_category_ids"), encodeCategoryIds(includedCategoryIds));
    row.set(QStringLiteral("daily_seed_amount"), nullable(dailySeedAmount));
    row.set(QStringLiteral("effective_from"), isoText(effectiveFrom));
    if (createdAt) row.set(QStringLiteral("created_at"), isoText(*createdAt));
    row.set(QStringLiteral("updated_at"), isoText(now));
    return row;
}

QString BudgetPeriodSettingsEntity::toString() const {
    const QString filter = includedCategoryIds
                               ? QStringLiteral("{") + includedCategoryIds->join(QStringLiteral(", ")) + QStringLiteral("}")
                               : QStringLiteral("{}");
    return QStringLiteral("BudgetPeriodSettings(rollover=%1, filter=%2, dailySeed=%3, from=%4)")
        .arg(rolloverEnabled ? QStringLiteral("true") : QStringLiteral("false"), filter,
             dailySeedAmount ? QString::number(*dailySeedAmount) : QStringLiteral("null"), isoText(effectiveFrom));
}

bool BudgetPeriodSettingsEntity::operator==(const BudgetPeriodSettingsEntity& other) const {
    return id == other.id && rolloverEnabled == other.rolloverEnabled && dailySeedAmount == other.dailySeedAmount &&
           effectiveFrom == other.effectiveFrom && sameSet(includedCategoryIds, other.includedCategoryIds);
}

// Leaves out the creation time because equality does: two equal settings with different hashes
// would break lookups in a QSet or QHash.
size_t qHash(const BudgetPeriodSettingsEntity& settings, size_t seed) {
    size_t categories = 0;
    if (settings.includedCategoryIds) {
        // Order-free: the same set hashes the same whatever its order.
        for (const QString& id : *settings.includedCategoryIds) categories ^= qHash(id);
    }
    // The presence flags keep an absent amount apart from a stored -1, and an absent filter apart
    // from an empty one. The effective time is hashed as epoch milliseconds, so one instant in
    // different time zones hashes the same.
    return qHashMulti(seed, settings.id, settings.rolloverEnabled, settings.dailySeedAmount.value_or(-1),
                      settings.dailySeedAmount.has_value(), settings.effectiveFrom.toMSecsSinceEpoch(),
                      settings.includedCategoryIds.has_value(), categories);
}

}  // namespace quillet
