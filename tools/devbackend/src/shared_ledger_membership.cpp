#include "shared_ledger_membership.h"

#include "dev_backend.h"

namespace quillet::devbackend {

SharedLedgerMembership::SharedLedgerMembership(DevBackend& backend) : QObject(&backend) {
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
    if (_lookup) return _lookup(groupId, userId);
    return _members.contains({groupId, userId});
}

}  // namespace quillet::devbackend
