#include "platform/backend/backend_http.h"

#include "base/log.h"
#include "platform/backend/backend_errors.h"
#include "platform/clock/clock.h"
#include "platform/threads/work_done.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

namespace quillet {

QByteArray HttpReply::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

BackendHttp::BackendHttp(BackendConfig config, QNetworkAccessManager* network)
    : _config(std::move(config)), _network(network) {}

QCoro::Task<HttpReply> BackendHttp::send(HttpRequest request) const {
    QUrl url = _config.baseUrl;
    QString basePath = url.path();
    if (basePath.endsWith(QLatin1Char('/'))) basePath.chop(1);
    url.setPath(basePath + request.path, QUrl::StrictMode);
    QByteArray query;
    for (const auto& [key, value] : request.encodedQuery) {
        if (!query.isEmpty()) query += '&';
        query += key + '=' + value;
    }
    if (!query.isEmpty()) url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);

    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setRawHeader("apikey", _config.publishableKey.toUtf8());
    const QString bearer = request.bearerToken.isEmpty() ? _config.publishableKey : request.bearerToken;
    networkRequest.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    for (const auto& [key, value] : request.headers) networkRequest.setRawHeader(key, value);

    const int timeoutMs = request.timeoutMs > 0 ? request.timeoutMs : _config.defaultTimeoutMs;
    QNetworkReply* reply = _network->sendCustomRequest(networkRequest, request.method, request.body);
    // The time limit covers the whole request, not only a silent stretch of it,
    // and runs on the product clock so that tests can move past it.
    bool timedOut = false;
    auto timer = Clock::current().createTimer();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &Timer::timeout, reply, [reply, &timedOut] {
        timedOut = true;
        reply->abort();
    });
    timer->start(timeoutMs);
    co_await qCoro(reply).waitForFinished();
    timer->stop();
    reply->deleteLater();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut) {
        log::warning(u"Backend", QStringLiteral("%1 %2 timed out").arg(QString::fromLatin1(request.method), request.path));
        throw TimeoutError(timeoutMs);
    }
    if (!statusAttribute.isValid()) {
        log::warning(u"Backend", QStringLiteral("%1 %2 failed: %3")
                                     .arg(QString::fromLatin1(request.method), request.path, reply->errorString()));
        throw NetworkError(QStringLiteral("No answer from the backend: ") + reply->errorString());
    }
    HttpReply result;
    result.status = statusAttribute.toInt();
    result.body = reply->readAll();
    for (const auto& pair : reply->rawHeaderPairs()) result.headers.append(pair);
    co_return result;
}

namespace QueryEncoding {

QByteArray component(const QString& text) { return QUrl::toPercentEncoding(text); }

QByteArray pathSegments(const QString& path) {
    QByteArray encoded;
    const QStringList segments = path.split(QLatin1Char('/'));
    for (int i = 0; i < segments.size(); ++i) {
        if (i > 0) encoded += '/';
        encoded += QUrl::toPercentEncoding(segments[i]);
    }
    return encoded;
}

}  // namespace QueryEncoding

}  // namespace quillet

#include "base/json.h"

#include <exception>
#include <memory>

namespace quillet {

void throwBackendError(const HttpReply& reply) {
    const Json body = parseJson(reply.body);
    auto text = [&body](const char* key) -> QString {
        if (!body.is_object() || !body.contains(key)) return {};
        const Json& value = body[key];
        if (value.is_string()) return fromStd(value.get<std::string>());
        if (value.is_null()) return {};
        return fromStd(value.dump());
    };
    QString code = text("code");
    QString message = text("message");
    if (message.isEmpty()) message = text("msg");
    if (code.isEmpty()) code = text("error");
    if (message.isEmpty()) message = QStringLiteral("The backend answered with status %1").arg(reply.status);
    throw BackendError(reply.status, code, message, text("details"), text("hint"));
}

Json parsedReplyBody(const HttpReply& reply) {
    if (reply.body.trimmed().isEmpty()) return Json();
    Result<Json> parsed = parseJsonResult(reply.body);
    if (parsed.isFailure()) {
        throw BackendError(reply.status, QString(), QStringLiteral("The backend's reply is not valid JSON: ") + parsed.message());
    }
    return std::move(parsed).value();
}

namespace {
// Below this a body parses in well under a millisecond: the hop to a pool
// thread and back would cost more than it saves.
constexpr qsizetype kBodyParsedOffThread = 64 * 1024;
}  // namespace

QCoro::Task<Json> parsedReplyBodyOffThread(HttpReply reply) {
    if (reply.body.size() < kBodyParsedOffThread) co_return parsedReplyBody(reply);
    // The body outlives a caller that stops waiting; the pool thread only
    // writes it, and this coroutine reads it once the pool thread reported.
    auto body = std::make_shared<Json>();
    const WorkDone parsed;
    QThreadPool::globalInstance()->start([body, report = parsed.reporter(), reply = std::move(reply)] {
        std::exception_ptr failure;
        try {
            *body = parsedReplyBody(reply);
        } catch (...) {
            failure = std::current_exception();
        }
        report(failure);
    });
    // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
    QCoro::Task<void> waiting = parsed.wait();
    co_await std::move(waiting);
    co_return std::move(*body);
}

}  // namespace quillet
