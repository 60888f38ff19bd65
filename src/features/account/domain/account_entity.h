#pragma once

#include <QString>

#include <optional>

namespace quillet {

// The providers a person can sign in with, in the order the screens list them.
enum class AuthProvider { google, kakao };

// "Google" or "Kakao", as the account screen shows it.
QString authProviderDisplayName(AuthProvider provider);
// "kakao" (any case) gives kakao; every other name gives google.
AuthProvider authProviderFromString(const QString& name);

// The signed-in account as the screens show it; read from the backend user
// of the current session.
struct AccountEntity {
    QString id;
    QString email;  // empty when the user has none
    std::optional<QString> displayName;
    std::optional<QString> avatarUrl;
    AuthProvider provider = AuthProvider::google;

    bool operator==(const AccountEntity&) const = default;
    QString toString() const;
};

}  // namespace quillet
