#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quillet::devbackend {

class DevDatabase;

// The rows of every REST table, each kept whole as JSON under its key, in
// insertion order; and the one counter behind `sync_version`.
class RowStore {
public:
    explicit RowStore(DevDatabase& db);

    std::vector<Json> rows(const QString& table) const;
    void put(const QString& table, const Json& row, const QStringList& keyColumns);
    void remove(const QString& table, const Json& row, const QStringList& keyColumns);
    // Strictly greater than every version handed out before, across restarts.
    qint64 nextSyncVersion();

    static QString keyOf(const Json& row, const QStringList& keyColumns);

private:
    DevDatabase& _db;
};

}  // namespace quillet::devbackend
