#pragma once

#include "platform/backend/auth_session.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorofwd.h>

namespace quillet {

class BackendHttp;
class Timer;
class TokenStore;

// What an authorize address asks for. The extra parameters come first, in
// their order, then provider, redirect_to and scope, then the PKCE challenge.
struct OAuthAuthorizeRequest {
    QString provider;
    QString redirectTo;
    QString scope;
    QList<QPair<QString, QString>> extraParams;
};

// The authentication side of the backend client: sessions, their automatic
// refresh, and the authentication-state stream. Tokens go to the TokenStore,
// never to a log or the preferences.
class AuthClient : public QObject {
    Q_OBJECT
public:
    AuthClient(BackendHttp* http, std::unique_ptr<TokenStore> store, int refreshMarginMs, QObject* parent = nullptr);
    ~AuthClient() override;

    // Loads the stored session at start-up (refreshing it when it has expired)
    // and emits initialSession.
    QCoro::Task<void> restoreSession();

    // Starts a new sign-in attempt: a fresh verifier replaces any earlier one,
    // so a callback of an older attempt can no longer be exchanged.
    QUrl authorizeUrl(const OAuthAuthorizeRequest& request);
    bool hasPendingSignIn() const { return !_codeVerifier.isEmpty(); }

    // Exchanges the code of the waiting attempt with its verifier (signedIn).
    // Fails with AuthError when no attempt is waiting.
    QCoro::Task<AuthSession> exchangeCodeForSession(QString authCode);
    // Sets the session from a refresh token, as a callback with fragment
    // tokens carries (tokenRefreshed).
    QCoro::Task<AuthSession> setSession(QString refreshToken);
    QCoro::Task<AuthSession> signUp(QString email, QString password, QVariantMap userMetadata = {});
    QCoro::Task<AuthSession> signInWithPassword(QString email, QString password);
    QCoro::Task<AuthSession> refreshSession();
    // Ends the session on the service (best effort) and here (always).
    QCoro::Task<void> signOut();

    std::optional<AuthSession> currentSession() const { return _session; }
    // The session found at start-up was refused by the service (it had ended
    // there), as against no session being stored at all.
    bool storedSessionRefused() const { return _storedSessionRefused; }
    // The session is kept in a private file: no system credential store answered.
    bool systemCredentialStoreUnavailable() const;
    std::optional<AuthUser> currentUser() const;

    // The stream: a listener gets the latest event at once, then every change,
    // for as long as `context` lives.
    const AuthStateEvent& latestEvent() const { return _latest; }
    QMetaObject::Connection onAuthStateChange(QObject* context, std::function<void(const AuthStateEvent&)> listener);

    // The token to send with a request: refreshed first when it has expired
    // (or is about to); empty without a session.
    QCoro::Task<QString> accessTokenForRequest();

Q_SIGNALS:
    void authStateChanged(const quillet::AuthStateEvent& event);
    void refreshSettled();

private:
    QCoro::Task<AuthSession> requestToken(QString grantType, QByteArray body, bool retryableErrors);
    QCoro::Task<AuthSession> runRefresh();
    QCoro::Task<void> adopt(AuthSession session, AuthChangeEvent event);
    QCoro::Task<void> dropSession();
    void emitEvent(AuthStateEvent event);
    void scheduleRefresh();
    void onRefreshTimer();

    BackendHttp* _http;
    std::unique_ptr<TokenStore> _store;
    int _refreshMarginMs;
    std::optional<AuthSession> _session;
    QString _codeVerifier;
    AuthStateEvent _latest;
    std::unique_ptr<Timer> _refreshTimer;
    bool _refreshing = false;
    bool _storedSessionRefused = false;
    std::exception_ptr _lastRefreshError;
};

}  // namespace quillet
