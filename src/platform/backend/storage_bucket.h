#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include <qcoro/qcorofwd.h>

namespace quillet {

class BackendClient;

struct StorageUploadOptions {
    QString contentType = QStringLiteral("application/octet-stream");
    int cacheControlSeconds = 3600;
    bool upsert = false;  // replace an object already at the path
    int timeoutMs = 0;
};

// One entry of a listing: an object, or a folder (no size) below the prefix.
struct StorageEntry {
    QString name;  // relative to the listed prefix
    bool isFolder = false;
    qint64 size = 0;
};

// Objects of one storage bucket, reached as the signed-in user. Paths are
// made of segments that are neither empty nor "." or ".."; a path that breaks
// this is refused before any request.
class StorageBucket {
public:
    StorageBucket(BackendClient* client, QString bucket);

    QCoro::Task<void> upload(QString path, QByteArray bytes, StorageUploadOptions options = {}) const;
    QCoro::Task<QByteArray> download(QString path, int timeoutMs = 0) const;  // a missing object is an error
    QCoro::Task<QStringList> remove(QStringList paths, int timeoutMs = 0) const;  // the removed paths
    QCoro::Task<std::vector<StorageEntry>> list(QString prefix, int timeoutMs = 0) const;

    static QString checkedPath(const QString& path);

private:
    BackendClient* _client;
    QString _bucket;
};

}  // namespace quillet
