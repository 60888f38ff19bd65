#include "core/database/worker_connection.h"

#include "core/database/app_database_config.h"
#include "core/database/database.h"
#include "core/database/wal_checkpointer.h"
#include "core/utils/pool_work.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quillet {

namespace {

constexpr int kWorkerCacheKiB = 16384;

bool hasNoSecondConnection(const Database& shared) {
    return shared.path().isEmpty() || shared.path() == QStringLiteral(":memory:") ||
           shared.path().startsWith(QStringLiteral("file::memory:"));
}

}  // namespace

QCoro::Task<void> WorkerConnection::run(std::shared_ptr<Database> shared, std::function<void(Database&)> body,
                                        PageCache cache) {
    if (hasNoSecondConnection(*shared)) {
        body(*shared);
        co_return;
    }
    // The file's checkpointer keeps a worker connection open between runs.
    if (WalCheckpointer* checkpointer = WalCheckpointer::of(*shared)) {
        QCoro::Task<void> running = checkpointer->runOnWorker(std::move(body), cache == PageCache::large);
        co_await std::move(running);
        co_return;
    }
    // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
    std::function<void()> work = [path = shared->path(), body = std::move(body), cache] {
        const std::unique_ptr<Database> own = Database::open(path);
        AppDatabaseConfig::configure(*own);
        // The work touches more pages than the default 2 MB cache holds,
        // and a new connection starts cold: with the default, the undo of
        // 5,000 rows read the same pages again and again and took half
        // as long again. The memory goes with the connection.
        if (cache == PageCache::large) own->exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kWorkerCacheKiB));
        body(*own);
    };
    co_await runOnPool(std::move(work));
}

}  // namespace quillet
