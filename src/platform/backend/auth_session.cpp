/*
 * Turns a session into compact JSON text and reads that text back for the credential store. Both
 * functions must agree on the same key names, since a key changed on one side reads back as an
 * empty value on the other. Reading is lenient about single fields and decides at the end whether
 * enough is left to be a session.
 */
#include "platform/backend/auth_session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillet {

QByteArray AuthSession::serialize() const {
    QJsonObject userObject{
        {QStringLiteral("id"), user.id},
        {QStringLiteral("email"), user.email},
        {QStringLiteral("user_metadata"), QJsonObject::fromVariantMap(user.userMetadata)},
        {QStringLiteral("app_metadata"), QJsonObject::fromVariantMap(user.appMetadata)},
        {QStringLiteral("identity_providers"), QJsonArray::fromStringList(user.identityProviders)},
    };
    QJsonObject object{
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("expires_at_ms"), QString::number(expiresAtMs)},
        {QStringLiteral("user"), userObject},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<AuthSession> AuthSession::deserialize(const QByteArray& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text);
    // Empty or malformed text gives a null document, so it ends here as "no session" and not as an
    // exception.
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    AuthSession session;
    session.accessToken = object.value(QStringLiteral("access_token")).toString();
    session.refreshToken = object.value(QStringLiteral("refresh_token")).toString();
    // The expiry travels as a decimal string, which keeps all 64 bits out of JSON's floating-point
    // numbers. A missing key, or a plain JSON number, reads as 0.
    session.expiresAtMs = object.value(QStringLiteral("expires_at_ms")).toString().toLongLong();
    const QJsonObject userObject = object.value(QStringLiteral("user")).toObject();
    session.user.id = userObject.value(QStringLiteral("id")).toString();
    session.user.email = userObject.value(QStringLiteral("email")).toString();
    session.user.userMetadata = userObject.value(QStringLiteral("user_metadata")).toObject().toVariantMap();
    session.user.appMetadata = userObject.value(QStringLiteral("app_metadata")).toObject().toVariantMap();
    for (const auto& provider : userObject.value(QStringLiteral("identity_providers")).toArray())
        session.user.identityProviders << provider.toString();
    // A refresh token and a user id are the minimum. An empty access token or an expiry of 0 still
    // passes.
    if (session.refreshToken.isEmpty() || session.user.id.isEmpty()) return std::nullopt;
    return session;
}

}  // namespace quillet
