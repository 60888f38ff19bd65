/*
 * Decides from roles alone, without stored state, what the acting account may do to another
 * member: the role found by currentMemberRole goes into the three checks, and an absent one makes
 * each refuse.
 */
#include "features/shared_ledger/domain/shared_ledger_member_rules.h"

namespace quillet {

namespace {

bool isRole(const std::optional<QString>& role, QLatin1String word) {
    return role && *role == word;
}

}  // namespace

std::optional<QString> SharedLedgerMemberRules::currentMemberRole(const QList<SharedLedgerMember>& members) {
    for (const SharedLedgerMember& member : members)
        if (member.isCurrentUser) return member.role;
    return std::nullopt;
}

// A target whose role is neither word is refused here, though canTransferOwnership lets the owner
// pick it.
bool SharedLedgerMemberRules::canUpdateMemberRole(const std::optional<QString>& currentRole, const SharedLedgerMember& target) {
    return isRole(currentRole, QLatin1String("owner")) && !target.isCurrentUser &&
           (target.role == QLatin1String("admin") || target.role == QLatin1String("member"));
}

bool SharedLedgerMemberRules::canTransferOwnership(const std::optional<QString>& currentRole, const SharedLedgerMember& target) {
    return isRole(currentRole, QLatin1String("owner")) && !target.isCurrentUser && target.role != QLatin1String("owner");
}

bool SharedLedgerMemberRules::canRemoveMember(const std::optional<QString>& currentRole, const SharedLedgerMember& target) {
    // Comes before the acting role is looked at, so not even an owner can remove the owner or
    // themselves.
    if (target.isCurrentUser || target.role == QLatin1String("owner")) return false;
    return isRole(currentRole, QLatin1String("owner")) ||
           (isRole(currentRole, QLatin1String("admin")) && target.role == QLatin1String("member"));
}

}  // namespace quillet
