/*
 * Gives accounts, providers and the account page's state their text forms, and measures a desktop
 * session against the replaceable clock.
 */
#include "features/account/domain/account_entity.h"

#include "features/account/domain/desktop_session_entity.h"
#include "platform/clock/clock.h"

#include <algorithm>

namespace quillet {

QString authProviderDisplayName(AuthProvider provider) {
    return provider == AuthProvider::kakao ? QStringLiteral("Kakao") : QStringLiteral("Google");
}

AuthProvider authProviderFromString(const QString& name) {
    return name.toLower() == QLatin1String("kakao") ? AuthProvider::kakao : AuthProvider::google;
}

QString AccountEntity::toString() const {
    const auto orNull = [](const std::optional<QString>& value) { return value.value_or(QStringLiteral("null")); };
    // One arg() call with all five values fills the places in a single pass, so a display name
    // that contains "%1" is printed as it is.
    return QStringLiteral("AccountEntity(id: %1, email: %2, displayName: %3, avatarUrl: %4, provider: AuthProvider.%5)")
        .arg(id, email, orNull(displayName), orNull(avatarUrl),
             provider == AuthProvider::kakao ? QStringLiteral("kakao") : QStringLiteral("google"));
}

// Strictly later: at the exact moment of expiry the session still counts as live.
bool DesktopSessionEntity::isExpired() const { return Clock::current().now() > expiresAt; }

int DesktopSessionEntity::remainingMinutes() const {
    // 119 seconds left give 1 and 59 give 0, so 0 minutes does not yet mean expired.
    const qint64 minutes = Clock::current().now().secsTo(expiresAt) / 60;  // truncates toward zero
    return static_cast<int>(std::clamp<qint64>(minutes, 0, 9999));
}

}  // namespace quillet

#include "features/account/domain/account_ui_state.h"

namespace quillet {

QString accountUiStateText(const AccountUiState& state) {
    if (std::holds_alternative<AccountLoading>(state)) return QStringLiteral("AccountUiState.loading()");
    if (std::holds_alternative<AccountNotLinked>(state)) return QStringLiteral("AccountUiState.notLinked()");
    // With the other two ruled out, std::get cannot throw here; a fourth alternative would need
    // its own test above.
    return QStringLiteral("AccountUiState.linked(account: %1)").arg(std::get<AccountLinked>(state).account.toString());
}

}  // namespace quillet
