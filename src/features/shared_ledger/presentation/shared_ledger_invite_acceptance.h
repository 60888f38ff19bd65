#pragma once

#include "base/result.h"
#include "features/shared_ledger/domain/shared_ledger_group.h"

#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;

// A one-line outcome of a shared-ledger action: its text and whether it is
// told as a success (green) or a failure (red); a neutral one (a claim, a
// rename) in the default colour.
struct SharedLedgerOutcome {
    QString text;
    bool success = false;
    bool neutral = false;
    bool operator==(const SharedLedgerOutcome&) const = default;
};

// Joins with the code as typed (the repository trims it and keeps its case)
// and, once joined, makes the group the stored choice. The repository's
// result comes back unchanged; a failed preferences write throws.
QCoro::Task<Result<SharedLedgerGroup>> acceptSharedLedgerInvite(ProviderContainer& container, QString inviteCode);

// What a join tells the user, in the current language. Refusals are told
// apart by the words in their message, "group_full" before
// "invite_not_active"; any other failure gets the generic text.
SharedLedgerOutcome sharedLedgerInviteAcceptOutcome(const Result<SharedLedgerGroup>& result);

// The refusal of a group that holds as many members as it may.
QString sharedLedgerFullText();

// The outcome of creating a ledger; a failure never shows the repository's text.
SharedLedgerOutcome sharedLedgerCreateOutcome(bool created);

}  // namespace quillet
