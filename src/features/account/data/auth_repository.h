#pragma once

#include "core/constants/network_messages.h"
#include "core/auth/retryable_auth_error_filter.h"
#include "base/result.h"
#include "features/account/domain/account_entity.h"
#include "features/account/domain/desktop_session_entity.h"
#include "features/account/domain/pairing_code_entity.h"
#include "platform/backend/auth_session.h"
#include "platform/state/provider.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BackendClient;
class WebAuthenticator;

// What a look at this PC's desktop session found. `noAnswer` (offline, a
// time-out, a 5xx) is kept apart from `none`: a session must not end because
// the network dropped.
struct DesktopSessionLookup {
    enum class Outcome { found, none, noAnswer };
    Outcome outcome = Outcome::none;
    std::shared_ptr<const DesktopSessionEntity> session;  // set when found
};

// The one gateway of the desktop to the backend's authentication and to the
// tables of the desktop login and session (`desktop_sessions`,
// `desktop_logins`, `user_devices`, `pairing_codes`, `generate_pairing_code`).
// It keeps no state besides a sign-in attempt number: every call reads the
// signed-in user from the client at that moment.
class AuthRepository {
public:
    struct Dependencies {
        BackendClient* client = nullptr;
        // The sign-in window: the system browser in the application, a
        // redirect-following one against the development backend.
        std::shared_ptr<WebAuthenticator> authenticator;
        // This device's identifier (signOut removes its device row).
        std::function<QString()> deviceId;
        // The computer's name for `desktop_logins`; the host name by default.
        std::function<QString()> deviceName;
    };

    static inline const QString kCallbackScheme = QStringLiteral("tallibo");
    static inline const QString kNetworkUnstableMessage = quillet::kNetworkUnstableMessage;
    static constexpr qint64 kDesktopLoginSeconds = 2'592'000;  // 30 days

    explicit AuthRepository(Dependencies dependencies);
    ~AuthRepository();

    BackendClient& client() const { return *_dependencies.client; }

    // True when a backend session was set; every failure (a closed window
    // included) is logged and gives false.
    QCoro::Task<bool> signInWithGoogle();
    QCoro::Task<bool> signInWithKakao();
    // Ends this user's desktop sessions and logins and this device's row
    // (each best effort), then signs out of the backend.
    QCoro::Task<VoidResult> signOut();
    // Told when no browser could show a sign-in page (the address to open by hand).
    void setSignInPageNotOpenedHandler(std::function<void(const QUrl&)> handler);
    // True while signOut() ends the backend session, so listeners can tell
    // this app's own sign-out from a session that was lost.
    bool isSigningOut() const { return _signingOut; }

    std::optional<AuthUser> currentUser() const;
    // The sign-in kept from the last run was refused at start-up: it expired.
    bool storedSignInExpired() const;
    std::optional<AccountEntity> currentAccount() const;
    // The authentication-state stream without retryable refresh errors; the
    // listener gets the latest event at once, then every change, while
    // `context` lives.
    QMetaObject::Connection authStateChanges(QObject* context, AuthStateListener listener) const;

    QCoro::Task<void> registerMobileDevice(QString deviceId);
    QCoro::Task<std::optional<DesktopSessionEntity>> getDesktopSession(QString deviceId);
    QCoro::Task<DesktopSessionLookup> lookUpDesktopSession(QString deviceId);
    // The row's `status` and `approved_by`, or none.
    QCoro::Task<std::optional<Json>> checkPairingCodeStatus(QString code);
    QCoro::Task<Result<PairingCodeEntity>> createPairingCode(QString deviceId);
    // Throws NetworkError (a time-out included) so that callers can tell a
    // slow network from a refusal; other errors give false.
    QCoro::Task<bool> hasLinkedMobileAccount(QString userId);
    // Throws NetworkError as above; other errors give false.
    QCoro::Task<bool> createDesktopLogin(QString deviceId, QString userId);
    // The new expiry (UTC), or none without a user or when the update failed.
    QCoro::Task<std::optional<QDateTime>> renewDesktopLogin(QString deviceId);
    QCoro::Task<void> deactivateDesktopSession(QString deviceId);
    QCoro::Task<VoidResult> deactivateAllDesktopSessionsForCurrentUser();

    // The signed-in account as the screens show it.
    static AccountEntity accountFromUser(const AuthUser& user);
    // The user's providers in order without repeats; [google] when none.
    static QList<AuthProvider> parseProviders(const AuthUser& user);
    static DesktopSessionEntity sessionFromRow(const Json& row);

private:
    QCoro::Task<bool> desktopOAuth(QString provider, QString scope, QList<QPair<QString, QString>> extraParams);
    QCoro::Task<bool> adoptCallback(QUrl callback);
    std::optional<QString> currentUserId() const;
    QString deviceName() const;

    Dependencies _dependencies;
    quint64 _signInAttempt = 0;
    bool _signingOut = false;
};

// One repository over the backend client that start-up initialised. Start-up
// overrides it with the real client and window; reading it without that
// override fails.
extern const Provider<AuthRepository> authRepositoryProvider;

}  // namespace quillet
