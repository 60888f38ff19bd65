/*
 * Reads an archive row into a checked value and counts the days it has left. fromMap tests the
 * fields first and builds the group last, so a bad row throws and no half-filled group comes out.
 * The day count looks only at purgeAfterAt, so a purge time given by the row wins over the default
 * retention.
 */
#include "features/shared_ledger/domain/deleted_shared_ledger_group.h"

#include "base/error.h"
#include "core/time/now_instant.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"

namespace quillet {

namespace {

// The first of the keys present and not null; it must be text.
std::optional<QString> deletedGroupTextOf(const Json& row, std::initializer_list<const char*> keys) {
    // Key order is preference: with "group_id" null and "id" holding "a" the result is "a". A
    // wrong kind under an earlier key throws even if a later key holds text.
    for (const char* key : keys) {
        const auto it = row.find(key);
        if (it == row.end() || it->is_null()) continue;
        if (!it->is_string()) throw Error(QStringLiteral("Invalid deleted shared ledger ") + QString::fromLatin1(key));
        return jsonString(*it);
    }
    return std::nullopt;
}

}  // namespace

DeletedSharedLedgerGroup DeletedSharedLedgerGroup::fromMap(const Json& row) {
    if (!row.is_object()) throw Error(QStringLiteral("Deleted shared ledger row is not an object"));
    const std::optional<QString> id = deletedGroupTextOf(row, {"group_id", "id"});
    const std::optional<QString> name = deletedGroupTextOf(row, {"group_name", "name"});
    if (!id || !name) throw Error(QStringLiteral("Deleted shared ledger row is missing its id or name"));
    if (!deletedGroupTextOf(row, {"owner_user_id"}))
        throw Error(QStringLiteral("Deleted shared ledger row is missing owner_user_id"));
    // The results are dropped: these keys may be absent, but a value that is present must be text.
    for (const char* key : {"deleted_by_user_id", "member_role", "member_status"}) deletedGroupTextOf(row, {key});
    const std::optional<Instant> deletedAt = SharedLedgerMember::parseDateTime(row.value("deleted_at", Json()));
    if (!deletedAt) throw Error(QStringLiteral("Deleted shared ledger row is missing deleted_at"));
    const std::optional<Instant> purgeAfterAt = SharedLedgerMember::parseDateTime(row.value("purge_after_at", Json()));
    return {*id, *name, *deletedAt, purgeAfterAt.value_or(deletedAt->addMicroseconds(kRetentionSeconds * 1'000'000))};
}

int DeletedSharedLedgerGroup::remainingRetentionDays() const { return remainingRetentionDays(nowInstant()); }

int DeletedSharedLedgerGroup::remainingRetentionDays(const Instant& now) const {
    const qint64 left = purgeAfterAt.microsecondsSinceEpoch() - now.microsecondsSinceEpoch();
    // Without this exit a purge time two days back would count as -2.
    if (left < 0) return 0;
    constexpr qint64 kDay = 86'400LL * 1'000'000;
    constexpr qint64 kHour = 3'600LL * 1'000'000;
    const qint64 days = left / kDay;
    // 2 days and 1 hour give 3, 2 days and 59 minutes give 2. The last 59 minutes give 0, so 0
    // does not prove that the purge time has passed.
    return int(days + ((left % kDay) >= kHour ? 1 : 0));
}

}  // namespace quillet
