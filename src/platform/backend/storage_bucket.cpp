/*
 * Maps uploads, downloads, removals and listings of one bucket to storage requests sent through
 * the client. Paths pass checkedPath() first; upload and download then percent-encode them into
 * the address, while remove and list carry them as JSON text in the body. An unsuccessful status
 * goes to throwBackendError(). Since the methods are coroutines, a refused path also surfaces when
 * the task is awaited.
 */
#include "platform/backend/storage_bucket.h"

#include "base/json.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/backend_http.h"
#include "platform/backend/table_query.h"

#include <QRegularExpression>

#include <qcoro/qcorotask.h>

namespace quillet {

StorageBucket::StorageBucket(BackendClient* client, QString bucket) : _client(client), _bucket(std::move(bucket)) {
    static const QRegularExpression bucketName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // The bucket name enters every request path unencoded, so a name such as a/b must fail at
    // construction.
    if (!bucketName.match(_bucket).hasMatch()) throw Error(QStringLiteral("Not a valid bucket name: ") + _bucket);
}

// Returns the path unchanged or throws. The split keeps empty parts, so "", "/a", "a/" and "a//b"
// are refused along with dot segments and backslashes, while "notes/a.txt" passes.
QString StorageBucket::checkedPath(const QString& path) {
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        if (segment.isEmpty() || segment == QStringLiteral(".") || segment == QStringLiteral("..") ||
            segment.contains(QLatin1Char('\\'))) {
            throw Error(QStringLiteral("Not a valid storage path: ") + path);
        }
    }
    return path;
}

QCoro::Task<void> StorageBucket::upload(QString path, QByteArray bytes, StorageUploadOptions options) const {
    HttpRequest request;
    // The method and the x-upsert header below both follow the same option and must agree.
    request.method = options.upsert ? "PUT" : "POST";
    // The check works on the plain text and so comes before the encoding, which leaves the slashes
    // between segments standing.
    request.path = QStringLiteral("/storage/v1/object/") + _bucket + QLatin1Char('/') +
                   QString::fromLatin1(QueryEncoding::pathSegments(checkedPath(path)));
    request.headers = {{"Content-Type", options.contentType.toUtf8()},
                       {"Cache-Control", "max-age=" + QByteArray::number(options.cacheControlSeconds)},
                       {"x-upsert", options.upsert ? "true" : "false"}};
    request.body = std::move(bytes);
    request.timeoutMs = options.timeoutMs;
    const HttpReply reply = co_await _client->send(std::move(request));
    if (!reply.isSuccess()) throwBackendError(reply);
}

QCoro::Task<QByteArray> StorageBucket::download(QString path, int timeoutMs) const {
    HttpRequest request;
    request.path = QStringLiteral("/storage/v1/object/authenticated/") + _bucket + QLatin1Char('/') +
                   QString::fromLatin1(QueryEncoding::pathSegments(checkedPath(path)));
    request.timeoutMs = timeoutMs;
    const HttpReply reply = co_await _client->send(std::move(request));
    if (!reply.isSuccess()) throwBackendError(reply);
    // The bytes are handed out as received, with no JSON parsing.
    co_return reply.body;
}

QCoro::Task<QStringList> StorageBucket::remove(QStringList paths, int timeoutMs) const {
    Json prefixes = Json::array();
    // One bad path throws before the request exists, so nothing of the list is removed.
    for (const QString& path : paths) prefixes.push_back(toStd(checkedPath(path)));
    HttpRequest request;
    request.method = "DELETE";
    request.path = QStringLiteral("/storage/v1/object/") + _bucket;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = dumpJson(Json{{"prefixes", prefixes}});
    request.timeoutMs = timeoutMs;
    const HttpReply reply = co_await _client->send(std::move(request));
    if (!reply.isSuccess()) throwBackendError(reply);
    QStringList removed;
    const Json body = parsedReplyBody(reply);
    if (body.is_array()) {
        // The result is built from the names the server reports, not from the paths asked for, so
        // the two lists may differ.
        for (const Json& entry : body) {
            if (entry.is_object()) removed << jsonString(entry.value("name", Json()));
        }
    }
    co_return removed;
}

QCoro::Task<std::vector<StorageEntry>> StorageBucket::list(QString prefix, int timeoutMs) const {
    // An empty prefix means the top of the bucket and skips the check, which would refuse it. Any
    // other prefix is written without a trailing slash.
    if (!prefix.isEmpty()) checkedPath(prefix);
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/storage/v1/object/list/") + _bucket;
    request.headers = {{"Content-Type", "application/json"}};
    // One call asks for the first 1000 entries at most.
    request.body = dumpJson(Json{{"prefix", toStd(prefix)}, {"limit", 1000}, {"offset", 0}});
    request.timeoutMs = timeoutMs;
    const HttpReply reply = co_await _client->send(std::move(request));
    if (!reply.isSuccess()) throwBackendError(reply);
    std::vector<StorageEntry> entries;
    const Json body = parsedReplyBody(reply);
    if (body.is_array()) {
        for (const Json& item : body) {
            if (!item.is_object()) continue;
            StorageEntry entry;
            entry.name = jsonString(item.value("name", Json()));
            // A folder is recognised by an id that is null or absent; value() yields null for
            // both.
            entry.isFolder = item.value("id", Json()).is_null();
            const Json metadata = item.value("metadata", Json());
            // Without a metadata object, as for a folder, the size stays 0.
            if (metadata.is_object()) entry.size = static_cast<qint64>(jsonNumber(metadata.value("size", Json(0))));
            entries.push_back(entry);
        }
    }
    co_return entries;
}

}  // namespace quillet
