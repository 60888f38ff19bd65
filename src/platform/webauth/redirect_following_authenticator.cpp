/*
 * Follows a sign-in's redirects with plain HTTP requests and returns the first address that has
 * the callback scheme, without requesting it. Each pass in authenticate() checks the current
 * address, requests it with the stored headers and moves on to the Location of the answer.
 */
#include "platform/webauth/redirect_following_authenticator.h"

#include "platform/backend/backend_errors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

namespace quillet {

namespace {
// Counts passes, and recognising the callback address takes one as well, so at most nine redirects
// can succeed.
constexpr int kMaxHops = 10;
}

RedirectFollowingAuthenticator::RedirectFollowingAuthenticator(QList<QPair<QByteArray, QByteArray>> headers)
    : _headers(std::move(headers)), _network(std::make_unique<QNetworkAccessManager>()) {}

RedirectFollowingAuthenticator::~RedirectFollowingAuthenticator() = default;

QCoro::Task<QUrl> RedirectFollowingAuthenticator::authenticate(QUrl url, QString callbackScheme) {
    _cancelled = false;
    for (int hop = 0; hop < kMaxHops; ++hop) {
        if (url.scheme().compare(callbackScheme, Qt::CaseInsensitive) == 0) co_return url;
        if (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")) {
            throw Error(QStringLiteral("The sign-in led to an unexpected address scheme: ") + url.scheme());
        }
        QNetworkRequest request(url);
        // Qt must not follow redirects itself, as each Location has to be compared with the
        // callback scheme.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto& [key, value] : _headers) request.setRawHeader(key, value);
        QNetworkReply* reply = _network->get(request);
        co_await qCoro(reply).waitForFinished();
        reply->deleteLater();
        // cancel() only sets the flag, so it takes effect here, once the reply has finished, and
        // before a network failure is reported.
        if (_cancelled) throw WebAuthCancelledError();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) throw NetworkError(QStringLiteral("The sign-in page did not answer: ") + reply->errorString());
        const QByteArray location = reply->rawHeader("Location");
        if (status.toInt() < 300 || status.toInt() > 399 || location.isEmpty()) {
            throw Error(QStringLiteral("The sign-in page answered with status %1 and no redirect").arg(status.toInt()));
        }
        // A relative Location such as "/next" keeps the scheme and host of the current address.
        url = url.resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
    }
    throw Error(QStringLiteral("The sign-in redirected too many times"));
}

}  // namespace quillet
