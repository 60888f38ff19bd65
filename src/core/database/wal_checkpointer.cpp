#include "core/database/wal_checkpointer.h"

#include "base/log.h"
#include "base/error.h"
#include "base/result.h"
#include "core/database/app_database_config.h"
#include "core/database/database.h"
#include "platform/threads/work_done.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr int kLargeCacheKiB = 16384;
constexpr int kStandardCacheKiB = 2000;  // SQLite's default

// The checkpointer of each window connection, owned here. Never destroyed:
// connections that outlive the end of main still uninstall theirs.
std::mutex& registryMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

QHash<const Database*, std::shared_ptr<WalCheckpointer>>& registry() {
    static auto* checkpointers = new QHash<const Database*, std::shared_ptr<WalCheckpointer>>;
    return *checkpointers;
}

bool isInWalMode(Database& database) {
    return database.queryValue(QStringLiteral("PRAGMA journal_mode")).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) == 0;
}

}  // namespace

WalCheckpointer* WalCheckpointer::install(Database& database, Settings settings) {
    if (!database.handle()) return nullptr;
    if (WalCheckpointer* existing = of(database)) return existing;
    if (!isInWalMode(database)) return nullptr;
    const std::shared_ptr<WalCheckpointer> checkpointer(new WalCheckpointer(database, settings));
    {
        const std::lock_guard lock(registryMutex());
        registry().insert(&database, checkpointer);
    }
    // The hook replaces SQLite's automatic checkpoint on this connection.
    sqlite3_wal_hook(database.handle(), &WalCheckpointer::onCommit, checkpointer.get());
    return checkpointer.get();
}

void WalCheckpointer::uninstall(Database& database) {
    std::shared_ptr<WalCheckpointer> checkpointer;
    {
        const std::lock_guard lock(registryMutex());
        checkpointer = registry().take(&database);
    }
    if (checkpointer) checkpointer->stop();
}

WalCheckpointer* WalCheckpointer::of(const Database& database) {
    const std::lock_guard lock(registryMutex());
    return registry().value(&database).get();
}

WalCheckpointer::WalCheckpointer(Database& window, Settings settings) : _settings(settings), _window(window) {}

void WalCheckpointer::startWorkerLocked() {
    // Started with the first work, not with the open: a start-up that only
    // reads spends nothing on it.
    if (!_worker.joinable() && !_stopping) _worker = std::thread([this] { work(); });
}

// Uninstalled before: the connection may be gone by now.
WalCheckpointer::~WalCheckpointer() { stopWorker(); }

void WalCheckpointer::stop() {
    stopWorker();
    if (_window.handle()) sqlite3_wal_hook(_window.handle(), nullptr, nullptr);
}

void WalCheckpointer::stopWorker() {
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_worker.joinable()) _worker.join();
}

int WalCheckpointer::onCommit(void* self, sqlite3*, const char*, int logPages) {
    static_cast<WalCheckpointer*>(self)->noteCommit(logPages);
    return SQLITE_OK;
}

void WalCheckpointer::noteCommit(int logPages) {
    {
        const std::lock_guard lock(_mutex);
        _unwritten = true;
        _lastCommit = Clock::now();
        // Counted from the length the last checkpoint saw: a log that stays
        // long (writes going on, so never restarted) would otherwise start
        // one after every commit, each syncing the log the window is
        // appending to, and its writes waited on those syncs.
        if (logPages < _checkpointedLogPages) _checkpointedLogPages = 0;  // the log started again
        if (logPages - _checkpointedLogPages >= _settings.logPagesThreshold) _logLong = true;
        startWorkerLocked();
    }
    _wake.notify_all();
}

struct WalCheckpointer::Job {
    std::function<void(Database&)> body;
    bool largeCache = false;
    // Told once, from the worker (or at once when closing): the failure or none.
    std::function<void(std::exception_ptr)> report;
};

QCoro::Task<void> WalCheckpointer::runOnWorker(std::function<void(Database&)> body, bool largeCache) {
    auto job = std::make_shared<Job>();
    job->body = std::move(body);
    job->largeCache = largeCache;
    const WorkDone done;
    job->report = done.reporter();
    {
        const std::lock_guard lock(_mutex);
        if (_stopping) {
            job->report(std::make_exception_ptr(Error(QStringLiteral("the database is closing"))));
        } else {
            _jobs.push_back(job);
            startWorkerLocked();
        }
    }
    _wake.notify_all();
    // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
    QCoro::Task<void> waiting = done.wait();
    co_await std::move(waiting);
}

void WalCheckpointer::holdOff() {
    const std::lock_guard lock(_mutex);
    ++_holds;
}

bool WalCheckpointer::release(bool checkpointAfter) {
    {
        const std::lock_guard lock(_mutex);
        if (_holds > 0) --_holds;
        if (_holds > 0) return false;
        if (checkpointAfter) _logLong = true;
    }
    _wake.notify_all();
    return true;
}

QCoro::Task<void> WalCheckpointer::checkpointNow() {
    const WorkDone done;
    {
        const std::lock_guard lock(_mutex);
        if (_stopping) co_return;
        _waiting.push_back(done.reporter());
        startWorkerLocked();
    }
    _wake.notify_all();
    // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
    QCoro::Task<void> waiting = done.wait();
    co_await std::move(waiting);
}

int WalCheckpointer::checkpointsRun() const {
    const std::lock_guard lock(_mutex);
    return _checkpointsRun;
}

void WalCheckpointer::work() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        if (!_jobs.empty()) {
            const std::shared_ptr<Job> job = _jobs.front();
            _jobs.pop_front();
            lock.unlock();
            runJob(*job);
            lock.lock();
            _unwritten = true;
            _lastCommit = Clock::now();
            continue;
        }
        const bool asked = !_waiting.empty();
        const bool held = _holds > 0;
        const bool quietOver = _unwritten && Clock::now() - _lastCommit >= std::chrono::milliseconds(_settings.quietMs);
        if (!asked && (held || (!_logLong && !quietOver))) {
            if (!held && _unwritten)
                _wake.wait_until(lock, _lastCommit + std::chrono::milliseconds(_settings.quietMs));
            else
                _wake.wait(lock);
            continue;
        }
        // What the log holds from here on is for the next checkpoint.
        const bool quiet = !asked && !_logLong;
        std::vector<std::function<void(std::exception_ptr)>> waiting = std::move(_waiting);
        _waiting.clear();
        _logLong = false;
        _unwritten = false;
        lock.unlock();
        const int logPages = runCheckpoint(quiet);
        for (const auto& report : waiting) report(nullptr);
        lock.lock();
        _checkpointedLogPages = logPages;
        ++_checkpointsRun;
    }
    for (const auto& report : std::exchange(_waiting, {})) report(nullptr);
    for (const auto& job : std::exchange(_jobs, {})) job->report(std::make_exception_ptr(Error(QStringLiteral("the database is closing"))));
    lock.unlock();
    _own.reset();
}

bool WalCheckpointer::openOwn() {
    if (_own) return true;
    try {
        _own = Database::open(_window.path());
        AppDatabaseConfig::configure(*_own);
        // Its commits leave the log to this worker too, and count toward
        // the log's length as the window's do: a long run of bodies (a
        // pull's batches) would otherwise grow the log until writes pause.
        sqlite3_wal_autocheckpoint(_own->handle(), 0);
        sqlite3_wal_hook(_own->handle(), &WalCheckpointer::onCommit, this);
        // The schema is read here, ahead of the first long write.
        _own->queryValue(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        return true;
    } catch (...) {
        // The log keeps every commit; the next checkpoint tries again.
        log::warning(u"Database", QStringLiteral("checkpointer could not open the file: ") + describeException(std::current_exception()));
        _own.reset();
        return false;
    }
}

void WalCheckpointer::runJob(Job& job) {
    std::exception_ptr failure;
    try {
        if (!openOwn()) throw Error(QStringLiteral("the database file could not be opened on the worker"));
        sqlite3_busy_timeout(_own->handle(), AppDatabaseConfig::busyTimeoutMs());
        // The work touches more pages than the default 2 MB cache holds
        // when it comes back to the same pages (the undo's deletions by id).
        if (job.largeCache) _own->exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kLargeCacheKiB));
        try {
            job.body(*_own);
        } catch (...) {
            failure = std::current_exception();
        }
        // The memory goes back after the body.
        if (job.largeCache) _own->exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kStandardCacheKiB));
        if (_own->inTransaction()) _own->exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    job.report(failure);
}

int WalCheckpointer::runCheckpoint(bool quiet) {
    if (!openOwn()) return 0;
    int logFrames = 0;
    try {
        // Never waits: a passive checkpoint takes no lock others hold, and
        // the truncation is only tried when nobody is in the way.
        sqlite3_busy_timeout(_own->handle(), 0);
        int copied = 0;
        const int rc = sqlite3_wal_checkpoint_v2(_own->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            log::warning(u"Database", QStringLiteral("checkpoint failed: ") + QString::fromUtf8(sqlite3_errstr(rc)));
        // Quiet and all of it copied: the log file is emptied so it does not
        // keep its largest size. It takes the write lock only for the
        // truncation (nothing is left to copy) and gives up when anyone holds it.
        if (quiet && rc == SQLITE_OK && logFrames > 0 && copied == logFrames &&
            sqlite3_wal_checkpoint_v2(_own->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK)
            logFrames = 0;
    } catch (...) {
        // The log keeps every commit; the next checkpoint tries again.
        log::warning(u"Database", QStringLiteral("checkpoint failed: ") + describeException(std::current_exception()));
    }
    return std::max(logFrames, 0);
}

}  // namespace quillet
