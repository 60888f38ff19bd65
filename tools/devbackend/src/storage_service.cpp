/*
 * Stores and serves bucket objects from one SQL table keyed by bucket and path. A request enters
 * through `handle`, which picks an operation from the shape of the path and the HTTP method.
 * Upload, download and remove resolve the bucket and check access to each path before they touch
 * an object, while list drops the rows the caller may not see. Failures are thrown as `DevError`
 * and become JSON replies in one place. A bucket must be registered before requests name it, or
 * they get a 404.
 */
#include "storage_service.h"

#include "dev_database.h"

#include <QSet>
#include <QUrl>

namespace quillet::devbackend {

namespace {

DevError storageError(int status, const char* error, const QString& message) {
    return DevError(status, QString::fromLatin1(error), message);
}

DevError invalidBody(const QString& message) { return storageError(400, "InvalidRequest", message); }

// The status goes out twice: as the HTTP status and, as a string, in the body, so a 404 carries
// "404" in `statusCode`.
DevReply storageReply(const DevError& error) {
    return DevReply::json(error.status, Json{{"statusCode", toStd(QString::number(error.status))},
                                             {"error", toStd(error.code)},
                                             {"message", toStd(error.message)}});
}

// The split keeps empty parts, so "/a", "a/" and "a//b" are refused just like "a/../b", while
// "a/b.png" passes.
bool validPath(const QString& path) {
    if (path.isEmpty()) return false;
    for (const QString& segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QStringLiteral(".") || segment == QStringLiteral("..")) return false;
    }
    return true;
}

}  // namespace

StorageService::StorageService(DevDatabase& db, std::function<qint64()> nowMs) : _db(db), _nowMs(std::move(nowMs)) {
    // The primary key is also what the `ON CONFLICT (bucket, path)` clause in `upload` relies on.
    // An existing table is kept with its objects.
    _db.exec("CREATE TABLE IF NOT EXISTS storage_objects (bucket TEXT NOT NULL, path TEXT NOT NULL, data BLOB NOT NULL, "
             "content_type TEXT, cache_control TEXT, updated_ms INTEGER, PRIMARY KEY (bucket, path))");
}

void StorageService::registerBucket(DevBucket definition) {
    // A bucket without its own rule gives each user the folder named by their id: "u1" reaches
    // "u1/a.png" but not "u2/a.png". The empty id is refused first, since it would equal an empty
    // first segment.
    if (!definition.accessRule) {
        definition.accessRule = [](const QString& userId, const QString& path) {
            return !userId.isEmpty() && path.section(QLatin1Char('/'), 0, 0) == userId;
        };
    }
    // Copied out so the map key does not refer into the object being moved from. Registering a
    // name again replaces the earlier definition.
    const QString name = definition.name;
    _buckets.insert_or_assign(name, std::move(definition));
}

const DevBucket& StorageService::requireBucket(const QString& name) const {
    const auto found = _buckets.find(name);
    if (found == _buckets.end()) throw storageError(404, "Bucket not found", QStringLiteral("Bucket not found"));
    return found->second;
}

// The path is checked before the rule runs, so a malformed path gives 400 whoever asks, and a
// well-formed one the rule refuses gives 403.
void StorageService::requireAccess(const DevBucket& bucket, const QString& userId, const QString& path) const {
    if (!validPath(path)) throw storageError(400, "InvalidKey", QStringLiteral("Invalid key: ") + path);
    if (!bucket.accessRule(userId, path)) {
        throw storageError(403, "Unauthorized", QStringLiteral("new row violates row-level security policy"));
    }
}

bool StorageService::hasObject(const QString& bucket, const QString& path) const {
    return !_db.query("SELECT 1 FROM storage_objects WHERE bucket = ? AND path = ?", {bucket, path}).empty();
}

DevReply StorageService::handle(const DevRequest& request, const QString& subPath) {
    try {
        // object/authenticated/<bucket>/<path>, object/list/<bucket>, object/<bucket>[/<path>]
        QStringList parts = subPath.split(QLatin1Char('/'));
        // At least two parts are needed so that `parts[0]` still exists once "object" is removed.
        if (parts.size() < 2 || parts[0] != QStringLiteral("object")) throw storageError(404, "not_found", QStringLiteral("Not found"));
        parts.removeFirst();
        if (parts[0] == QStringLiteral("authenticated") && parts.size() >= 3 && request.method == "GET") {
            return download(request, parts[1], parts.mid(2).join(QLatin1Char('/')));
        }
        // Must come before the upload branch, which would otherwise take a POST to "list/receipts"
        // as an upload of "receipts" into a bucket called "list".
        if (parts[0] == QStringLiteral("list") && parts.size() == 2 && request.method == "POST") return list(request, parts[1]);
        if (parts.size() == 1 && request.method == "DELETE") return remove(request, parts[0]);
        if (parts.size() >= 2 && (request.method == "POST" || request.method == "PUT")) {
            return upload(request, parts[0], parts.mid(1).join(QLatin1Char('/')));
        }
        throw storageError(404, "not_found", QStringLiteral("Not found"));
    } catch (const DevError& error) {
        // Only `DevError` is turned into a reply here; other exceptions pass through to the
        // caller.
        return storageReply(error);
    }
}

DevReply StorageService::upload(const DevRequest& request, const QString& bucketName, const QString& path) {
    const DevBucket& bucket = requireBucket(bucketName);
    requireAccess(bucket, request.userId, path);
    const bool upsert = request.method == "PUT" || request.header("x-upsert") == "true";
    // The insert below overwrites on conflict, so this check is what makes a plain POST to an
    // existing path fail with 409. PUT, or a POST with `x-upsert` set to exactly "true", skips it.
    if (!upsert && hasObject(bucketName, path)) throw storageError(409, "Duplicate", QStringLiteral("The resource already exists"));
    _db.exec("INSERT INTO storage_objects (bucket, path, data, content_type, cache_control, updated_ms) VALUES (?, ?, ?, ?, ?, ?) "
             "ON CONFLICT (bucket, path) DO UPDATE SET data = excluded.data, content_type = excluded.content_type, "
             "cache_control = excluded.cache_control, updated_ms = excluded.updated_ms",
             {bucketName, path, request.body, QString::fromUtf8(request.header("Content-Type")),
              QString::fromUtf8(request.header("Cache-Control")), _nowMs()});
    return DevReply::json(200, Json{{"Key", toStd(bucketName + QLatin1Char('/') + path)}});
}

DevReply StorageService::download(const DevRequest& request, const QString& bucketName, const QString& path) {
    const DevBucket& bucket = requireBucket(bucketName);
    requireAccess(bucket, request.userId, path);
    const auto rows = _db.query("SELECT data, content_type, cache_control FROM storage_objects WHERE bucket = ? AND path = ?",
                                {bucketName, path});
    // Reached only after the access check, so a caller without access gets 403 whether or not the
    // object exists.
    if (rows.empty()) throw storageError(404, "not_found", QStringLiteral("Object not found"));
    DevReply reply;
    reply.status = 200;
    reply.body = rows.front()[0].toByteArray();
    reply.contentType = rows.front()[1].toString().toUtf8();
    if (reply.contentType.isEmpty()) reply.contentType = "application/octet-stream";
    reply.headers.append({QByteArray("Cache-Control"), rows.front()[2].toString().toUtf8()});
    return reply;
}

DevReply StorageService::remove(const DevRequest& request, const QString& bucketName) {
    const DevBucket& bucket = requireBucket(bucketName);
    const Json body = request.jsonBody();
    const Json prefixes = body.is_object() ? body.value("prefixes", Json()) : Json();
    if (!prefixes.is_array()) throw invalidBody(QStringLiteral("body must have required property 'prefixes'"));
    // Every path is validated and authorised before the first delete, so one bad entry refuses the
    // whole request and leaves all objects in place.
    QStringList paths;
    for (const Json& prefix : prefixes) {
        if (!prefix.is_string()) throw invalidBody(QStringLiteral("body/prefixes must be array of strings"));
        const QString path = jsonString(prefix);
        requireAccess(bucket, request.userId, path);
        paths << path;
    }
    Json removed = Json::array();
    for (const QString& path : paths) {
        // Missing objects are skipped without an error, and a path given twice is reported once,
        // because its second turn finds nothing.
        if (!hasObject(bucketName, path)) continue;
        _db.exec("DELETE FROM storage_objects WHERE bucket = ? AND path = ?", {bucketName, path});
        removed.push_back(Json{{"name", toStd(path)}, {"bucket_id", toStd(bucketName)}});
    }
    return DevReply::json(200, removed);
}

DevReply StorageService::list(const DevRequest& request, const QString& bucketName) {
    const DevBucket& bucket = requireBucket(bucketName);
    const Json body = request.jsonBody();
    if (!body.is_object() || !body.value("prefix", Json()).is_string()) {
        throw invalidBody(QStringLiteral("body must have required property 'prefix'"));
    }
    // Trailing slashes are dropped and one is put back, so "u1", "u1/" and "u1//" all give the
    // start "u1/". That slash keeps "u1" from matching "u10/a.png". An empty prefix lists from the
    // bucket's root.
    QString prefix = jsonString(body["prefix"]);
    while (prefix.endsWith(QLatin1Char('/'))) prefix.chop(1);
    const QString start = prefix.isEmpty() ? QString() : prefix + QLatin1Char('/');
    Json entries = Json::array();
    QSet<QString> folders;
    for (const QVariantList& row : _db.query("SELECT path, length(data), content_type FROM storage_objects WHERE bucket = ? ORDER BY path",
                                             {bucketName})) {
        const QString path = row[0].toString();
        // Refused rows are left out rather than failing the request, so a folder shows up only if
        // the caller may reach something in it.
        if (!path.startsWith(start) || !bucket.accessRule(request.userId, path)) continue;
        const QString rest = path.mid(start.size());
        const int slash = rest.indexOf(QLatin1Char('/'));
        // Only one level is listed. With start "u1/", the path "u1/trips/a.png" leaves
        // "trips/a.png" and yields the folder "trips" once, with a null id, however many objects
        // lie below it; "u1/b.png" yields the object "b.png" with its full path as id.
        if (slash >= 0) {
            const QString folder = rest.left(slash);
            if (folders.contains(folder)) continue;
            folders.insert(folder);
            entries.push_back(Json{{"name", toStd(folder)}, {"id", nullptr}, {"metadata", nullptr}});
        } else {
            entries.push_back(Json{{"name", toStd(rest)},
                                   {"id", toStd(path)},
                                   {"metadata", {{"size", row[1].toLongLong()}, {"mimetype", toStd(row[2].toString())}}}});
        }
    }
    return DevReply::json(200, entries);
}

}  // namespace quillet::devbackend
