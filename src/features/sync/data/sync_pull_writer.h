#pragma once

#include "base/json.h"
#include "features/sync/data/sync_local_data_source.h"

#include <functional>
#include <memory>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class Database;
struct SyncTable;

// Merges pulled rows on the database worker's connection (`WorkerConnection`)
// while the window's thread only awaits: on a loaded machine each stretch of
// that work on the window's thread lasted many times its own length behind
// other processes, and the window could not paint meanwhile. A call is one
// job on the worker, its rows converted to local form and written in
// transactions of `SyncLocalDataSource::kUpsertBatchSize` as before, so a
// write of the window between two calls waits for one job at most. The
// conflicts the merge rule met are told on the caller's thread once the job
// ended, as the window-side merge tells them (telemetry, then the count).
class SyncPullWriter {
public:
    explicit SyncPullWriter(SyncLocalDataSource::DatabaseSource database);
    ~SyncPullWriter();
    SyncPullWriter(const SyncPullWriter&) = delete;
    SyncPullWriter& operator=(const SyncPullWriter&) = delete;

    // `SyncLocalDataSource::upsertByCloudId` of the rows in local form
    // (`SyncRowFormat::fromCloudRow`); a raised error reaches the awaiting
    // coroutine after the conflicts met before it were told.
    QCoro::Task<SyncLocalDataSource::UpsertCount> upsertCloudRows(const SyncTable& table, std::vector<Json> cloudRows,
                                                                   bool throwOnFail = false);
    // A pull's coverage and cursor writes, on the worker after the jobs
    // before them. The first write after the checkpointer emptied the log
    // writes the log's header and syncs it (SQLite does at every restart of
    // the log); on the window that sync waited 100-200 ms for a busy disk.
    // The time is read here; the cursor write raises as on the window.
    QCoro::Task<void> markTableBackfilled(QString table);
    QCoro::Task<void> updateSyncMeta(SyncMeta meta);

private:
    struct WorkerSide;
    // Runs `write` on the worker side's data source, or here on one without
    // a database when none is open (its call fails as the window's would).
    QCoro::Task<void> onWorker(std::function<void(SyncLocalDataSource&)> write);
    SyncLocalDataSource::DatabaseSource _database;
    // Touched only by the worker's jobs, which keep it alive past this object.
    std::shared_ptr<WorkerSide> _side;
};

}  // namespace quillet
