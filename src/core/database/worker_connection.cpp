#include "core/database/worker_connection.h"

#include "core/database/app_database_config.h"
#include "core/database/database.h"
#include "core/database/wal_checkpointer.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>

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
    // The failure travels as a value: the promise's own exception store
    // would hand it back wrapped.
    auto promise = std::make_shared<QPromise<std::exception_ptr>>();
    QFuture<std::exception_ptr> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path = shared->path(), body = std::move(body), cache] {
        std::exception_ptr failure;
        try {
            const std::unique_ptr<Database> own = Database::open(path);
            AppDatabaseConfig::configure(*own);
            // The work touches more pages than the default 2 MB cache holds,
            // and a new connection starts cold: with the default, the undo of
            // 5,000 rows read the same pages again and again and took half
            // as long again. The memory goes with the connection.
            if (cache == PageCache::large) own->exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kWorkerCacheKiB));
            body(*own);
        } catch (...) {
            failure = std::current_exception();
        }
        promise->addResult(failure);
        promise->finish();
    });
    const std::exception_ptr failure = co_await future;
    if (failure) std::rethrow_exception(failure);
}

}  // namespace quillet
