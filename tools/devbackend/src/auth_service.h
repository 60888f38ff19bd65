#pragma once

#include "dev_types.h"

#include <QHash>

#include <functional>

namespace quillet::devbackend {

class DevDatabase;

// The authentication endpoints: e-mail sign-up, the password, refresh and
// PKCE grants, the OAuth authorize step with its sign-in page, the user and
// sign-out. Tokens are random and kept only as hashes; a refresh token is
// spent by its first use.
class AuthService {
public:
    AuthService(DevDatabase& db, std::function<qint64()> nowMs, QString baseUrl);

    DevReply handle(const DevRequest& request, const QString& subPath);
    // The user whose unexpired access token this is (empty: none). Sets
    // `expired` when the token is known but past its end.
    QString userForAccessToken(const QByteArray& token, bool* expired = nullptr) const;

    // Creates an e-mail user; false when the address is taken.
    QString createUser(const QString& email, const QString& password, const Json& userMetadata, const QString& provider);
    QString userIdForEmail(const QString& email) const;
    Json userJson(const QString& userId) const;

    void setAccessTokenLifetimeSeconds(int seconds) { _accessLifetimeSeconds = seconds; }
    void setBaseUrl(QString baseUrl) { _baseUrl = std::move(baseUrl); }
    // Off: the authorize step refuses every provider, as a hosted project
    // without one configured does; the sign-in page answers only callers on
    // this machine even when on.
    void setDevelopmentSignIn(bool enabled) { _developmentSignIn = enabled; }
    // Whether the development pages may serve this request.
    bool servesDevelopmentPages(const DevRequest& request) const { return _developmentSignIn && request.fromLoopback; }

    // The e-mail that the sign-in page signs in as when a person just clicks.
    static QString demoEmail() { return QStringLiteral("demo@quillet.dev"); }
    // A request header with which a redirect-following client asks the
    // authorize step to sign this e-mail in without showing the page.
    static QByteArray autoSignInHeader() { return "X-Quillet-Dev-Sign-In"; }

private:
    struct PendingAuthorize {
        QString provider;
        QString redirectTo;
        QString challenge;
    };

    DevReply signUp(const DevRequest& request);
    DevReply token(const DevRequest& request);
    DevReply authorize(const DevRequest& request);
    DevReply signInPage(const DevRequest& request);
    DevReply signInSubmit(const DevRequest& request);
    DevReply user(const DevRequest& request);
    DevReply logout(const DevRequest& request);
    DevReply issueSession(const QString& userId);
    QString completeAuthorize(const PendingAuthorize& pending, const QString& email);

    DevDatabase& _db;
    std::function<qint64()> _nowMs;
    QString _baseUrl;
    int _accessLifetimeSeconds = 3600;
    bool _developmentSignIn = false;
    QHash<QString, PendingAuthorize> _pending;
};

QString tokenHash(const QByteArray& token);

}  // namespace quillet::devbackend
