#pragma once

#include <QDateTime>
#include <QString>

namespace quillet {

// One row of `desktop_sessions`: an approved pairing of this PC with the
// account. It has no value equality on purpose: two reads of the same row are
// two entities, and the session state compares them by identity.
struct DesktopSessionEntity {
    QString id;  // empty when the column is null
    QString userId;
    QString deviceId;
    QDateTime createdAt;
    QDateTime expiresAt;

    bool isExpired() const;
    // Whole minutes until the expiry, truncated, clamped to 0..9999.
    int remainingMinutes() const;
};

}  // namespace quillet
