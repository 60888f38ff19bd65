#pragma once

#include "base/result.h"
#include "platform/state/provider.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillet {

class ProviderContainer;

// A member of a shared group.
struct SharedLedgerMember {
    QString userId;
    QString displayName;
    QString role;  // "owner", "admin" or "member"

    // The name other members see: the trimmed display name; else the user id,
    // cut to 8 characters and "…"; a name with an at sign after its first
    // character shows only the part before it.
    QString publicDisplayName() const;
    bool operator==(const SharedLedgerMember&) const = default;
};

// A group's members. Until the shared-ledger data is in place it holds a
// Failure, which every reader treats as "not known".
extern const FutureFamilyProvider<Result<QList<SharedLedgerMember>>, QString> sharedLedgerMembersProvider;

// Whether the user may manage the group's content (categories, budgets):
// their role there is owner or admin. True while the members are not known,
// so that nothing is refused on a guess.
bool canManageSharedLedgerContent(ProviderContainer& container, const QString& groupId, const std::optional<QString>& userId);

// The signed-in account's user id; none when nobody is signed in or the
// account cannot be read.
std::optional<QString> signedInAccountUserId(ProviderContainer& container);

}  // namespace quillet
