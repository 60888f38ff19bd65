/*
 * Turns shared incomes and their categories into local mirror rows and backend JSON, and back.
 * Both reading directions meet in one reader per type: a backend object is first rebuilt as a Row,
 * then read by column name just like a mirror row. Writing has separate builders, because the two
 * sides differ in ids, times and bookkeeping columns. The code keeps no state beyond the constant
 * column lists, and those lists must cover what the readers require.
 */
#include "features/shared_ledger/domain/shared_income.h"

#include "base/json.h"
#include "core/time/now_instant.h"
#include "models/row_values.h"

#include <cmath>

namespace quillet {

using namespace RowValues;

namespace {

// A backend row as column values, so that local and remote rows go through
// one reader: integers stay integers, 5.0 stays a real, null is NULL.
Row rowOfSharedIncomeJson(const Json& json) {
    Row row;
    // A value that is no object gives an empty row, so the reader fails at its first required
    // column instead of here.
    if (!json.is_object()) return row;
    row.reserve(int(json.size()));
    for (auto it = json.begin(); it != json.end(); ++it) {
        const Json& value = it.value();
        // Stays an invalid QVariant for null, and also for a nested array or object; the column is
        // still appended under its name.
        QVariant variant;
        if (value.is_boolean()) variant = value.get<bool>();
        else if (value.is_number_integer()) variant = QVariant::fromValue<qint64>(value.get<qint64>());
        else if (value.is_number_float()) variant = value.get<double>();
        else if (value.is_string()) variant = QString::fromStdString(value.get<std::string>());
        row.append(QString::fromStdString(it.key()), variant);
    }
    return row;
}

// True for a boolean true or a number whose integer part is 1.
bool sharedIncomeFlag(const QVariant& value) {
    // Booleans are settled before the numeric tests. Among numbers, 1 and 1.9 count as true, while
    // 0.9, 2 and -1 do not.
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (isInteger(value)) return value.toLongLong() == 1;
    if (isNumber(value)) return std::trunc(value.toDouble()) == 1.0;
    return false;
}

// Absent text becomes an explicit JSON null, so the key is still sent and differs from a key that
// is left out.
Json sharedIncomeJsonText(const std::optional<QString>& text) { return text ? Json(toStd(*text)) : Json(nullptr); }

// Shared by both sources. The local id is read only on request, so an `id` column in a backend row
// can never pass for the mirror's own id.
SharedIncome sharedIncomeOfRow(const Row& row, const QString& cloudIdColumn, bool readsLocalId) {
    SharedIncome income;
    if (readsLocalId) income.id = optionalInteger(row, QStringLiteral("id"));
    income.groupId = requiredText(row, QStringLiteral("group_id"));
    income.sharedIncomeCategoryId = optionalText(row, QStringLiteral("shared_income_category_id"));
    income.createdByUserId = requiredText(row, QStringLiteral("created_by_user_id"));
    income.amount = requiredNumber(row, QStringLiteral("amount"));
    income.date = requiredInteger(row, QStringLiteral("date"));
    income.source = optionalText(row, QStringLiteral("source"));
    income.memo = optionalText(row, QStringLiteral("memo"));
    income.isFixedIncome = sharedIncomeFlag(row.value(QStringLiteral("is_fixed_income")));
    income.fixedIncomeId = optionalText(row, QStringLiteral("fixed_income_id"));
    income.createdAt = optionalTime(row, QStringLiteral("created_at"));
    income.updatedAt = optionalTime(row, QStringLiteral("updated_at"));
    income.cloudId = optionalText(row, cloudIdColumn);
    income.deletedAt = optionalTime(row, QStringLiteral("deleted_at"));
    return income;
}

// The caller names the column that holds the identity: `id` in the mirror, `cloud_id` on the
// backend. Both end up in the same field.
SharedIncomeCategory sharedIncomeCategoryOfRow(const Row& row, const QString& idColumn) {
    SharedIncomeCategory category;
    category.id = requiredText(row, idColumn);
    category.groupId = requiredText(row, QStringLiteral("group_id"));
    category.name = requiredText(row, QStringLiteral("name"));
    category.iconName = optionalText(row, QStringLiteral("icon_name")).value_or(QStringLiteral("payments"));
    // NULL keeps the default of 0, but a value that is present must pass the strict integer
    // reader, so a wrong type is not silently replaced by the default.
    if (!row.isNull(QStringLiteral("sort_order"))) category.sortOrder = int(requiredInteger(row, QStringLiteral("sort_order")));
    if (!row.isNull(QStringLiteral("is_seed"))) category.isSeed = requiredInteger(row, QStringLiteral("is_seed")) == 1;
    category.createdAt = optionalTime(row, QStringLiteral("created_at"));
    category.updatedAt = optionalTime(row, QStringLiteral("updated_at"));
    category.deletedAt = optionalTime(row, QStringLiteral("deleted_at"));
    return category;
}

}  // namespace

const QString& SharedIncome::remoteColumns() {
    // Built on the first call and shared afterwards, so the returned reference stays valid. A
    // column the reader requires, such as `group_id` or `amount`, must stay in this list, or every
    // row fetched with it fails to read.
    static const QString columns = QStringLiteral(
        "cloud_id, group_id, shared_income_category_id, created_by_user_id, amount, date, source, memo, "
        "is_fixed_income, fixed_income_id, deleted_at, created_at, updated_at");
    return columns;
}

// An unset change means "keep", so passing an empty optional cannot clear a field. Amount, date,
// memo, the fixed-income fields and the deletion time have no change entry and are always carried
// over.
SharedIncome SharedIncome::copyWith(const SharedIncomeChanges& changes) const {
    SharedIncome copy = *this;
    if (changes.id) copy.id = changes.id;
    if (changes.groupId) copy.groupId = *changes.groupId;
    if (changes.sharedIncomeCategoryId) copy.sharedIncomeCategoryId = changes.sharedIncomeCategoryId;
    // Runs after the assignment above so that clearing wins when a new category is given as well.
    if (changes.clearSharedIncomeCategoryId) copy.sharedIncomeCategoryId.reset();
    if (changes.createdByUserId) copy.createdByUserId = *changes.createdByUserId;
    if (changes.source) copy.source = changes.source;
    if (changes.createdAt) copy.createdAt = changes.createdAt;
    if (changes.updatedAt) copy.updatedAt = changes.updatedAt;
    if (changes.cloudId) copy.cloudId = changes.cloudId;
    return copy;
}

SharedIncome SharedIncome::fromLocalMap(const Row& row) {
    return sharedIncomeOfRow(row, QStringLiteral("cloud_id"), true);
}

Row SharedIncome::toLocalMap() const {
    Row row;
    // Room for the 15 columns always written plus the optional `id`.
    row.reserve(16);
    // Without a local id the column is left out altogether, not written as NULL.
    if (id) row.append(QStringLiteral("id"), *id);
    row.append(QStringLiteral("group_id"), groupId);
    row.append(QStringLiteral("shared_income_category_id"), nullable(sharedIncomeCategoryId));
    row.append(QStringLiteral("created_by_user_id"), createdByUserId);
    row.append(QStringLiteral("amount"), amount);
    row.append(QStringLiteral("date"), date);
    row.append(QStringLiteral("source"), nullable(source));
    row.append(QStringLiteral("memo"), nullable(memo));
    row.append(QStringLiteral("is_fixed_income"), flagValue(isFixedIncome));
    row.append(QStringLiteral("fixed_income_id"), nullable(fixedIncomeId));
    row.append(QStringLiteral("created_at"), timeValue(createdAt));
    row.append(QStringLiteral("updated_at"), timeValue(updatedAt));
    row.append(QStringLiteral("cloud_id"), nullable(cloudId));
    row.append(QStringLiteral("is_dirty"), 0);
    row.append(QStringLiteral("deleted_at"), timeValue(deletedAt));
    row.append(QStringLiteral("source_device"), QStringLiteral("desktop"));
    return row;
}

SharedIncome SharedIncome::fromRemoteMap(const Json& row) {
    return sharedIncomeOfRow(rowOfSharedIncomeJson(row), QStringLiteral("cloud_id"), false);
}

// `deleted_at` is not sent even when it is set, so a deletion cannot be carried to the backend
// through this map.
Json SharedIncome::toRemoteMap() const {
    Json row = Json::object();
    row["cloud_id"] = sharedIncomeJsonText(cloudId);
    row["group_id"] = toStd(groupId);
    row["shared_income_category_id"] = sharedIncomeJsonText(sharedIncomeCategoryId);
    row["created_by_user_id"] = toStd(createdByUserId);
    row["amount"] = amount;
    row["date"] = date;
    row["source"] = sharedIncomeJsonText(source);
    row["memo"] = sharedIncomeJsonText(memo);
    row["is_fixed_income"] = flagValue(isFixedIncome);
    row["fixed_income_id"] = sharedIncomeJsonText(fixedIncomeId);
    // An absent time leaves its key out, unlike the absent texts above, which are sent as null.
    if (createdAt) row["created_at"] = toStd(createdAt->toUtc().toIso8601());
    if (updatedAt) row["updated_at"] = toStd(updatedAt->toUtc().toIso8601());
    row["source_device"] = "desktop";
    return row;
}

const QString& SharedIncomeCategory::remoteColumns() {
    static const QString columns =
        QStringLiteral("cloud_id, group_id, name, icon_name, sort_order, is_seed, deleted_at, created_at, updated_at");
    return columns;
}

// Only the name and the update time change; the id stays, so incomes that refer to the category
// still match it.
SharedIncomeCategory SharedIncomeCategory::copyWith(const QString& newName, const Instant& newUpdatedAt) const {
    SharedIncomeCategory copy = *this;
    copy.name = newName;
    copy.updatedAt = newUpdatedAt;
    return copy;
}

SharedIncomeCategory SharedIncomeCategory::fromLocalMap(const Row& row) {
    return sharedIncomeCategoryOfRow(row, QStringLiteral("id"));
}

Row SharedIncomeCategory::toLocalMap() const {
    // Taken once, so a category lacking both times gets the same value for each. Such a category
    // does not compare equal to itself after being written and read back, since its absent times
    // have been filled in.
    const QString now = nowInstant().toIso8601();
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("group_id"), groupId},
        {QStringLiteral("name"), name},
        {QStringLiteral("icon_name"), iconName},
        {QStringLiteral("sort_order"), sortOrder},
        {QStringLiteral("is_seed"), flagValue(isSeed)},
        {QStringLiteral("cloud_id"), id},
        {QStringLiteral("is_dirty"), 0},
        {QStringLiteral("deleted_at"), timeValue(deletedAt)},
        {QStringLiteral("source_device"), QStringLiteral("desktop")},
        {QStringLiteral("created_at"), createdAt ? createdAt->toIso8601() : now},
        {QStringLiteral("updated_at"), updatedAt ? updatedAt->toIso8601() : now},
    };
}

// The backend's `cloud_id` becomes the category's id, which toLocalMap then writes to both `id`
// and `cloud_id`; the two columns must stay equal for either reader to find the same category.
SharedIncomeCategory SharedIncomeCategory::fromRemoteMap(const Json& row) {
    return sharedIncomeCategoryOfRow(rowOfSharedIncomeJson(row), QStringLiteral("cloud_id"));
}

Json SharedIncomeCategory::toRemoteMap() const {
    // A deletion time is left out along with the other times, so a deleted category looks the same
    // here as a live one.
    Json row = Json::object();
    row["cloud_id"] = toStd(id);
    row["group_id"] = toStd(groupId);
    row["name"] = toStd(name);
    row["icon_name"] = toStd(iconName);
    row["sort_order"] = sortOrder;
    row["is_seed"] = flagValue(isSeed);
    row["source_device"] = "desktop";
    return row;
}

}  // namespace quillet
