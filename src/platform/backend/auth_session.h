#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <exception>
#include <optional>

namespace quillet {

// The signed-in user as the authentication service describes it. The
// metadata maps are kept as sent, so that callers can apply their own rules
// (display name, avatar, providers).
struct AuthUser {
    QString id;
    QString email;
    QVariantMap userMetadata;
    QVariantMap appMetadata;
    QStringList identityProviders;  // the provider of each identity, in order
};

struct AuthSession {
    QString accessToken;
    QString refreshToken;
    qint64 expiresAtMs = 0;  // when the access token stops being accepted
    AuthUser user;

    // The whole session as text, for the credential store only.
    QByteArray serialize() const;
    static std::optional<AuthSession> deserialize(const QByteArray& text);
};

enum class AuthChangeEvent { initialSession, signedIn, signedOut, tokenRefreshed, userUpdated };

// One event of the authentication-state stream: a change with the session
// after it, or an error (a failed automatic refresh).
struct AuthStateEvent {
    AuthChangeEvent event = AuthChangeEvent::initialSession;
    std::optional<AuthSession> session;
    std::exception_ptr error;

    bool isError() const { return error != nullptr; }
};

}  // namespace quillet
