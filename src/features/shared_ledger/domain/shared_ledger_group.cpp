/*
 * Builds a typed group record from a JSON row. Identity fields are strict and throw when they are
 * missing or not text, while the status, the dates and the deleting user are lenient and fall back
 * to a default or to none.
 */
#include "features/shared_ledger/domain/shared_ledger_group.h"

#include "base/error.h"

namespace quillet {

namespace {

QString requiredGroupText(const Json& row, const char* key) {
    const auto it = row.find(key);
    // A JSON null or a number fails as a missing key does, so an id of 7 throws; an empty text
    // passes.
    if (it == row.end() || !it->is_string())
        throw Error(QStringLiteral("Shared ledger group row has no text ") + QString::fromLatin1(key));
    return jsonString(*it);
}

std::optional<QString> optionalGroupText(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string()) return std::nullopt;
    return jsonString(*it);
}

// A missing key and an unusable value both end as no time.
std::optional<Instant> groupTimeOf(const Json& row, const char* key) {
    const auto it = row.find(key);
    return it == row.end() ? std::nullopt : SharedLedgerGroup::parseDateTime(*it);
}

}  // namespace

std::optional<Instant> SharedLedgerGroup::parseDateTime(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const QString text = jsonString(value);
    if (text.isEmpty()) return std::nullopt;
    return Instant::parse(text);
}

SharedLedgerGroup SharedLedgerGroup::fromMap(const Json& row) {
    if (!row.is_object()) throw Error(QStringLiteral("Shared ledger group row is not an object"));
    SharedLedgerGroup group{requiredGroupText(row, "id"), requiredGroupText(row, "name")};
    group.ownerUserId = requiredGroupText(row, "owner_user_id");
    // Only a missing or non-text status becomes "active"; any other text is kept as it is.
    group.status = optionalGroupText(row, "status").value_or(QStringLiteral("active"));
    group.createdAt = groupTimeOf(row, "created_at");
    group.updatedAt = groupTimeOf(row, "updated_at");
    group.deletedAt = groupTimeOf(row, "deleted_at");
    group.deletedByUserId = optionalGroupText(row, "deleted_by_user_id");
    group.purgeAfterAt = groupTimeOf(row, "purge_after_at");
    return group;
}

}  // namespace quillet
