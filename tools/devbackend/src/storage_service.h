#pragma once

#include "dev_types.h"

#include <map>

namespace quillet::devbackend {

class DevDatabase;

// Storage buckets: upload (with upsert and cache control), authenticated
// download, remove and list, each object reachable only as its bucket's
// access rule allows.
class StorageService {
public:
    StorageService(DevDatabase& db, std::function<qint64()> nowMs);

    void registerBucket(DevBucket definition);
    DevReply handle(const DevRequest& request, const QString& subPath);
    bool hasObject(const QString& bucket, const QString& path) const;

private:
    const DevBucket& requireBucket(const QString& name) const;
    void requireAccess(const DevBucket& bucket, const QString& userId, const QString& path) const;
    DevReply upload(const DevRequest& request, const QString& bucket, const QString& path);
    DevReply download(const DevRequest& request, const QString& bucket, const QString& path);
    DevReply remove(const DevRequest& request, const QString& bucket);
    DevReply list(const DevRequest& request, const QString& bucket);

    DevDatabase& _db;
    std::function<qint64()> _nowMs;
    std::map<QString, DevBucket> _buckets;
};

}  // namespace quillet::devbackend
