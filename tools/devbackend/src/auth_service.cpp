/*
 * Plays the sign-in service for the development backend: accounts, password and PKCE sign-in,
 * sessions and sign-out. Browser sign-in starts in authorize, passes through the sign-in page or
 * an automatic sign-in header, and ends in completeAuthorize, which redirects with a short-lived
 * code. The token endpoint trades that code, a password or a refresh token for a session from
 * issueSession. Users, codes and tokens live in the database, while sign-ins waiting for the page
 * are held in _pending. Secrets are stored only as hashes, and expiry is measured with the
 * injected clock.
 */
#include "auth_service.h"

#include "dev_database.h"
#include "dev_pages.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QUrl>
#include <QUuid>

namespace quillet::devbackend {

namespace {

// Five minutes, or 300000 ms, between the redirect that carries a code and its exchange in
// token().
constexpr qint64 kCodeLifetimeMs = 5 * 60 * 1000;

// 32 random bytes fill exactly eight quint32 words, as generate() works in whole words; a new
// length must stay a multiple of four. Base64url without padding turns them into 43 characters
// that need no escaping in a URL, which matters because codes and attempts travel in query
// strings.
QString randomToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Sign-up and sign-in must derive the same text from the same password and salt. Changing the
// digest, the 10000 rounds or the 32-byte length makes every password hash already stored stop
// matching.
QString passwordHash(const QString& password, const QByteArray& salt) {
    return QString::fromLatin1(
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 10000, 32).toHex());
}

// The status appears both as the HTTP status and as "code" in the body; error_code is the stable
// text that tells apart failures sharing a status.
DevReply authError(int status, const char* errorCode, const QString& message) {
    return DevReply::json(status, Json{{"code", status}, {"error_code", errorCode}, {"msg", toStd(message)}});
}

// The JSON object of a sign-up or token request; anything else is refused
// as the hosted service refuses it.
std::optional<Json> objectBody(const DevRequest& request) {
    const Json body = request.jsonBody();
    if (!body.is_object()) return std::nullopt;
    return body;
}

DevReply badJson() { return authError(400, "bad_json", QStringLiteral("Could not parse request body as JSON")); }

// The PKCE S256 transform: SHA-256 of the verifier, then base64url without padding, 43 characters
// in all. The result is compared as text with the challenge saved by authorize(), so the encoding
// options have to stay exactly these.
QString s256(const QString& verifier) {
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

// Unsalted on purpose of lookup: the same token always gives the same 64 hex characters, so a row
// can be found by its hash. The tokens issued here carry 256 random bits, unlike passwords, which
// get a salt and a slow derivation.
QString tokenHash(const QByteArray& token) {
    return QString::fromLatin1(QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex());
}

// The tables are created only when absent, so a database that already has them keeps its rows and
// its old columns; editing a column list here does not alter it. baseUrl is joined to paths that
// begin with a slash and should not end in one.
AuthService::AuthService(DevDatabase& db, std::function<qint64()> nowMs, QString baseUrl)
    : _db(db), _nowMs(std::move(nowMs)), _baseUrl(std::move(baseUrl)) {
    _db.exec("CREATE TABLE IF NOT EXISTS auth_users (id TEXT PRIMARY KEY, email TEXT UNIQUE, password_hash TEXT, "
             "salt BLOB, user_metadata TEXT NOT NULL, provider TEXT NOT NULL)");
    _db.exec("CREATE TABLE IF NOT EXISTS auth_access_tokens (token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
             "expires_ms INTEGER NOT NULL)");
    _db.exec("CREATE TABLE IF NOT EXISTS auth_refresh_tokens (token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
             "spent INTEGER NOT NULL DEFAULT 0)");
    _db.exec("CREATE TABLE IF NOT EXISTS auth_codes (code_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
             "challenge TEXT NOT NULL, expires_ms INTEGER NOT NULL)");
}

// Returns the new id, or an empty string when the email is taken. Emails are stored in lower case
// and looked up the same way, so "User@Host" and "user@host" are one account.
QString AuthService::createUser(const QString& email, const QString& password, const Json& userMetadata,
                                const QString& provider) {
    if (!userIdForEmail(email).isEmpty()) return {};
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()), reinterpret_cast<quint32*>(salt.data() + 16));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // An empty password is stored as NULL, which the password grant refuses, so an account made
    // through a provider cannot be entered with a blank password. Metadata that is not an object
    // becomes {}, since the column may not be null and userJson() parses it back.
    _db.exec("INSERT INTO auth_users (id, email, password_hash, salt, user_metadata, provider) VALUES (?, ?, ?, ?, ?, ?)",
             {id, email.toLower(), password.isEmpty() ? QVariant() : QVariant(passwordHash(password, salt)), salt,
              QString::fromUtf8(dumpJson(userMetadata.is_object() ? userMetadata : Json::object())), provider});
    return id;
}

QString AuthService::userIdForEmail(const QString& email) const {
    const auto rows = _db.query("SELECT id FROM auth_users WHERE email = ?", {email.toLower()});
    return rows.empty() ? QString() : rows.front()[0].toString();
}

// Gives a null Json for an unknown id. The stored provider fills both app_metadata and the single
// identity, and no password column is selected.
Json AuthService::userJson(const QString& userId) const {
    const auto rows = _db.query("SELECT id, email, user_metadata, provider FROM auth_users WHERE id = ?", {userId});
    if (rows.empty()) return Json();
    const QVariantList& row = rows.front();
    const std::string provider = toStd(row[3].toString());
    return Json{{"id", toStd(row[0].toString())},
                {"aud", "authenticated"},
                {"email", toStd(row[1].toString())},
                {"user_metadata", parseJson(row[2].toString().toUtf8())},
                {"app_metadata", {{"provider", provider}, {"providers", Json::array({provider})}}},
                {"identities", Json::array({{{"provider", provider}, {"user_id", toStd(row[0].toString())}}})}};
}

// Returns an empty id for a missing, unknown or expired token. `expired` may be null; when given,
// it is reset first and becomes true only for a token that is known but out of date, so a caller
// can tell that case from an unknown one.
QString AuthService::userForAccessToken(const QByteArray& token, bool* expired) const {
    if (expired) *expired = false;
    if (token.isEmpty()) return {};
    const auto rows = _db.query("SELECT user_id, expires_ms FROM auth_access_tokens WHERE token_hash = ?", {tokenHash(token)});
    if (rows.empty()) return {};
    // The expiry instant itself is already too late: a token with expires_ms 5000 works at 4999
    // and is refused at 5000.
    if (rows.front()[1].toLongLong() <= _nowMs()) {
        if (expired) *expired = true;
        return {};
    }
    return rows.front()[0].toString();
}

// Both the path and the method must match; anything else ends in the 404 at the bottom, including
// other methods on dev/sign-in.
DevReply AuthService::handle(const DevRequest& request, const QString& subPath) {
    if (subPath == QStringLiteral("signup") && request.method == "POST") return signUp(request);
    if (subPath == QStringLiteral("token") && request.method == "POST") return token(request);
    if (subPath == QStringLiteral("authorize") && request.method == "GET") return authorize(request);
    if (subPath == QStringLiteral("dev/sign-in")) {
        if (!servesDevelopmentPages(request)) return authError(404, "not_found", QStringLiteral("Not found"));
        if (request.method == "GET") return signInPage(request);
        if (request.method == "POST") return signInSubmit(request);
    }
    if (subPath == QStringLiteral("user") && request.method == "GET") return user(request);
    if (subPath == QStringLiteral("logout") && request.method == "POST") return logout(request);
    return authError(404, "not_found", QStringLiteral("Not found"));
}

// Creates the account and returns the user without a session, so a client follows with the
// password grant to obtain tokens. The email is trimmed here, whereas token() takes it as sent.
DevReply AuthService::signUp(const DevRequest& request) {
    const std::optional<Json> parsed = objectBody(request);
    if (!parsed) return badJson();
    const Json& body = *parsed;
    const QString email = jsonString(body.value("email", Json())).trimmed();
    const QString password = jsonString(body.value("password", Json()));
    if (!email.contains(QLatin1Char('@'))) return authError(400, "validation_failed", QStringLiteral("Unable to validate email address: invalid format"));
    if (password.size() < 6) return authError(422, "weak_password", QStringLiteral("Password should be at least 6 characters."));
    // The checks above keep empty passwords out, so an empty id here means only that the email is
    // already registered.
    const QString id = createUser(email, password, body.value("data", Json::object()), QStringLiteral("email"));
    if (id.isEmpty()) return authError(422, "user_already_exists", QStringLiteral("User already registered"));
    return DevReply::json(200, userJson(id));
}

// The shared last step of all three grants; the caller must have verified the user. The raw tokens
// exist only in this reply, as the tables receive their hashes.
DevReply AuthService::issueSession(const QString& userId) {
    const QString access = randomToken();
    const QString refresh = randomToken();
    _db.exec("INSERT INTO auth_access_tokens (token_hash, user_id, expires_ms) VALUES (?, ?, ?)",
             {tokenHash(access.toLatin1()), userId, _nowMs() + qint64(_accessLifetimeSeconds) * 1000});
    _db.exec("INSERT INTO auth_refresh_tokens (token_hash, user_id) VALUES (?, ?)", {tokenHash(refresh.toLatin1()), userId});
    // The table keeps the expiry in milliseconds, the reply in whole seconds. With the clock at
    // 10500 ms and a lifetime of 3600 s, the row holds 3610500 and expires_at is 3610.
    return DevReply::json(200, Json{{"access_token", toStd(access)},
                                    {"token_type", "bearer"},
                                    {"expires_in", _accessLifetimeSeconds},
                                    {"expires_at", (_nowMs() / 1000) + _accessLifetimeSeconds},
                                    {"refresh_token", toStd(refresh)},
                                    {"user", userJson(userId)}});
}

DevReply AuthService::token(const DevRequest& request) {
    // The body is parsed before the grant is examined, so a malformed body answers bad_json
    // whatever the grant type.
    const QString grant = request.query.queryItemValue(QStringLiteral("grant_type"));
    const std::optional<Json> parsed = objectBody(request);
    if (!parsed) return badJson();
    const Json& body = *parsed;
    if (grant == QStringLiteral("password")) {
        const QString email = jsonString(body.value("email", Json()));
        const QString password = jsonString(body.value("password", Json()));
        const auto rows = _db.query("SELECT id, password_hash, salt FROM auth_users WHERE email = ?", {email.toLower()});
        // An unknown email, an account without a password and a wrong password get the same
        // answer. The order matters: front() is valid only once the rows are known not to be
        // empty.
        if (rows.empty() || rows.front()[1].isNull() ||
            passwordHash(password, rows.front()[2].toByteArray()) != rows.front()[1].toString()) {
            return authError(400, "invalid_credentials", QStringLiteral("Invalid login credentials"));
        }
        return issueSession(rows.front()[0].toString());
    }
    if (grant == QStringLiteral("refresh_token")) {
        const QString hash = tokenHash(jsonString(body.value("refresh_token", Json())).toLatin1());
        const auto rows = _db.query("SELECT user_id, spent FROM auth_refresh_tokens WHERE token_hash = ?", {hash});
        if (rows.empty() || rows.front()[1].toLongLong() != 0) {
            return authError(400, "refresh_token_not_found", QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
        }
        // Refresh tokens rotate: this one is marked spent before a new pair is issued, so using it
        // again gets the same refusal as an unknown token.
        _db.exec("UPDATE auth_refresh_tokens SET spent = 1 WHERE token_hash = ?", {hash});
        return issueSession(rows.front()[0].toString());
    }
    if (grant == QStringLiteral("pkce")) {
        const QString hash = tokenHash(jsonString(body.value("auth_code", Json())).toLatin1());
        const QString verifier = jsonString(body.value("code_verifier", Json()));
        const auto rows = _db.query("SELECT user_id, challenge, expires_ms FROM auth_codes WHERE code_hash = ?", {hash});
        if (rows.empty() || rows.front()[2].toLongLong() <= _nowMs()) {
            return authError(400, "flow_state_not_found", QStringLiteral("invalid flow state, no valid flow state found"));
        }
        // Ties the exchange to whoever began the sign-in: only the holder of the verifier behind
        // the saved challenge can use the code.
        if (verifier.isEmpty() || s256(verifier) != rows.front()[1].toString()) {
            return authError(400, "bad_code_verifier", QStringLiteral("code challenge does not match previously saved code verifier"));
        }
        // Removing the row makes the code good for one session; a second exchange finds nothing
        // and gets flow_state_not_found.
        _db.exec("DELETE FROM auth_codes WHERE code_hash = ?", {hash});
        return issueSession(rows.front()[0].toString());
    }
    return authError(400, "unsupported_grant_type", QStringLiteral("Unsupported grant type"));
}

// Checks the request, then either finishes at once for the automatic sign-in header or parks it in
// _pending and sends the browser to the sign-in page. The code is handed out later, by
// completeAuthorize().
DevReply AuthService::authorize(const DevRequest& request) {
    PendingAuthorize pending;
    pending.provider = request.query.queryItemValue(QStringLiteral("provider"), QUrl::FullyDecoded);
    pending.redirectTo = request.query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded);
    pending.challenge = request.query.queryItemValue(QStringLiteral("code_challenge"), QUrl::FullyDecoded);
    const QString method = request.query.queryItemValue(QStringLiteral("code_challenge_method")).toLower();
    if (pending.provider.isEmpty()) return authError(400, "validation_failed", QStringLiteral("Unsupported provider"));
    if (!servesDevelopmentPages(request)) {
        return authError(400, "validation_failed", QStringLiteral("Unsupported provider: provider is not enabled"));
    }
    // Only the backend's own functions may receive the code: an open redirect
    // would hand it to anybody.
    if (!pending.redirectTo.startsWith(_baseUrl + QStringLiteral("/functions/v1/"))) {
        return authError(400, "validation_failed", QStringLiteral("redirect_to is not an allowed address"));
    }
    // The method was lowered above, so "S256" and "s256" both pass, while "plain" or a missing
    // method is refused. token() can verify only S256 challenges.
    if (pending.challenge.isEmpty() || method != QStringLiteral("s256")) {
        return authError(400, "validation_failed", QStringLiteral("A PKCE S256 code challenge is required"));
    }
    // With this header the flow needs no page: its value is the email to sign in as, and nothing
    // is added to _pending.
    const QByteArray autoEmail = request.header(autoSignInHeader());
    if (!autoEmail.isEmpty()) return DevReply::redirect(completeAuthorize(pending, QString::fromUtf8(autoEmail)));
    const QString attempt = randomToken();
    // The sign-in page carries only this random key; the redirect address and challenge stay on
    // the server, so the submitted form cannot change them.
    _pending.insert(attempt, pending);
    return DevReply::redirect(_baseUrl + QStringLiteral("/auth/v1/dev/sign-in?attempt=") + attempt);
}

// Finds or creates the user, stores a code bound to the challenge, and returns the address to
// redirect to. An existing account keeps the provider and metadata it was created with;
// pending.provider counts only for a new one.
QString AuthService::completeAuthorize(const PendingAuthorize& pending, const QString& email) {
    QString userId = userIdForEmail(email);
    if (userId.isEmpty()) {
        // The part before the first @ serves as the display name: "user@host" gives "user".
        const QString name = email.section(QLatin1Char('@'), 0, 0);
        userId = createUser(email, QString(), Json{{"full_name", toStd(name)}}, pending.provider);
    }
    const QString code = randomToken();
    _db.exec("INSERT INTO auth_codes (code_hash, user_id, challenge, expires_ms) VALUES (?, ?, ?, ?)",
             {tokenHash(code.toLatin1()), userId, pending.challenge, _nowMs() + kCodeLifetimeMs});
    QUrl target(pending.redirectTo);
    // Starting from the target's own query keeps parameters the caller put there: "?state=1"
    // becomes "?state=1&code=...".
    QUrlQuery query(target);
    query.addQueryItem(QStringLiteral("code"), code);
    target.setQuery(query);
    return target.toString(QUrl::FullyEncoded);
}

DevReply AuthService::signInPage(const DevRequest& request) {
    const QString attempt = request.query.queryItemValue(QStringLiteral("attempt"));
    // Showing the page reads the attempt without removing it, so the page can be reloaded until
    // the form is submitted.
    if (!_pending.contains(attempt)) return DevReply::html(400, DevPages::message(QStringLiteral("This sign-in has expired. Start it again from the app.")));
    return DevReply::html(200, DevPages::signIn(attempt, _pending.value(attempt).provider, demoEmail()));
}

DevReply AuthService::signInSubmit(const DevRequest& request) {
    // Forms encode a space as a plus sign, which QUrlQuery leaves alone. The swap must happen
    // before percent-decoding: a typed plus arrives as %2B, passes untouched and is decoded
    // afterwards, so "a%2Bb+c" reads as "a+b c".
    const QUrlQuery form(QString::fromUtf8(request.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
    const QString attempt = form.queryItemValue(QStringLiteral("attempt"), QUrl::FullyDecoded);
    QString email = form.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded).trimmed();
    if (!_pending.contains(attempt)) return DevReply::html(400, DevPages::message(QStringLiteral("This sign-in has expired. Start it again from the app.")));
    // An empty or malformed address falls back to the demo account instead of an error.
    if (!email.contains(QLatin1Char('@'))) email = demoEmail();
    // take() removes the attempt, so submitting the same form twice gives the expired message the
    // second time and no second code.
    const PendingAuthorize pending = _pending.take(attempt);
    return DevReply::redirect(completeAuthorize(pending, email));
}

// Reads request.userId rather than the token, so the bearer token has to be resolved before the
// request gets here; an empty id means not signed in.
DevReply AuthService::user(const DevRequest& request) {
    if (request.userId.isEmpty()) return authError(401, "bad_jwt", QStringLiteral("invalid JWT: unable to parse or verify signature"));
    return DevReply::json(200, userJson(request.userId));
}

// Ends every session of the user, not just the calling one. Access tokens are deleted and refresh
// tokens marked spent, which token() treats the same as absent.
DevReply AuthService::logout(const DevRequest& request) {
    if (request.userId.isEmpty()) return authError(401, "bad_jwt", QStringLiteral("invalid JWT: unable to parse or verify signature"));
    _db.exec("DELETE FROM auth_access_tokens WHERE user_id = ?", {request.userId});
    _db.exec("UPDATE auth_refresh_tokens SET spent = 1 WHERE user_id = ?", {request.userId});
    return DevReply::empty(204);
}

}  // namespace quillet::devbackend
