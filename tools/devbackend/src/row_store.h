#pragma once

#include "base/json.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <set>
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
    // The row stored under this key, or null; valid until the next write.
    const Json* find(const QString& table, const QString& key) const;

    // Keeps the table's rows ordered by owner and `sync_version` as they are
    // written, so a page of one owner's changes costs what it returns.
    void indexVersions(const QString& table, const QString& ownerColumn);
    // The keys of one owner's rows by `sync_version`; null when the table is
    // not indexed or holds a row the index cannot place (no text owner, no
    // whole-number version, or a version given twice), so the caller must scan.
    const std::map<qint64, QString>* versionsOf(const QString& table, const QString& owner) const;

    // Strictly greater than every version handed out before, and than every
    // version stored (the counter is raised to the rows at start), across restarts.
    qint64 nextSyncVersion();

    // Runs `work` as one transaction: its writes all land or none do, in the
    // file and in memory (a table written before a failure is read again).
    void together(const std::function<void()>& work);

    static QString keyOf(const Json& row, const QStringList& keyColumns);

private:
    struct Table {
        std::vector<Json> rows;
        QHash<QString, size_t> indexByKey;
        QString versionOwnerColumn;  // empty: no version index
        std::map<QString, std::map<qint64, QString>> keysByOwnerVersion;
        int rowsOutsideIndex = 0;
    };
    Table& loaded(const QString& table) const;
    void reload(const QString& table);
    void raiseVersionCounterToRows();
    static void addToVersionIndex(Table& table, const Json& row, const QString& key);
    static void removeFromVersionIndex(Table& table, const Json& row, const QString& key);

    DevDatabase& _db;
    mutable std::map<QString, Table> _tables;
    bool _inTransaction = false;
    std::set<QString> _touched;  // tables written in the running transaction
};

}  // namespace quillet::devbackend
