#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace quillet {

// One personal table that is mirrored into a per-user table of the backend.
struct SyncTable {
    QString localTable;
    QString cloudTable;  // "sync_" + localTable
    QString idColumn;    // "id" everywhere
    // One record per user: the backend knows it by the user alone, so
    // neither `id` nor `cloud_id` travels.
    bool isSingleton = false;
    // The local key is an integer; the backend identity is the text `cloud_id`.
    bool needsCloudId = false;
    // A full pull reads this table's soft-deleted rows too and applies them.
    bool pullIncludesDeleted = false;
};

// The eighteen synced tables, in the order every all-table operation uses.
const std::vector<SyncTable>& syncTables();

// The record of a local table name (exact, case-sensitive), or null.
const SyncTable* findSyncTable(QStringView localTable);

// The synced tables that the error texts of a run name (by local or by
// backend name, as a whole word), in the order of syncTables().
QStringList syncTablesNamedIn(const QStringList& errors);

// The local name of a backend table; a name of no synced table comes back
// unchanged (the image telemetry passes "expense_images").
QString localTableNameOf(const QString& cloudTable);

}  // namespace quillet
