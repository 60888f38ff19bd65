/*
 * Reads one invite row from the backend into a value and throws at the first field that does not
 * fit, so a caller gets a whole invite or none.
 */
#include "features/shared_ledger/domain/shared_ledger_invite.h"

#include "base/error.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"

namespace quillet {

namespace {

QString requiredInviteText(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        throw Error(QStringLiteral("Shared ledger invite row has no text ") + QString::fromLatin1(key));
    return jsonString(*it);
}

}  // namespace

SharedLedgerInvite SharedLedgerInvite::fromMap(const Json& row) {
    if (!row.is_object()) throw Error(QStringLiteral("Shared ledger invite row is not an object"));
    SharedLedgerInvite invite{requiredInviteText(row, "invite_code"), requiredInviteText(row, "group_name")};
    // Only the check counts: the text is dropped, as the struct has no field for it.
    requiredInviteText(row, "group_id");
    // An absent key becomes null here and is refused below like any non-text.
    const Json expiresAt = row.value("expires_at", Json());
    if (!SharedLedgerMember::parseDateTime(expiresAt))
        throw Error(QStringLiteral("Invalid shared ledger invite date: ") +
                    (expiresAt.is_string() ? jsonString(expiresAt) : QString::fromStdString(expiresAt.dump())));
    return invite;
}

}  // namespace quillet
