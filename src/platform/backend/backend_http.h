#pragma once

#include "base/json.h"
#include "platform/backend/backend_config.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QNetworkAccessManager;

#include <qcoro/qcorofwd.h>

namespace quillet {

// One request to the backend. The query is given as already-encoded pairs
// (see QueryEncoding): nothing from outside is ever glued into it raw.
struct HttpRequest {
    QByteArray method = "GET";
    QString path;  // "/rest/v1/table"
    QList<QPair<QByteArray, QByteArray>> encodedQuery;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString bearerToken;  // empty: the publishable key stands in
    int timeoutMs = 0;    // 0: the client's default
};

struct HttpReply {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray& name) const;
    bool isSuccess() const { return status >= 200 && status <= 299; }
};

// The transport under every part of the backend client. It answers every
// HTTP status as a reply and throws only when no answer came (NetworkError,
// TimeoutError). It logs nothing of a request but its method and path.
class BackendHttp {
public:
    BackendHttp(BackendConfig config, QNetworkAccessManager* network);

    const BackendConfig& config() const { return _config; }
    QCoro::Task<HttpReply> send(HttpRequest request) const;

private:
    BackendConfig _config;
    QNetworkAccessManager* _network;
};

// Percent-encoding of query parts and path segments: every byte outside the
// unreserved set is encoded, so commas, quotes, parentheses, '&', '=' and
// '+' inside a value can never change the query's structure.
namespace QueryEncoding {
QByteArray component(const QString& text);
QByteArray pathSegments(const QString& path);  // encodes each segment, keeps the slashes
}  // namespace QueryEncoding

}  // namespace quillet

namespace quillet {
// Throws the BackendError that a failed REST, procedure or storage reply
// describes (PostgREST's code/message/details/hint, or storage's
// statusCode/error/message).
[[noreturn]] void throwBackendError(const HttpReply& reply);
// The JSON of a successful reply (null for an empty body); a body that does
// not parse (malformed, or nested past the parser's limit) is a BackendError,
// never an empty answer.
Json parsedReplyBody(const HttpReply& reply);
// The same, with a large body parsed on a pool thread: a page of a thousand
// rows takes 10-40 ms to parse, which the window would otherwise wait for.
QCoro::Task<Json> parsedReplyBodyOffThread(HttpReply reply);
}  // namespace quillet
