/*
 * Answers whether a user belongs to a group, asking the directly set pairs first and the installed
 * lookup only when they have no match.
 */
#include "shared_ledger_membership.h"

#include "dev_backend.h"

namespace quillet::devbackend {

SharedLedgerMembership::SharedLedgerMembership(DevBackend& backend) : QObject(&backend) {
    // of() finds the object by this name, so both strings must change together.
    setObjectName(QStringLiteral("shared-ledger-membership"));
}

SharedLedgerMembership& SharedLedgerMembership::of(DevBackend& backend) {
    auto* found =
        backend.findChild<SharedLedgerMembership*>(QStringLiteral("shared-ledger-membership"), Qt::FindDirectChildrenOnly);
    Q_ASSERT(found);
    return *found;
}

bool SharedLedgerMembership::isMember(const QString& groupId, const QString& userId) const {
    if (groupId.isEmpty() || userId.isEmpty()) return false;
    return _members.contains({groupId, userId}) || (_lookup && _lookup(groupId, userId));
}

}  // namespace quillet::devbackend
