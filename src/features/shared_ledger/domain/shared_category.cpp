/*
 * Converts a shared category between its backend JSON row, its local database row and the struct,
 * and makes changed copies. Reading is strict for the texts a category cannot do without, which
 * throw when absent, and lenient for numbers and dates, which become none or a default. Writing
 * goes through key(), so both rows carry a cloud id even when the struct has none.
 */
#include "features/shared_ledger/domain/shared_category.h"

#include "base/error.h"
#include "base/json.h"
#include "core/time/now_instant.h"

namespace quillet {

namespace {

// An empty text passes; a missing key or another type throws.
QString requiredCategoryJsonText(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        throw Error(QStringLiteral("Shared category row has no text ") + QString::fromLatin1(key));
    return jsonString(*it);
}

QString requiredCategoryRowText(const Row& row, const QString& column) {
    const QVariant value = row.value(column);
    if (value.typeId() != QMetaType::QString) throw Error(QStringLiteral("Shared category row has no text ") + column);
    return value.toString();
}

// None for a missing key or a non-number, so the caller picks the default. A fraction is cut
// toward zero: 12.9 becomes 12.
std::optional<qint64> categoryJsonInteger(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number()) return std::nullopt;
    if (it->is_number_integer()) return it->get<qint64>();
    return qint64(it->get<double>());
}

// An SQL NULL gives none rather than 0, which keeps a category without a budget apart from one
// with a budget of 0. Text is accepted when QVariant can convert it: "12" gives 12, "abc" gives
// none.
std::optional<qint64> categoryRowInteger(const Row& row, const QString& column) {
    const QVariant value = row.value(column);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

QVariant categoryTimeOrNow(const std::optional<Instant>& time) {
    return (time ? *time : nowInstant()).toIso8601();
}

}  // namespace

std::optional<Instant> SharedCategory::parseDate(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty()) return std::nullopt;
    return Instant::parse(text);
}

std::optional<Instant> SharedCategory::parseDate(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const QString text = jsonString(value);
    if (text.isEmpty()) return std::nullopt;
    return Instant::parse(text);
}

SharedCategory SharedCategory::fromRemoteMap(const Json& row) {
    if (!row.is_object()) throw Error(QStringLiteral("Shared category row is not an object"));
    SharedCategory category;
    category.id = requiredCategoryJsonText(row, "cloud_id");
    // The backend row has a single key, which serves as both ids, so key() returns the same text
    // either way.
    category.cloudId = category.id;
    category.groupId = requiredCategoryJsonText(row, "group_id");
    category.name = requiredCategoryJsonText(row, "name");
    category.emoji = requiredCategoryJsonText(row, "emoji");
    category.sortOrder = int(categoryJsonInteger(row, "sort_order").value_or(0));
    // An absent value compares unequal to 1 and reads as false.
    category.isDefault = categoryJsonInteger(row, "is_default") == 1;
    category.budgetAmount = categoryJsonInteger(row, "budget_amount");
    // A missing key is read as JSON null, which parseDate turns into no date.
    category.createdAt = parseDate(row.value("created_at", Json()));
    category.updatedAt = parseDate(row.value("updated_at", Json()));
    category.deletedAt = parseDate(row.value("deleted_at", Json()));
    return category;
}

SharedCategory SharedCategory::fromLocalMap(const Row& row) {
    SharedCategory category;
    category.id = requiredCategoryRowText(row, QStringLiteral("id"));
    category.groupId = requiredCategoryRowText(row, QStringLiteral("group_id"));
    category.name = requiredCategoryRowText(row, QStringLiteral("name"));
    category.emoji = requiredCategoryRowText(row, QStringLiteral("emoji"));
    category.sortOrder = int(categoryRowInteger(row, QStringLiteral("sortOrder")).value_or(0));
    category.isDefault = categoryRowInteger(row, QStringLiteral("isDefault")) == 1;
    category.budgetAmount = categoryRowInteger(row, QStringLiteral("budget_amount"));
    const QVariant cloudId = row.value(QStringLiteral("cloud_id"));
    // Any other type leaves cloudId unset, and key() then falls back on id.
    if (cloudId.typeId() == QMetaType::QString) category.cloudId = cloudId.toString();
    category.createdAt = parseDate(row.value(QStringLiteral("created_at")));
    category.updatedAt = parseDate(row.value(QStringLiteral("updated_at")));
    category.deletedAt = parseDate(row.value(QStringLiteral("deleted_at")));
    return category;
}

// The created and updated times are left out of the row.
Json SharedCategory::toRemoteMap() const {
    Json row = Json::object();
    row["cloud_id"] = toStd(key());
    row["group_id"] = toStd(groupId);
    row["name"] = toStd(name);
    row["emoji"] = toStd(emoji);
    row["sort_order"] = sortOrder;
    row["is_default"] = isDefault ? 1 : 0;
    // Written as an explicit null, so the row says that there is no budget instead of leaving the
    // key out.
    row["budget_amount"] = budgetAmount ? Json(*budgetAmount) : Json();
    row["deleted_at"] = deletedAt ? Json(toStd(deletedAt->toUtc().toIso8601())) : Json();
    row["source_device"] = "desktop";
    return row;
}

// Stores key() as the cloud id and fills missing times with the present one, so a category read
// back can differ from the one written: an unset cloudId or createdAt comes back set.
Row SharedCategory::toLocalMap() const {
    return Row{{QStringLiteral("id"), id},
               {QStringLiteral("group_id"), groupId},
               {QStringLiteral("name"), name},
               {QStringLiteral("emoji"), emoji},
               {QStringLiteral("sortOrder"), sortOrder},
               {QStringLiteral("isDefault"), isDefault ? 1 : 0},
               {QStringLiteral("budget_amount"), budgetAmount ? QVariant(*budgetAmount) : QVariant()},
               {QStringLiteral("cloud_id"), key()},
               {QStringLiteral("is_dirty"), 0},
               {QStringLiteral("deleted_at"), deletedAt ? QVariant(deletedAt->toIso8601()) : QVariant()},
               {QStringLiteral("source_device"), QStringLiteral("desktop")},
               {QStringLiteral("created_at"), categoryTimeOrNow(createdAt)},
               {QStringLiteral("updated_at"), categoryTimeOrNow(updatedAt)}};
}

SharedCategory SharedCategory::copyWith(const Instant& newUpdatedAt, const Changes& changes) const {
    SharedCategory copy = *this;
    copy.updatedAt = newUpdatedAt;
    if (changes.name) copy.name = *changes.name;
    if (changes.emoji) copy.emoji = *changes.emoji;
    if (changes.sortOrder) copy.sortOrder = *changes.sortOrder;
    if (changes.budgetAmount) copy.budgetAmount = changes.budgetAmount;
    // Runs after the assignment above, which is what lets the clear win when both are given.
    if (changes.clearBudgetAmount) copy.budgetAmount.reset();
    return copy;
}

}  // namespace quillet
