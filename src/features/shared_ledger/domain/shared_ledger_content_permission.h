#pragma once

#include "platform/state/provider.h"

#include <QString>

namespace quillet {

class ProviderContainer;

// Whether the signed-in user may manage a group's content (its categories,
// budgets and entries), by group id: the owner by the access state, else the
// current member's role is "owner" or "admin". True while the members are
// not known or name no current member, so nothing is refused on a guess (the
// backend has the last word). Bound in data/ (it reads the account
// repository). It watches the account, the access state and
// the group's members (their previous values while they reload), so a
// reader that listens renders again when any of them changes.
extern const ValueFamilyProvider<bool, QString> canManageSharedLedgerContentProvider;

// The current answer for one group, for readers that only ask once.
bool canManageSharedLedgerContent(ProviderContainer& container, const QString& groupId);

}  // namespace quillet
