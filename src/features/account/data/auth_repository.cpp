/*
 * Signs the user in through a browser OAuth round trip and keeps the backend's device, login and
 * desktop session rows in step with that sign-in. Both sign-in entry points run through
 * desktopOAuth, which waits for the callback address and hands it to adoptCallback, where the auth
 * client turns a code or a refresh token into a session. Who is signed in is read from that client
 * on each call, so the row methods that need the current user do nothing without one. Failures are
 * logged and returned as false, an empty value or a Failure, but hasLinkedMobileAccount and
 * createDesktopLogin raise network errors again.
 */
#include "features/account/data/auth_repository.h"

#include "base/error.h"
#include "base/log.h"
#include "core/time/instant.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/clock/clock.h"
#include "platform/webauth/web_authenticator.h"

#include <QHostInfo>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace quillet {

// There is no default repository: reading this provider before start-up has overridden it throws,
// and signedInAccountUserId turns that exception into "nobody signed in".
const Provider<AuthRepository> authRepositoryProvider{
    [](Ref&) -> std::shared_ptr<AuthRepository> {
        throw std::logic_error("authRepositoryProvider must be overridden at start-up");
    },
    QStringLiteral("authRepositoryProvider")};

namespace {

constexpr QStringView kTag = u"Auth";
// Both limits are passed per request. The longer one also covers the read in
// hasLinkedMobileAccount, while signOut, registerMobileDevice and
// deactivateAllDesktopSessionsForCurrentUser set no limit of their own.
constexpr int kReadTimeoutMs = 8000;
constexpr int kWriteTimeoutMs = 15000;

// Sessions and logins end differently: a row in desktop_sessions stays and has is_active switched
// off, while rows in desktop_logins and user_devices are deleted.
const QString kDesktopSessions = QStringLiteral("desktop_sessions");
const QString kDesktopLogins = QStringLiteral("desktop_logins");
const QString kUserDevices = QStringLiteral("user_devices");
const QString kPairingCodes = QStringLiteral("pairing_codes");

// The desktop's own row in `user_devices`: anything but "android" or "ios",
// so that it is never taken for a phone of the account.
const QString kDesktopPlatform = QStringLiteral("desktop");

// Times the mobile edition reads back: UTC with fraction digits and "Z".
QString utcText(qint64 ms) { return Instant::fromMillisecondsSinceEpoch(ms, true).toIso8601(); }
// Callers read the clock once per operation and pass the value on, so that the times written into
// one row agree with each other.
qint64 nowMs() { return Clock::current().nowMillisecondsSinceEpoch(); }

// A login step that got no answer is raised again, so that the caller can
// tell a slow network from a refusal; the log says which of the two it was.
void logNetworkFailure(const QString& step, const NetworkError& error) {
    // TimeoutError derives from NetworkError, so a handler for NetworkError receives both and only
    // the dynamic type tells them apart.
    if (dynamic_cast<const TimeoutError*>(&error)) {
        log::warning(kTag, step + QStringLiteral(" timed out"));
    } else {
        log::warning(kTag, step + QStringLiteral(" failed: ") + messageOf(error));
    }
}

// As the body of an update this changes the flag alone; user, device and times of the session row
// stay as they were.
Json inactive() { return Json{{"is_active", false}}; }

// Logins and device rows are one per user and device. (Built outside the
// coroutines: GCC 12 rejects this braced list inside a coroutine body.)
UpsertOptions byUserAndDevice() { return UpsertOptions{{QStringLiteral("user_id"), QStringLiteral("device_id")}}; }

// Row bodies, likewise built outside the coroutines.
Json deviceRow(const QString& userId, const QString& deviceId, qint64 now) {
    // The row is upserted on user and device, so registering the same pair again refreshes
    // last_seen_at and adds no second row.
    return Json{{"user_id", toStd(userId)},
                {"device_id", toStd(deviceId)},
                {"platform", toStd(kDesktopPlatform)},
                {"last_seen_at", toStd(utcText(now))}};
}
Json pairingCodeArgs(const QString& deviceId, const QString& userId) {
    // The arguments of generate_pairing_code go by name, so the keys have to match the function's
    // parameters while their order does not matter.
    return Json{{"p_device_id", toStd(deviceId)}, {"p_user_id", toStd(userId)}};
}
Json loginRow(const QString& deviceId, const QString& userId, const QString& deviceName, qint64 now, qint64 loginSeconds) {
    // The login length is in seconds and the clock in milliseconds: with now at 1,000,000 and a
    // length of 60, the login expires at 1,060,000. The renewal and creation times start out
    // equal, both taken from now.
    return Json{{"device_id", toStd(deviceId)},
                {"user_id", toStd(userId)},
                {"login_method", "oauth"},
                {"login_expires_at", toStd(utcText(now + loginSeconds * 1000))},
                {"last_renewed_at", toStd(utcText(now))},
                {"created_at", toStd(utcText(now))},
                {"device_name", toStd(deviceName)}};
}
Json renewal(qint64 now, qint64 expiry) {
    // created_at is left out on purpose of the update: a renewal moves the expiry and the renewal
    // time, and the row keeps the time of the login itself.
    return Json{{"login_expires_at", toStd(utcText(expiry))}, {"last_renewed_at", toStd(utcText(now))}};
}
// The platforms that count as a phone in hasLinkedMobileAccount. Adding kDesktopPlatform here
// would make the desktop's own device row pass for a linked phone.
std::vector<Json> phonePlatforms() { return {Json("android"), Json("ios")}; }

// Takes the first of the two keys that holds a string. A missing key yields an invalid QVariant
// and a number has another type, so both fall through to the fallback; an empty string is still a
// string and is returned as it is.
std::optional<QString> metadataText(const QVariantMap& metadata, const char* key, const char* fallbackKey) {
    for (const char* name : {key, fallbackKey}) {
        const QVariant value = metadata.value(QLatin1String(name));
        if (value.typeId() == QMetaType::QString) return value.toString();
    }
    return std::nullopt;
}

// A time that is missing or cannot be parsed throws instead of becoming an invalid QDateTime, so
// no session entity exists without both of its times. lookUpDesktopSession catches the error and
// reports no session.
QDateTime requiredRowTime(const Json& row, const char* key) {
    const std::optional<Instant> parsed = Instant::parse(jsonString(row.value(key, Json())));
    if (!parsed) throw Error(QStringLiteral("desktop session has no valid %1").arg(QLatin1String(key)));
    return parsed->toDateTime();
}

}  // namespace

AuthRepository::AuthRepository(Dependencies dependencies) : _dependencies(std::move(dependencies)) {}
AuthRepository::~AuthRepository() = default;

// ---- sign-in -------------------------------------------------------------

QCoro::Task<bool> AuthRepository::signInWithGoogle() {
    QString failure;
    QList<QPair<QString, QString>> extraParams;
    // With this prompt Google shows its account chooser even when the browser is already signed in
    // to a single account.
    extraParams.append({QStringLiteral("prompt"), QStringLiteral("select_account")});
    try {
        // The task is awaited inside the try because an exception from a coroutine surfaces at the
        // co_await; returning after a bare call would bypass the handler.
        co_return co_await desktopOAuth(QStringLiteral("google"), QStringLiteral("email"), extraParams);
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kTag, QStringLiteral("Google sign-in failed: ") + failure);
    co_return false;
}

QCoro::Task<bool> AuthRepository::signInWithKakao() {
    QString failure;
    try {
        // Kakao names its email scope account_email, and the account prompt sent to Google is not
        // passed here.
        co_return co_await desktopOAuth(QStringLiteral("kakao"), QStringLiteral("account_email"), QList<QPair<QString, QString>>());
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kTag, QStringLiteral("Kakao sign-in failed: ") + failure);
    co_return false;
}

// The strings and the list are taken by value because the coroutine suspends while the browser is
// open. References to the caller's temporaries could dangle by the time it resumes.
QCoro::Task<bool> AuthRepository::desktopOAuth(QString provider, QString scope,
                                               QList<QPair<QString, QString>> extraParams) {
    // Each attempt has its own number and its own PKCE verifier (kept by the
    // client, which puts the S256 challenge into the address). A callback
    // that comes back after a newer attempt started is not taken.
    const quint64 attempt = ++_signInAttempt;
    QString failure;
    try {
        // The trailing slash is removed first, since the appended path begins with one and the
        // address would otherwise contain two in a row.
        const QString redirectTo = client().config().baseUrl.toString(QUrl::StripTrailingSlash) +
                                   QStringLiteral("/functions/v1/desktop-oauth-callback");
        const QUrl authorize = client().auth().authorizeUrl({provider, redirectTo, scope, extraParams});
        log::info(kTag, QStringLiteral("Desktop OAuth URL: ") + authorize.toString(QUrl::FullyEncoded));
        // The authenticator is an optional dependency. Without one the attempt ends in the handler
        // below as an ordinary failed sign-in.
        if (!_dependencies.authenticator) throw Error(QStringLiteral("no sign-in window"));
        const QUrl callback = co_await _dependencies.authenticator->authenticate(authorize, kCallbackScheme);
        // Only the address without query and fragment: they carry the code or tokens.
        log::info(kTag, QStringLiteral("Desktop OAuth callback: ") + log::redactedUrl(callback.toString()));
        // Other attempts can start during the wait above. If attempt 1 is waiting when attempt 2
        // raises the counter to 2, the callback of attempt 1 finds 1 != 2 and returns false. The
        // check has to come before adoptCallback, which would otherwise change the client's
        // session.
        if (attempt != _signInAttempt) {
            log::warning(kTag, QStringLiteral("Desktop OAuth: callback of an earlier sign-in ignored"));
            co_return false;
        }
        // A refused code or token throws out of this await and is logged below, so true is
        // returned only once the client has accepted the session.
        const bool adopted = co_await adoptCallback(callback);
        co_return adopted;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kTag, QStringLiteral("Desktop OAuth failed: ") + failure);
    co_return false;
}

// A code in the query takes precedence over tokens in the fragment. False means that the address
// held neither in usable form; an exchange that fails throws to desktopOAuth instead.
QCoro::Task<bool> AuthRepository::adoptCallback(QUrl callback) {
    const QUrlQuery query(callback);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (!code.isEmpty()) {
        log::info(kTag, QStringLiteral("Desktop OAuth: exchanging code for session"));
        co_await client().auth().exchangeCodeForSession(code);
        co_return true;
    }
    // The fragment has the form of a query string and is parsed as one. It stays encoded until it
    // is split, so that an encoded "&" or "=" inside a token cannot break the pairs apart; each
    // value is decoded when it is read.
    const QString fragment = callback.fragment(QUrl::FullyEncoded);
    if (!fragment.isEmpty()) {
        const QUrlQuery tokens(fragment);
        const QString refreshToken = tokens.queryItemValue(QStringLiteral("refresh_token"), QUrl::FullyDecoded);
        // The access token only has to be present. The session is set up from the refresh token,
        // so a fragment without one is not enough.
        if (tokens.hasQueryItem(QStringLiteral("access_token")) && !refreshToken.isEmpty()) {
            log::info(kTag, QStringLiteral("Desktop OAuth: setting session from fragment tokens"));
            co_await client().auth().setSession(refreshToken);
            co_return true;
        }
    }
    log::warning(kTag, QStringLiteral("Desktop OAuth: no code or access_token in callback URL"));
    co_return false;
}

// The rows are cleaned up before the auth sign-out, while the user's id and session are still
// there. Each cleanup has its own try, so one that fails is logged and the next still runs; only
// the auth sign-out decides the result.
QCoro::Task<VoidResult> AuthRepository::signOut() {
    if (const std::optional<QString> user = currentUserId()) {
        try {
            // There is no device filter, so this ends the user's sessions on every PC, and the
            // next request removes the logins likewise. Only the device row further down is
            // limited to this device.
            co_await client().from(kDesktopSessions).update(inactive()).eq(QStringLiteral("user_id"), toStd(*user)).execute();
        } catch (const std::exception& error) {
            log::warning(kTag, QStringLiteral("Desktop sessions cleanup failed: ") + messageOf(error));
        }
        try {
            co_await client().from(kDesktopLogins).remove().eq(QStringLiteral("user_id"), toStd(*user)).execute();
        } catch (const std::exception& error) {
            log::warning(kTag, QStringLiteral("Desktop logins cleanup failed: ") + messageOf(error));
        }
        try {
            const QString deviceId = _dependencies.deviceId ? _dependencies.deviceId() : QString();
            co_await client()
                .from(kUserDevices)
                .remove()
                .eq(QStringLiteral("user_id"), toStd(*user))
                .eq(QStringLiteral("device_id"), toStd(deviceId))
                .execute();
        } catch (const std::exception& error) {
            log::warning(kTag, QStringLiteral("User devices cleanup failed: ") + messageOf(error));
        }
    }
    std::optional<Failure> failure;
    // The flag is up only while the client signs out. Success and failure both lower it, and a new
    // way out of this block must do the same or it stays set.
    _signingOut = true;
    try {
        co_await client().auth().signOut();
        _signingOut = false;
    } catch (const std::exception& error) {
        _signingOut = false;
        log::warning(kTag, QStringLiteral("Sign out failed: ") + messageOf(error));
        // Built inside the handler, because the exception it describes is no longer current once
        // the handler has ended.
        failure = failureFromCurrent(QStringLiteral("로그아웃에 실패했습니다: "));
    }
    if (failure) co_return *failure;
    co_return ok();
}

// ---- who is signed in ----------------------------------------------------

std::optional<AuthUser> AuthRepository::currentUser() const { return client().auth().currentUser(); }

// Without an authenticator the handler is dropped, and nothing remembers it for later.
void AuthRepository::setSignInPageNotOpenedHandler(std::function<void(const QUrl&)> handler) {
    if (_dependencies.authenticator) _dependencies.authenticator->setPageNotOpenedHandler(std::move(handler));
}

bool AuthRepository::storedSignInExpired() const { return client().auth().storedSessionRefused(); }

// A user with an empty id counts as nobody, so callers that get a value can use it as a row filter
// without checking it again.
std::optional<QString> AuthRepository::currentUserId() const {
    const std::optional<AuthUser> user = currentUser();
    if (!user || user->id.isEmpty()) return std::nullopt;
    return user->id;
}

std::optional<AccountEntity> AuthRepository::currentAccount() const {
    const std::optional<AuthUser> user = currentUser();
    if (!user) return std::nullopt;
    return accountFromUser(*user);
}

// The listener is wrapped in filterRetryableAuthErrors before it is registered, so it does not
// receive the client's events directly. The returned connection can be used to disconnect it.
QMetaObject::Connection AuthRepository::authStateChanges(QObject* context, AuthStateListener listener) const {
    return client().auth().onAuthStateChange(context, filterRetryableAuthErrors(std::move(listener)));
}

// Collects providers from three places in order: the identities, the "providers" list and the
// single "provider" entry. Duplicates are dropped and the first sighting sets the position, so an
// identity kakao with a list of google and kakao gives kakao, google. The result is never empty,
// because google stands in when nothing was found.
QList<AuthProvider> AuthRepository::parseProviders(const AuthUser& user) {
    QList<AuthProvider> providers;
    const auto add = [&providers](AuthProvider provider) {
        if (!providers.contains(provider)) providers.append(provider);
    };
    for (const QString& name : user.identityProviders) add(authProviderFromString(name));
    const QVariant listed = user.appMetadata.value(QStringLiteral("providers"));
    // The list may arrive as either Qt list type and toList reads both. A plain string under this
    // key is not taken for a list.
    if (listed.typeId() == QMetaType::QVariantList || listed.typeId() == QMetaType::QStringList) {
        for (const QVariant& name : listed.toList()) add(authProviderFromString(name.toString()));
    }
    const QVariant main = user.appMetadata.value(QStringLiteral("provider"));
    if (main.typeId() == QMetaType::QString) add(authProviderFromString(main.toString()));
    if (providers.isEmpty()) providers.append(AuthProvider::google);
    return providers;
}

AccountEntity AuthRepository::accountFromUser(const AuthUser& user) {
    const QList<AuthProvider> providers = parseProviders(user);
    // front() relies on parseProviders returning at least one entry. This first choice holds only
    // when the metadata declares no provider: with kakao, google in the list and google declared,
    // the account gets google.
    AuthProvider mainProvider = providers.front();
    const QVariant declared = user.appMetadata.value(QStringLiteral("provider"));
    if (declared.typeId() == QMetaType::QString && providers.contains(authProviderFromString(declared.toString()))) {
        mainProvider = authProviderFromString(declared.toString());
    }
    return AccountEntity{user.id, user.email, metadataText(user.userMetadata, "full_name", "name"),
                         metadataText(user.userMetadata, "avatar_url", "picture"), mainProvider};
}

// ---- devices and desktop sessions -----------------------------------------

QCoro::Task<void> AuthRepository::registerMobileDevice(QString deviceId) {
    const std::optional<QString> user = currentUserId();
    if (!user) co_return;
    try {
        Json row = deviceRow(*user, deviceId, nowMs());
        co_await client()
            .from(kUserDevices)
            .upsert(std::move(row), byUserAndDevice())
            .execute();
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("Register mobile device failed: ") + messageOf(error));
    }
}

DesktopSessionEntity AuthRepository::sessionFromRow(const Json& row) {
    // The flag must be a boolean or the row is rejected, but its value is not carried into the
    // entity; the lookup has already asked for active rows only.
    if (!row.value("is_active", Json()).is_boolean()) throw Error(QStringLiteral("desktop session has no is_active flag"));
    const Json id = row.value("id", Json());
    // The id may be text or a number. A number is dumped, so 42 becomes "42"; a string is read
    // directly because dump() would add quotation marks. Null or a missing id gives an empty
    // string.
    return DesktopSessionEntity{id.is_null() ? QString() : (id.is_string() ? jsonString(id) : QString::fromStdString(id.dump())),
                                jsonString(row.value("user_id", Json())), jsonString(row.value("device_id", Json())),
                                requiredRowTime(row, "created_at"), requiredRowTime(row, "expires_at")};
}

// Flattens the lookup: an empty result covers both "no session" and "no answer". Callers that must
// tell them apart need lookUpDesktopSession.
QCoro::Task<std::optional<DesktopSessionEntity>> AuthRepository::getDesktopSession(QString deviceId) {
    const DesktopSessionLookup lookup = co_await lookUpDesktopSession(deviceId);
    if (lookup.outcome != DesktopSessionLookup::Outcome::found) co_return std::nullopt;
    // Only the found outcome carries a session, so the pointer may be followed only after the
    // check above.
    co_return std::optional<DesktopSessionEntity>(*lookup.session);
}

// Separates a backend that knows of no live session from one that could not be asked, so that a
// network problem need not be treated as the end of a session.
QCoro::Task<DesktopSessionLookup> AuthRepository::lookUpDesktopSession(QString deviceId) {
    const std::optional<QString> user = currentUserId();
    if (!user) co_return DesktopSessionLookup{};
    QString failure;
    // Starts as true, so that an error after a reply, such as a row without valid times, counts as
    // no session. Only the two handlers for missing or failed replies can clear it.
    bool answered = true;
    try {
        const std::optional<Json> row = co_await client()
                                            .from(kDesktopSessions)
                                            .select()
                                            .eq(QStringLiteral("device_id"), toStd(deviceId))
                                            .eq(QStringLiteral("user_id"), toStd(*user))
                                            .eq(QStringLiteral("is_active"), true)
                                            .timeout(kReadTimeoutMs)
                                            .maybeSingle();
        if (!row) co_return DesktopSessionLookup{};
        auto session = std::make_shared<const DesktopSessionEntity>(sessionFromRow(*row));
        // The expiry is judged on this side after reading, since the query filters on is_active
        // alone.
        if (!session->isExpired()) co_return DesktopSessionLookup{DesktopSessionLookup::Outcome::found, session};
        // An ended session that the backend still marks active is closed here.
        co_await client()
            .from(kDesktopSessions)
            .update(inactive())
            .eq(QStringLiteral("device_id"), toStd(deviceId))
            .eq(QStringLiteral("user_id"), toStd(*user))
            .timeout(kWriteTimeoutMs)
            .execute();
        co_return DesktopSessionLookup{};
    } catch (const NetworkError& error) {
        // The network and backend handlers must stand before the general one, which would
        // otherwise take their errors and leave answered true.
        failure = messageOf(error);
        answered = false;
    } catch (const BackendError& error) {
        failure = messageOf(error);
        // A 5xx says nothing about the session either.
        answered = error.status() < 500;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kTag, QStringLiteral("Get desktop session failed: ") + failure);
    // For example, a timeout or status 503 gives noAnswer, while status 403 (below 500) or an
    // unreadable row gives none.
    co_return DesktopSessionLookup{answered ? DesktopSessionLookup::Outcome::none : DesktopSessionLookup::Outcome::noAnswer,
                                   nullptr};
}

// Looks the code up by its text alone, without a user filter. An unknown code and a failed request
// both come back empty, and only the log tells them apart.
QCoro::Task<std::optional<Json>> AuthRepository::checkPairingCodeStatus(QString code) {
    QString failure;
    try {
        co_return co_await client()
            .from(kPairingCodes)
            .select(QStringLiteral("status, approved_by"))
            .eq(QStringLiteral("code"), toStd(code))
            .timeout(kReadTimeoutMs)
            .maybeSingle();
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kTag, QStringLiteral("Check pairing code status failed: ") + failure);
    co_return std::nullopt;
}

// Every outcome is a Result: a missing login and an empty reply return their own Failure, and the
// handlers below turn exceptions into one.
QCoro::Task<Result<PairingCodeEntity>> AuthRepository::createPairingCode(QString deviceId) {
    const std::optional<QString> user = currentUserId();
    if (!user) co_return Failure(QStringLiteral("로그인이 필요합니다"));
    std::optional<Failure> failure;
    try {
        const Json rows =
            co_await client().rpc(QStringLiteral("generate_pairing_code"), pairingCodeArgs(deviceId, *user), kWriteTimeoutMs);
        // The function's reply may be a list of rows or one bare object. [{...}] gives its first
        // element and {...} gives itself, while [] or null gives no row and is reported as an
        // empty result.
        const Json* first = rows.is_array() ? (rows.empty() ? nullptr : &rows.front()) : (rows.is_object() ? &rows : nullptr);
        if (!first) {
            log::warning(kTag, QStringLiteral("Create pairing code failed: empty result"));
            co_return Failure(QStringLiteral("페어링 코드 생성에 실패했습니다: empty result"));
        }
        // The row is read inside the try, so an error thrown while parsing it becomes a Failure
        // too.
        co_return Success<PairingCodeEntity>{PairingCodeEntity::fromGenerateRpcRow(*first)};
    } catch (const TimeoutError&) {
        // This handler comes before the one for NetworkError because that is the base type and
        // would catch timeouts as well.
        log::warning(kTag, QStringLiteral("Create pairing code timed out"));
        failure = Failure(kNetworkUnstableMessage, std::current_exception());
    } catch (const NetworkError& error) {
        // No answer at all is the same for the person as a slow one.
        log::warning(kTag, QStringLiteral("Create pairing code failed: ") + messageOf(error));
        failure = Failure(kNetworkUnstableMessage, std::current_exception());
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("Create pairing code failed: ") + messageOf(error));
        failure = failureFromCurrent(QStringLiteral("페어링 코드 생성에 실패했습니다: "));
    }
    // The optional is set whenever this line is reached: the try block returns on all of its own
    // paths and each handler fills it in.
    co_return *failure;
}

// False means that no phone row was found or that the backend refused the request. A missing
// answer is thrown instead, so the caller does not take a dead network for an account without a
// phone.
QCoro::Task<bool> AuthRepository::hasLinkedMobileAccount(QString userId) {
    QString failure;
    try {
        // The limit keeps an account with several phones to one row, as maybeSingle expects at
        // most one; whether a row exists is all that matters here.
        const std::optional<Json> row = co_await client()
                                            .from(kUserDevices)
                                            .select(QStringLiteral("id"))
                                            .eq(QStringLiteral("user_id"), toStd(userId))
                                            .in(QStringLiteral("platform"), phonePlatforms())
                                            .limit(1)
                                            .timeout(kWriteTimeoutMs)
                                            .maybeSingle();
        co_return row.has_value();
    } catch (const NetworkError& error) {
        logNetworkFailure(QStringLiteral("Check mobile account"), error);
        // A bare throw raises the same object again, so a TimeoutError keeps its type for the
        // caller.
        throw;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kTag, QStringLiteral("Check mobile account failed: ") + failure);
    co_return false;
}

// Three separate requests, not one transaction: when a later one fails, the earlier ones remain in
// effect. The login row is written last, so it is stored only after the old logins and sessions
// have been ended, and the whole sequence can be repeated after a failure.
QCoro::Task<bool> AuthRepository::createDesktopLogin(QString deviceId, QString userId) {
    QString failure;
    try {
        // Logins of other users on this PC end with this one.
        co_await client()
            .from(kDesktopLogins)
            .remove()
            .eq(QStringLiteral("device_id"), toStd(deviceId))
            .neq(QStringLiteral("user_id"), toStd(userId))
            .timeout(kWriteTimeoutMs)
            .execute();
        // So does every session of this PC: a new login pairs again.
        co_await client()
            .from(kDesktopSessions)
            .update(inactive())
            .eq(QStringLiteral("device_id"), toStd(deviceId))
            .timeout(kWriteTimeoutMs)
            .execute();
        const qint64 now = nowMs();
        Json row = loginRow(deviceId, userId, deviceName(), now, kDesktopLoginSeconds);
        co_await client()
            .from(kDesktopLogins)
            .upsert(std::move(row), byUserAndDevice())
            .timeout(kWriteTimeoutMs)
            .execute();
        co_return true;
    } catch (const NetworkError& error) {
        logNetworkFailure(QStringLiteral("Create desktop login"), error);
        throw;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kTag, QStringLiteral("Create desktop login failed: ") + failure);
    co_return false;
}

// The name is only a label in the login row, so neither an empty name nor an exception of any type
// from the injected function may stop the login; both give "Unknown".
QString AuthRepository::deviceName() const {
    try {
        const QString name = _dependencies.deviceName ? _dependencies.deviceName() : QHostInfo::localHostName();
        return name.isEmpty() ? QStringLiteral("Unknown") : name;
    } catch (...) {
        return QStringLiteral("Unknown");
    }
}

// Extends the login of this user on this device and returns the new expiry in UTC. An update
// creates no row, so createDesktopLogin has to have written one before. Network errors are not
// raised here: they end in an empty result like any other failure.
QCoro::Task<std::optional<QDateTime>> AuthRepository::renewDesktopLogin(QString deviceId) {
    const std::optional<QString> user = currentUserId();
    if (!user) co_return std::nullopt;
    QString failure;
    try {
        const qint64 now = nowMs();
        // Seconds become milliseconds before they are added; a length of 86,400 seconds would add
        // 86,400,000. The same value is stored and returned, so the caller's expiry matches the
        // one sent to the backend.
        const qint64 expiry = now + kDesktopLoginSeconds * 1000;
        co_await client()
            .from(kDesktopLogins)
            .update(renewal(now, expiry))
            .eq(QStringLiteral("device_id"), toStd(deviceId))
            .eq(QStringLiteral("user_id"), toStd(*user))
            .timeout(kWriteTimeoutMs)
            .execute();
        co_return std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(expiry, Qt::UTC));
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kTag, QStringLiteral("Renew desktop login failed: ") + failure);
    co_return std::nullopt;
}

// Filters on the device alone, so it needs no signed-in user and ends the sessions of every user
// on this PC. A failure is logged and not reported to the caller.
QCoro::Task<void> AuthRepository::deactivateDesktopSession(QString deviceId) {
    try {
        co_await client()
            .from(kDesktopSessions)
            .update(inactive())
            .eq(QStringLiteral("device_id"), toStd(deviceId))
            .timeout(kWriteTimeoutMs)
            .execute();
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("Deactivate desktop session failed: ") + messageOf(error));
    }
}

// Ends the user's sessions on all PCs and leaves the desktop logins in place. With nobody signed
// in there is nothing to end, which counts as success.
QCoro::Task<VoidResult> AuthRepository::deactivateAllDesktopSessionsForCurrentUser() {
    const std::optional<QString> user = currentUserId();
    if (!user) co_return ok();
    std::optional<Failure> failure;
    try {
        // The filter on is_active leaves sessions that have already ended untouched.
        co_await client()
            .from(kDesktopSessions)
            .update(inactive())
            .eq(QStringLiteral("user_id"), toStd(*user))
            .eq(QStringLiteral("is_active"), true)
            .execute();
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("Deactivate all desktop sessions failed: ") + messageOf(error));
        // The message is fixed and carries no error text, unlike the one in signOut; the exception
        // travels along as the cause.
        failure = Failure(QStringLiteral("PC 세션 연결 해제에 실패했습니다"), std::current_exception());
    }
    if (failure) co_return *failure;
    co_return ok();
}

}  // namespace quillet
