#include "core/database/wal_checkpoint_deferral.h"

#include "base/log.h"
#include "base/result.h"
#include "core/database/database.h"
#include "core/database/wal_checkpointer.h"
#include "core/database/worker_connection.h"

#include <sqlite3.h>

#include <qcoro/qcorotask.h>

#include <utility>

namespace quillet {

WalCheckpointDeferral::WalCheckpointDeferral(std::shared_ptr<Database> database) : _database(std::move(database)) {
    if (!_database || !_database->handle()) return;
    // A connection with a checkpointer runs no checkpoint of its own: the
    // checkpointer holds its copies off instead.
    if (WalCheckpointer* checkpointer = WalCheckpointer::of(*_database)) {
        checkpointer->holdOff();
        _heldOff = true;
        return;
    }
    try {
        _pagesBefore = int(_database->queryValue(QStringLiteral("PRAGMA wal_autocheckpoint")).toLongLong());
        if (_pagesBefore > 0) sqlite3_wal_autocheckpoint(_database->handle(), 0);
    } catch (...) {
        _pagesBefore = 0;  // left as it was
    }
}

WalCheckpointDeferral::~WalCheckpointDeferral() {
    if (_heldOff) {
        if (WalCheckpointer* checkpointer = WalCheckpointer::of(*_database)) checkpointer->release(true);
        return;
    }
    if (_pagesBefore <= 0 || !_database || !_database->handle()) return;
    sqlite3_wal_autocheckpoint(_database->handle(), _pagesBefore);
    // Passive: it never waits for readers or writers, and what it cannot
    // copy now the next automatic checkpoint takes.
    if (!_database->inTransaction())
        sqlite3_wal_checkpoint_v2(_database->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

QCoro::Task<void> WalCheckpointDeferral::endWithCheckpointOnWorker() {
    // Taken from the object before the first wait: it may be gone after it.
    const std::shared_ptr<Database> database = std::move(_database);
    const int pagesBefore = std::exchange(_pagesBefore, 0);
    if (std::exchange(_heldOff, false)) {
        // The checkpointer's worker copies the log; the window's connection
        // (kept open by `database` meanwhile) reads and writes on.
        WalCheckpointer* checkpointer = WalCheckpointer::of(*database);
        if (checkpointer && checkpointer->release(false)) co_await checkpointer->checkpointNow();
        co_return;
    }
    if (pagesBefore <= 0 || !database || !database->handle()) co_return;
    sqlite3_wal_autocheckpoint(database->handle(), pagesBefore);
    try {
        // Passive on the worker's connection too: it takes no write lock, so
        // the window's connection reads and writes on while the log is copied.
        co_await WorkerConnection::run(database, [](Database& own) {
            if (!own.inTransaction())
                sqlite3_wal_checkpoint_v2(own.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }, WorkerConnection::PageCache::standard);
    } catch (...) {
        // Nothing is lost: the log keeps every commit and the next automatic
        // checkpoint copies it.
        log::warning(QStringLiteral("Database"),
                     QStringLiteral("checkpoint on a worker failed: ") + describeException(std::current_exception()));
    }
}

}  // namespace quillet
