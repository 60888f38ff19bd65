#pragma once

#include <QDateTime>
#include <QMetaType>

#include <optional>

namespace quillet {

// What the push service tells the desktop session about the backend's view
// of it: the session ended (the push session is off), or it was confirmed
// with its expiry.
struct SyncPushSessionEvent {
    enum class Kind { sessionExpired, sessionExtended };

    Kind kind = Kind::sessionExpired;
    QDateTime occurredAt;                // local time when raised
    std::optional<QDateTime> expiresAt;  // set for sessionExtended

    bool isExpired() const { return kind == Kind::sessionExpired; }
};

}  // namespace quillet

Q_DECLARE_METATYPE(quillet::SyncPushSessionEvent)
