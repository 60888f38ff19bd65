#pragma once

#include "base/result.h"
#include "features/shared_ledger/domain/shared_ledger_invite.h"
#include "features/shared_ledger/presentation/shared_ledger_invite_acceptance.h"

#include <QString>

namespace quillet {

// What the actions of a group's detail page say, in the current language.
// Refusals are told apart only by the words in their message; any other
// failure gets the action's generic text.
namespace SharedLedgerGroupActionTexts {

QString cancel();

// Leaving (a member) or deleting (the owner): the dialog and its outcome.
struct LeaveOrDelete {
    QString title;  // also the red confirm button's label
    QString question;
    QString note;
    QString success;
    QString failure;
};
LeaveOrDelete leaveOrDelete(bool owner, const QString& groupName);

QString claimTitle();
QString claimQuestion(const QString& groupName);
// "owner_still_active" before "admin_priority"; a success in the default colour.
SharedLedgerOutcome claimOutcome(const Result<void>& result);

// A not-authorized refusal names who may rename; any other, "invalid_group_name"
// too, the generic text; a success in the default colour.
SharedLedgerOutcome renameOutcome(const Result<void>& result);

// "group_full" names the full group; anything else the generic text.
SharedLedgerOutcome inviteFailure(const QString& message);
// Name, link (the code trimmed, in capitals) and the code as returned, on three lines.
QString inviteShareText(const SharedLedgerInvite& invite);

// "owner", "admin", and Member for any other word.
QString memberRoleLabel(const QString& role);
// The label, with " · You" on the signed-in account's row.
QString memberSubtitle(const QString& role, bool isCurrentUser);

}  // namespace SharedLedgerGroupActionTexts

}  // namespace quillet
