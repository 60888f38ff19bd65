#include "features/sync/data/sync_pull_writer.h"

#include "base/error.h"
#include "core/database/database.h"
#include "core/database/worker_connection.h"
#include "features/sync/domain/conflict_detector.h"
#include "features/sync/domain/sync_row_format.h"
#include "features/sync/domain/sync_table.h"
#include "features/sync/domain/sync_telemetry.h"

#include <qcoro/qcorotask.h>

#include <QStringList>

#include <exception>
#include <functional>
#include <mutex>
#include <utility>

namespace quillet {

// The worker's own merge state (column plans, SQL texts) over the
// connection of the job that runs. One job uses it at a time: without a
// checkpointer the jobs of two pulls could run on two pool threads.
struct SyncPullWriter::WorkerSide {
    std::mutex inUse;
    Database* connection = nullptr;
    SyncLocalDataSource local{[this] {
        // Not owned: the connection is the job's for as long as the job runs.
        return std::shared_ptr<Database>(std::shared_ptr<Database>(), connection);
    }};
};

SyncPullWriter::SyncPullWriter(SyncLocalDataSource::DatabaseSource database)
    : _database(std::move(database)), _side(std::make_shared<WorkerSide>()) {}

SyncPullWriter::~SyncPullWriter() = default;

QCoro::Task<SyncLocalDataSource::UpsertCount> SyncPullWriter::upsertCloudRows(const SyncTable& table, std::vector<Json> cloudRows,
                                                                              bool throwOnFail) {
    const std::shared_ptr<Database> shared = _database ? _database() : nullptr;
    if (!shared) throw Error(QStringLiteral("database not open"));
    // Everything the job reads is its own or lives as long as the program
    // (the synced tables), so a repository gone meanwhile frees nothing it uses.
    const std::shared_ptr<WorkerSide> side = _side;
    auto rows = std::make_shared<std::vector<Json>>(std::move(cloudRows));
    auto written = std::make_shared<SyncLocalDataSource::UpsertCount>();
    auto conflicts = std::make_shared<QStringList>();
    const SyncTable* synced = &table;
    std::exception_ptr failure;
    // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
    std::function<void(Database&)> job = [side, rows, written, conflicts, synced, throwOnFail](Database& connection) {
        const std::lock_guard lock(side->inUse);
        side->connection = &connection;
        side->local.setConflictSink([conflicts](const QString& conflictTable) { *conflicts << conflictTable; });
        struct Release {
            WorkerSide& side;
            ~Release() {
                side.connection = nullptr;
                side.local.setConflictSink({});
            }
        } release{*side};
        std::vector<Json> local;
        local.reserve(rows->size());
        for (Json& row : *rows) local.push_back(SyncRowFormat::fromCloudRow(*synced, std::move(row)));
        rows->clear();
        *written = side->local.upsertByCloudId(synced->localTable, synced->needsCloudId, local, throwOnFail);
    };
    try {
        QCoro::Task<void> running = WorkerConnection::run(shared, std::move(job), WorkerConnection::PageCache::standard);
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    // The job has ended, so its list is the caller's to read.
    for (const QString& conflictTable : std::as_const(*conflicts)) {
        SyncTelemetry::instance().conflictDetected(conflictTable);
        ConflictDetector::instance().recordConflict(conflictTable);
    }
    if (failure) std::rethrow_exception(failure);
    co_return *written;
}

QCoro::Task<void> SyncPullWriter::markTableBackfilled(QString table) {
    std::function<void(SyncLocalDataSource&)> write = [table, coveredAt = SyncLocalDataSource::timeTextNow()](SyncLocalDataSource& local) {
        local.markTableBackfilled(table, coveredAt);
    };
    QCoro::Task<void> writing = onWorker(std::move(write));
    co_await std::move(writing);
}

QCoro::Task<void> SyncPullWriter::updateSyncMeta(SyncMeta meta) {
    std::function<void(SyncLocalDataSource&)> write = [meta](SyncLocalDataSource& local) { local.updateSyncMeta(meta); };
    QCoro::Task<void> writing = onWorker(std::move(write));
    co_await std::move(writing);
}

QCoro::Task<void> SyncPullWriter::onWorker(std::function<void(SyncLocalDataSource&)> write) {
    const std::shared_ptr<Database> shared = _database ? _database() : nullptr;
    const std::shared_ptr<WorkerSide> side = _side;
    if (!shared) {
        const std::lock_guard lock(side->inUse);
        write(side->local);
        co_return;
    }
    std::function<void(Database&)> job = [side, write = std::move(write)](Database& connection) {
        const std::lock_guard lock(side->inUse);
        side->connection = &connection;
        struct Release {
            WorkerSide& side;
            ~Release() { side.connection = nullptr; }
        } release{*side};
        write(side->local);
    };
    QCoro::Task<void> running = WorkerConnection::run(shared, std::move(job), WorkerConnection::PageCache::standard);
    co_await std::move(running);
}

}  // namespace quillet
