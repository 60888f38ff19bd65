#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

namespace quillet {

// A pairing code as `generate_pairing_code` hands it out: the code the phone
// must approve, when it was made and when it stops being accepted.
struct PairingCodeEntity {
    QString code;
    QDateTime createdAt;
    QDateTime expiresAt;  // local time

    // From the procedure's first row (`out_code`, `out_expires_at`, optional
    // `out_created_at`). Without a creation time the code counts as made 300
    // seconds before it expires. Throws Error when the code or the expiry is
    // missing or unreadable.
    static PairingCodeEntity fromGenerateRpcRow(const Json& row);
};

}  // namespace quillet
