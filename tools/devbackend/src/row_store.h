#pragma once

#include "base/json.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace quillet::devbackend {

class DevDatabase;

// The rows of every REST table, each kept whole as JSON under its key, in
// insertion order; and the one counter behind `sync_version`. Rows are
// written through to the database and kept parsed in memory, so a read of a
// large table costs no parsing.
class RowStore {
public:
    explicit RowStore(DevDatabase& db);

    // The table's rows in insertion order; valid until the next write.
    const std::vector<Json>& rows(const QString& table) const;
    void put(const QString& table, const Json& row, const QStringList& keyColumns);
    void remove(const QString& table, const Json& row, const QStringList& keyColumns);
    // Strictly greater than every version handed out before, across restarts.
    qint64 nextSyncVersion();

    static QString keyOf(const Json& row, const QStringList& keyColumns);

private:
    struct Table {
        std::vector<Json> rows;
        QHash<QString, size_t> indexByKey;
    };
    Table& loaded(const QString& table) const;

    DevDatabase& _db;
    mutable std::map<QString, Table> _tables;
};

}  // namespace quillet::devbackend
