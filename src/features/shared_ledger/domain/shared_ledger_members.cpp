/*
 * Builds members from backend rows and works out the names shown for them. fromMap checks the
 * kinds of the fields and throws on a wrong one, then fills the gaps: a missing role becomes a
 * plain member, a missing name falls back to other fields. publicDisplayName later shortens the
 * stored name for other people, and both share shortUserId.
 */
#include "features/shared_ledger/domain/shared_ledger_members.h"

#include "base/error.h"

namespace quillet {

namespace {

// The value under `key` when it holds text; none when absent or null; throws for another kind.
std::optional<QString> memberTextOf(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw Error(QStringLiteral("Invalid shared ledger member ") + QString::fromLatin1(key));
    return jsonString(*it);
}

}  // namespace

QString SharedLedgerMember::shortUserId(const QString& userId) {
    return userId.size() > 8 ? userId.left(8) + QStringLiteral("…") : userId;
}

std::optional<Instant> SharedLedgerMember::parseDateTime(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return Instant::parse(jsonString(value));
}

SharedLedgerMember SharedLedgerMember::fromMap(const Json& row) {
    if (!row.is_object()) throw Error(QStringLiteral("Shared ledger member row is not an object"));
    const std::optional<QString> userId = memberTextOf(row, "user_id");
    if (!userId) throw Error(QStringLiteral("Shared ledger member row has no user_id"));
    const std::optional<QString> email = memberTextOf(row, "email");
    const std::optional<QString> displayName = memberTextOf(row, "display_name");
    const std::optional<QString> role = memberTextOf(row, "role");
    // Read only so that a status of the wrong kind throws; the value is not kept.
    memberTextOf(row, "status");
    const auto current = row.find("is_current_user");
    if (current != row.end() && !current->is_null() && !current->is_boolean())
        throw Error(QStringLiteral("Invalid shared ledger member is_current_user"));
    SharedLedgerMember member;
    member.userId = *userId;
    // An empty display name still counts as present, so the e-mail is not tried; publicDisplayName
    // then shows the short id.
    member.displayName = displayName ? *displayName : email ? *email : shortUserId(*userId);
    member.role = role.value_or(QStringLiteral("member"));
    member.isCurrentUser = current != row.end() && current->is_boolean() && current->get<bool>();
    return member;
}

QString SharedLedgerMember::publicDisplayName() const {
    const QString name = displayName.trimmed();
    if (name.isEmpty()) return shortUserId(userId);
    // "kim@home" shows "kim"; "@kim" has the sign at 0 and stays whole, since cutting there would
    // leave nothing.
    const qsizetype at = name.indexOf(u'@');
    return at > 0 ? name.left(at) : name;
}

}  // namespace quillet
