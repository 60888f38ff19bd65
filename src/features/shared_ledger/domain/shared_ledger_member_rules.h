#pragma once

#include "features/shared_ledger/domain/shared_ledger_members.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// Which actions the members sheet offers on a member. The acting role is the
// current member's in the loaded list; nobody is offered anything on the
// owner or on themselves, an admin may only remove plain members, and the
// owner may change the role of, hand ownership to, or remove anyone else.
// The backend checks the same rules again.
class SharedLedgerMemberRules {
public:
    // The role of the first member flagged as the signed-in account; none when no row is.
    static std::optional<QString> currentMemberRole(const QList<SharedLedgerMember>& members);
    static bool canUpdateMemberRole(const std::optional<QString>& currentRole, const SharedLedgerMember& target);
    static bool canTransferOwnership(const std::optional<QString>& currentRole, const SharedLedgerMember& target);
    static bool canRemoveMember(const std::optional<QString>& currentRole, const SharedLedgerMember& target);
};

}  // namespace quillet
