#pragma once

#include "base/json.h"
#include "features/sync/data/sync_merge_sql.h"
#include "features/sync/domain/sync_meta.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillet {

class Database;
class Row;

// The SQLite side of personal synchronisation: merges backend rows into the
// personal tables, applies deletions from the backend, lists and clears the
// rows still to push, keeps the queue of unsent deletions, the coverage of
// tables read whole and the pull cursor. Table names come from the list of
// synced tables; column names from the table itself (`PRAGMA table_info`),
// so no backend key ever reaches SQL unchecked. All calls are synchronous on
// the one shared connection. Unless said otherwise an operation logs its
// error and returns the neutral value.
class SyncLocalDataSource {
public:
    using DatabaseSource = std::function<std::shared_ptr<Database>()>;

    static constexpr int kUpsertBatchSize = 50;
    static constexpr int kSoftDeleteBatchSize = 50;
    static constexpr int kClearDirtyBatchSize = 500;

    // Rows written, and rows that could not be written (a failed statement, or
    // a table whose columns could not be read). A pull must not move its
    // cursor past rows that failed.
    struct UpsertCount {
        int written = 0;
        int failed = 0;
    };

    // A dirty row as read for the push: its key and the change it carried.
    struct DirtyKey {
        QVariant id;
        QVariant updatedAt;
    };

    explicit SyncLocalDataSource(DatabaseSource database);

    // Where the merge rule's conflicts go: by default straight to the
    // telemetry and the conflict count. A data source writing on another
    // thread collects them, for the window's thread to tell afterwards.
    using ConflictSink = std::function<void(const QString& table)>;
    void setConflictSink(ConflictSink sink) { _conflictSink = std::move(sink); }

    // Backend rows already in local form; the merge rule decides each one.
    // With throwOnFail the first failing row raises and its batch rolls back.
    UpsertCount upsertByCloudId(const QString& table, bool needsCloudId, const std::vector<Json>& rows, bool throwOnFail = false);
    // 1 when inserted, updated or left because the local record is not older;
    // 0 when a dirty local record was protected or on error.
    int upsertSingleton(const QString& table, const Json& row, bool forceServerWins = false);
    int applySoftDeletes(const QString& table, bool needsCloudId, const QStringList& ids, bool throwOnFail = false);

    void ensureCloudIds(const QString& table);
    QList<Row> getDirtyRows(const QString& table);
    // Clears `is_dirty` of the rows still holding the change that was pushed:
    // a row edited again while its push was under way stays dirty.
    void clearDirtyByIds(const QString& table, const QList<DirtyKey>& rows);
    int markCloudIdNullAsDirty();

    QList<Row> getPendingDeletes();
    QSet<QString> getActiveCloudIds(const QString& table, bool needsCloudId);
    int removePendingDelete(const QString& cloudTable, const QString& cloudId);
    int incrementPendingDeleteRetry(const QString& cloudTable, const QString& cloudId);

    void markTableBackfilled(const QString& table);
    // The same with the time read by the caller (a worker's job reads no
    // clock): `timeTextNow()`, the stamp this class's writes store.
    void markTableBackfilled(const QString& table, const QString& coveredAt);
    static QString timeTextNow();
    QSet<QString> getBackfilledTables();

    SyncMeta getSyncMeta();
    void updateSyncMeta(const SyncMeta& meta);  // raises
    void resetImageUploadMarkers();

    int getTotalActiveRowCount();
    QList<Row> getAllRows(const QString& table);

    // The merge rule's test: may the incoming row overwrite the local one?
    static bool isServerNewer(const Row& local, const Row& incoming);
    // True when a column the incoming row carries (identity, flags and
    // bookkeeping times aside) holds another value locally.
    static bool hasMeaningfulLocalDifference(const Row& local, const Row& incoming);

private:
    std::shared_ptr<Database> database() const;
    // Empty when the columns cannot be read (not cached, so a later call tries again).
    const QSet<QString>& knownColumns(Database& db, const QString& table);
    Row filterUnknownColumns(const Json& row, const QSet<QString>& known) const;
    SyncMergeSql& mergeSql(const QString& table);
    void upsertOne(Database& db, const QString& table, bool needsCloudId, Row row, int& written);
    std::optional<Row> findByNaturalKey(Database& db, const QString& table, const Row& row);
    void guardPendingUploadMarkers(const Row& local, Row& update) const;
    void ensureCoverageTable(Database& db);

    // The keys of the last backend row and what each became: rows of one
    // page share their keys, so a pull converts and looks up each name once
    // rather than once a row.
    struct ColumnPlan {
        const QSet<QString>* known = nullptr;
        std::vector<std::string> keys;
        std::vector<QString> names;
        std::vector<bool> kept;
        QStringList dropped;
        int keptCount = 0;
    };

    DatabaseSource _database;
    ConflictSink _conflictSink;
    mutable ColumnPlan _columnPlan;
    std::map<QString, QSet<QString>> _knownColumns;
    std::map<QString, SyncMergeSql> _mergeSql;
};

}  // namespace quillet
