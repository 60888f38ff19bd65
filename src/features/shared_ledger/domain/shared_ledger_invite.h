#pragma once

#include "base/json.h"

#include <QString>

namespace quillet {

// An invite to a shared group, as the invite procedure answers it.
struct SharedLedgerInvite {
    QString inviteCode;
    QString groupName;

    // `invite_code`, `group_name` and `group_id` must be text and
    // `expires_at` an ISO-8601 text; otherwise an Error is thrown.
    static SharedLedgerInvite fromMap(const Json& row);
    bool operator==(const SharedLedgerInvite&) const = default;
};

}  // namespace quillet
