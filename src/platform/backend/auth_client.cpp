/*
 * Holds the signed-in session: gets tokens from the authentication service, keeps them in memory
 * and in the token store, renews them before they expire and tells listeners about changes. Token
 * grants go through requestToken; adopt then takes the session over and dropSession ends it.
 * Refreshes wanted by the timer, by a request or at start meet in refreshSession, which runs one
 * at a time. An authorizeUrl call has to come before exchangeCodeForSession, because it creates
 * the verifier that the exchange sends.
 */
#include "platform/backend/auth_client.h"

#include "base/fire_and_forget.h"
#include "base/json.h"
#include "base/log.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/backend_http.h"
#include "platform/backend/pkce.h"
#include "platform/backend/token_store.h"
#include "platform/clock/clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const auto kTag = u"BackendAuth";
// An access token this close to its end is refreshed before a request uses it.
constexpr qint64 kExpiryLeewayMs = 10'000;
// The wait after a refresh that failed for a passing reason. runRefresh starts the timer with it,
// as a delay counted from the expiry time could already be over.
constexpr qint64 kRefreshRetryMs = 10'000;

// Goes through JSON text to get from one JSON library's types to Qt's. Anything but an object
// gives an empty map.
QVariantMap toVariantMap(const Json& object) {
    if (!object.is_object()) return {};
    return QJsonDocument::fromJson(dumpJson(object)).object().toVariantMap();
}

AuthUser userFromJson(const Json& json) {
    AuthUser user;
    user.id = jsonString(json.value("id", Json()));
    user.email = jsonString(json.value("email", Json()));
    user.userMetadata = toVariantMap(json.value("user_metadata", Json::object()));
    user.appMetadata = toVariantMap(json.value("app_metadata", Json::object()));
    const Json identities = json.value("identities", Json::array());
    if (identities.is_array()) {
        for (const Json& identity : identities) {
            if (identity.is_object()) user.identityProviders << jsonString(identity.value("provider", Json()));
        }
    }
    return user;
}

// Error bodies come in several shapes, so the code is looked for in "error_code" and then "error",
// the message in "msg", "error_description" and then "message". A body that is no object still
// gives an error carrying the status.
[[noreturn]] void throwAuthError(const HttpReply& reply) {
    const Json body = parseJson(reply.body);
    QString code;
    QString message;
    if (body.is_object()) {
        code = jsonString(body.value("error_code", Json()), jsonString(body.value("error", Json())));
        message = jsonString(body.value("msg", Json()), jsonString(body.value("error_description", Json()),
                                                                   jsonString(body.value("message", Json()))));
    }
    if (message.isEmpty()) message = QStringLiteral("The authentication service answered with status %1").arg(reply.status);
    throw AuthError(reply.status, code, message);
}

}  // namespace

AuthClient::AuthClient(BackendHttp* http, std::unique_ptr<TokenStore> store, int refreshMarginMs, QObject* parent)
    : QObject(parent), _http(http), _store(std::move(store)), _refreshMarginMs(refreshMarginMs) {
    _refreshTimer = Clock::current().createTimer(this);
    // Single shot, because each refresh ends in a new expiry time and the next delay has to be
    // computed from that.
    _refreshTimer->setSingleShot(true);
    connect(_refreshTimer.get(), &Timer::timeout, this, &AuthClient::onRefreshTimer);
}

AuthClient::~AuthClient() = default;

std::optional<AuthUser> AuthClient::currentUser() const {
    if (!_session) return std::nullopt;
    return _session->user;
}

QMetaObject::Connection AuthClient::onAuthStateChange(QObject* context,
                                                       std::function<void(const AuthStateEvent&)> listener) {
    // The listener hears the latest state at once, during this call, and changes after that, so a
    // late subscriber does not have to ask for the current session. The call has to come before
    // the connect, which moves the listener away.
    listener(_latest);
    return connect(this, &AuthClient::authStateChanged, context, std::move(listener));
}

void AuthClient::emitEvent(AuthStateEvent event) {
    // Stored before the signal goes out, so a listener added from within a slot already starts
    // from the new state.
    _latest = event;
    Q_EMIT authStateChanged(_latest);
}

// The initialSession event comes last on each path. A refresh on the way sends its own event
// first: tokenRefreshed when it worked, or signedOut when the service refused the token, followed
// by initialSession without a session.
QCoro::Task<void> AuthClient::restoreSession() {
    const std::optional<QByteArray> stored = co_await _store->load();
    std::optional<AuthSession> session = stored ? AuthSession::deserialize(*stored) : std::nullopt;
    if (!session) {
        emitEvent({AuthChangeEvent::initialSession, std::nullopt, nullptr});
        co_return;
    }
    // Has to be set before the refresh, which takes its refresh token from here.
    _session = session;
    if (Clock::current().nowMillisecondsSinceEpoch() + kExpiryLeewayMs >= session->expiresAtMs) {
        try {
            co_await refreshSession();
        } catch (const AuthRetryableFetchError&) {
            // Offline at start: keep the stored session; the timer tries again.
            scheduleRefresh();
        } catch (const std::exception& error) {
            log::warning(kTag, QStringLiteral("The stored session could not be renewed: ") + QString::fromUtf8(error.what()));
            // Stays false when the refresh failed in some other way and the session was kept; it
            // is true just when the refusal made runRefresh drop it.
            _storedSessionRefused = !_session.has_value();
        }
    } else {
        scheduleRefresh();
    }
    emitEvent({AuthChangeEvent::initialSession, _session, nullptr});
}

QUrl AuthClient::authorizeUrl(const OAuthAuthorizeRequest& request) {
    const PkcePair pkce = PkcePair::generate();
    // Each call replaces the verifier, so only the code from the latest authorize address can be
    // exchanged.
    _codeVerifier = pkce.verifier;
    QList<QPair<QString, QString>> params = request.extraParams;
    params.append({QStringLiteral("provider"), request.provider});
    params.append({QStringLiteral("redirect_to"), request.redirectTo});
    params.append({QStringLiteral("scope"), request.scope});
    params.append({QStringLiteral("code_challenge"), pkce.challenge});
    params.append({QStringLiteral("code_challenge_method"), QStringLiteral("s256")});
    QByteArray query;
    for (const auto& [key, value] : params) {
        if (!query.isEmpty()) query += '&';
        query += QueryEncoding::component(key) + '=' + QueryEncoding::component(value);
    }
    QUrl url = _http->config().baseUrl;
    QString basePath = url.path();
    // Avoids a double slash: a base path of "/api/" gives "/api/auth/v1/authorize".
    if (basePath.endsWith(QLatin1Char('/'))) basePath.chop(1);
    url.setPath(basePath + QStringLiteral("/auth/v1/authorize"));
    // Keys and values are already percent-encoded, and strict mode makes QUrl take them as they
    // are instead of correcting them.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

// Performs one token grant without touching the session; callers pass the result to adopt. With
// retryableErrors, which runRefresh sets, network failures and statuses from 500 up become
// AuthRetryableFetchError, so that an outage does not end the session. Without it a network error
// passes through and a bad status becomes an AuthError.
QCoro::Task<AuthSession> AuthClient::requestToken(QString grantType, QByteArray body, bool retryableErrors) {
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/v1/token");
    request.encodedQuery = {{"grant_type", QueryEncoding::component(grantType)}};
    request.headers = {{"Content-Type", "application/json"}};
    request.body = std::move(body);
    HttpReply reply;
    try {
        reply = co_await _http->send(std::move(request));
    } catch (const NetworkError& error) {
        if (retryableErrors) throw AuthRetryableFetchError(0, error.message());
        throw;
    }
    if (retryableErrors && reply.status >= 500) {
        throw AuthRetryableFetchError(reply.status, QStringLiteral("The authentication service is unavailable"));
    }
    if (!reply.isSuccess()) throwAuthError(reply);
    const Json json = parseJson(reply.body);
    if (!json.is_object() || !json.contains("access_token") || !json.contains("refresh_token")) {
        throw AuthError(reply.status, QStringLiteral("invalid_response"), QStringLiteral("The token answer was incomplete"));
    }
    AuthSession session;
    session.accessToken = jsonString(json["access_token"]);
    session.refreshToken = jsonString(json["refresh_token"]);
    const qint64 expiresIn = static_cast<qint64>(jsonNumber(json.value("expires_in", Json(3600))));
    // The service gives a lifetime in seconds, counted here from the arrival of the answer: 3600,
    // also the default when it is missing, puts the end 3,600,000 ms from now.
    session.expiresAtMs = Clock::current().nowMillisecondsSinceEpoch() + expiresIn * 1000;
    session.user = userFromJson(json.value("user", Json::object()));
    co_return session;
}

QCoro::Task<AuthSession> AuthClient::exchangeCodeForSession(QString authCode) {
    if (_codeVerifier.isEmpty()) {
        throw AuthError(0, QStringLiteral("pkce_verifier_missing"), QStringLiteral("No sign-in is waiting for this code"));
    }
    const Json body = {{"auth_code", toStd(authCode)}, {"code_verifier", toStd(_codeVerifier)}};
    AuthSession session = co_await requestToken(QStringLiteral("pkce"), dumpJson(body), false);
    // Cleared only after the service accepted the code, so a failed exchange leaves the verifier
    // for another try. After success a second exchange throws pkce_verifier_missing.
    _codeVerifier.clear();
    co_await adopt(session, AuthChangeEvent::signedIn);
    co_return session;
}

// Starts a session from a refresh token alone. Listeners get tokenRefreshed, not signedIn.
QCoro::Task<AuthSession> AuthClient::setSession(QString refreshToken) {
    const Json body = {{"refresh_token", toStd(refreshToken)}};
    AuthSession session = co_await requestToken(QStringLiteral("refresh_token"), dumpJson(body), false);
    co_await adopt(session, AuthChangeEvent::tokenRefreshed);
    co_return session;
}

QCoro::Task<AuthSession> AuthClient::signUp(QString email, QString password, QVariantMap userMetadata) {
    Json body = {{"email", toStd(email)}, {"password", toStd(password)}};
    body["data"] = parseJson(QJsonDocument(QJsonObject::fromVariantMap(userMetadata)).toJson(QJsonDocument::Compact));
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/v1/signup");
    request.headers = {{"Content-Type", "application/json"}};
    request.body = dumpJson(body);
    const HttpReply reply = co_await _http->send(std::move(request));
    if (!reply.isSuccess()) throwAuthError(reply);
    // The service signs a new account in at once (no e-mail confirmation).
    AuthSession session = co_await signInWithPassword(email, password);
    co_return session;
}

QCoro::Task<AuthSession> AuthClient::signInWithPassword(QString email, QString password) {
    const Json body = {{"email", toStd(email)}, {"password", toStd(password)}};
    AuthSession session = co_await requestToken(QStringLiteral("password"), dumpJson(body), false);
    co_await adopt(session, AuthChangeEvent::signedIn);
    co_return session;
}

QCoro::Task<AuthSession> AuthClient::refreshSession() {
    if (_refreshing) {
        // One refresh at a time: a refresh token is spent by its first use.
        co_await qCoro(this, &AuthClient::refreshSettled);
        // The waiting caller shares the outcome of the running refresh: its error if there was
        // one, otherwise the session it left behind.
        if (_lastRefreshError) std::rethrow_exception(_lastRefreshError);
        if (!_session) throw AuthError(0, QStringLiteral("session_missing"), QStringLiteral("No session to refresh"));
        co_return AuthSession(*_session);  // a copy: QCoro moves what co_return names
    }
    _refreshing = true;
    // Forgets an earlier failure, which callers waiting for this run would otherwise be given.
    _lastRefreshError = nullptr;
    try {
        AuthSession session = co_await runRefresh();
        // Reset before the signal, so that a resumed waiter asking again starts a new refresh
        // instead of waiting for a signal that has already passed.
        _refreshing = false;
        Q_EMIT refreshSettled();
        co_return session;
    } catch (...) {
        _lastRefreshError = std::current_exception();
    }
    _refreshing = false;
    Q_EMIT refreshSettled();
    std::rethrow_exception(_lastRefreshError);
}

QCoro::Task<AuthSession> AuthClient::runRefresh() {
    if (!_session) throw AuthError(0, QStringLiteral("session_missing"), QStringLiteral("No session to refresh"));
    const Json body = {{"refresh_token", toStd(_session->refreshToken)}};
    try {
        AuthSession session = co_await requestToken(QStringLiteral("refresh_token"), dumpJson(body), true);
        co_await adopt(session, AuthChangeEvent::tokenRefreshed);
        co_return session;
    } catch (const AuthRetryableFetchError& error) {
        log::warning(kTag, QStringLiteral("Session refresh failed, will retry: ") + error.message());
        _refreshTimer->start(kRefreshRetryMs);
        // Repeats the last event kind with the error attached: the session is still there, but
        // listeners learn that renewing it failed.
        emitEvent({_latest.event, _session, std::current_exception()});
        throw;
    } catch (const AuthError& error) {
        // The service no longer knows the refresh token (revoked, spent or
        // expired): the session is over.
        log::warning(kTag, QStringLiteral("Session refresh refused: ") + error.message());
    }
    // Reached only after a refusal, since the other paths return or throw. It stands outside the
    // handler because co_await is not allowed inside a catch block.
    co_await dropSession();
    throw AuthError(401, QStringLiteral("session_expired"), QStringLiteral("The session has ended; sign in again"));
}

bool AuthClient::systemCredentialStoreUnavailable() const { return _store->systemCredentialStoreUnavailable(); }

QCoro::Task<void> AuthClient::signOut() {
    // Also gives up a browser sign-in still under way: a code arriving later finds no verifier and
    // is rejected.
    _codeVerifier.clear();
    if (_session) {
        HttpRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/auth/v1/logout");
        request.bearerToken = _session->accessToken;
        try {
            const HttpReply reply = co_await _http->send(std::move(request));
            // 401 and 404 pass without a warning. Whatever the service answers, and even when it
            // cannot be reached, the local session is dropped below.
            if (!reply.isSuccess() && reply.status != 401 && reply.status != 404) {
                log::warning(kTag, QStringLiteral("Sign-out on the service answered %1").arg(reply.status));
            }
        } catch (const std::exception& error) {
            log::warning(kTag, QStringLiteral("Sign-out on the service failed: ") + QString::fromUtf8(error.what()));
        }
    }
    co_await dropSession();
}

QCoro::Task<void> AuthClient::adopt(AuthSession session, AuthChangeEvent event) {
    // Set before the save is awaited, so requests made in the meantime already use the new token.
    // The event waits until the save was tried and the timer is armed.
    _session = session;
    try {
        co_await _store->save(session.serialize());
    } catch (const std::exception& error) {
        // The sign-in stands for this run; only the next start asks again.
        log::warning(kTag, QStringLiteral("The session could not be stored: ") + QString::fromUtf8(error.what()));
    }
    scheduleRefresh();
    emitEvent({event, _session, nullptr});
}

QCoro::Task<void> AuthClient::dropSession() {
    _refreshTimer->stop();
    // Noted before the reset, to decide about the event at the end. Signing out again when already
    // signed out sends nothing more.
    const bool hadSession = _session.has_value();
    _session.reset();
    try {
        co_await _store->clear();
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("The stored session could not be removed: ") + QString::fromUtf8(error.what()));
    }
    if (hadSession || _latest.event != AuthChangeEvent::signedOut) emitEvent({AuthChangeEvent::signedOut, std::nullopt, nullptr});
}

void AuthClient::scheduleRefresh() {
    if (!_session) return;
    // With 3,600,000 ms left and a margin of 60,000 the timer fires after 3,540,000 ms. Once the
    // margin has been reached the result is zero or less, and the refresh runs as soon as the
    // event loop allows.
    const qint64 due = _session->expiresAtMs - _refreshMarginMs - Clock::current().nowMillisecondsSinceEpoch();
    _refreshTimer->start(std::max<qint64>(due, 0));
}

void AuthClient::onRefreshTimer() {
    // A refresh already running sets the timer itself, through adopt or the retry delay, so this
    // tick can be dropped.
    if (!_session || _refreshing) return;
    fireAndForget(
        [](QPointer<AuthClient> self) -> QCoro::Task<> {
            // The task is detached from its caller, so it holds a QPointer and checks that the
            // client still exists before it starts.
            if (!self) co_return;
            try {
                co_await self->refreshSession();
            } catch (const std::exception&) {
                // Reported on the state stream (and retried when transient).
            }
        }(this),
        QStringLiteral("BackendAuth"));
}

// Gives an empty string when nobody is signed in. With 9 seconds left the token is renewed first,
// with 11 it is used as it is. A failed refresh throws to the caller, so the request is not sent
// with an expired token.
QCoro::Task<QString> AuthClient::accessTokenForRequest() {
    if (!_session) co_return QString();
    if (Clock::current().nowMillisecondsSinceEpoch() + kExpiryLeewayMs >= _session->expiresAtMs) {
        const AuthSession refreshed = co_await refreshSession();
        co_return refreshed.accessToken;
    }
    co_return QString(_session->accessToken);  // a copy: QCoro moves what co_return names
}

}  // namespace quillet
