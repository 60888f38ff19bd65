#pragma once

#include <condition_variable>
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

struct sqlite3;

namespace quillet {

class Database;

// Copies the write-ahead log into the file on a thread and connection of its
// own, so the window's connection never runs a checkpoint (and its fsync)
// inside a commit: under load those took 90-250 ms of the event loop. The
// window's connection keeps no automatic checkpoint; each of its commits
// tells this object how long the log is. A passive checkpoint runs once the
// log has grown by `logPagesThreshold` since the last one saw it, and again
// when writes have been quiet for `quietMs`, then followed by a truncation of
// the log when all of it reached the file and nobody is in the way. Durability is SQLite's WAL mode as the
// connection is configured (synchronous=NORMAL): every commit is in the log
// before it returns, and a checkpoint only copies. When the window's
// connection closes, the worker stops first, so the close (the last
// connection) runs the last checkpoint and removes the log as before.
class WalCheckpointer {
public:
    struct Settings {
        int logPagesThreshold = 1000;  // SQLite's own automatic threshold
        int quietMs = 1000;
    };

    // Installs a checkpointer on `database` (a file in WAL mode; a private
    // in-memory database gets none) and gives it (null when none).
    static WalCheckpointer* install(Database& database, Settings settings);
    static WalCheckpointer* install(Database& database) { return install(database, Settings{}); }
    // Stops the worker (its connection closes) and takes the hook off the
    // connection; called before the connection closes, so that its close is
    // the last one and runs the last checkpoint.
    static void uninstall(Database& database);
    // The checkpointer installed on this connection, or null.
    static WalCheckpointer* of(const Database& database);

    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Holds every checkpoint off until as many releases (a batch stored in
    // many commits copies each page once at its end). `release` returns
    // whether it was the outermost hold; with `checkpointAfter`, that one
    // asks for a checkpoint without waiting for it.
    void holdOff();
    bool release(bool checkpointAfter);
    // A passive checkpoint on the worker; the task ends with it (at once
    // when the worker has stopped). Nothing is lost when it fails.
    QCoro::Task<void> checkpointNow();
    // Runs `body` on the worker's connection, configured as the application
    // configures a connection (WAL, the busy wait), after what was asked
    // before it; with `largeCache` its page cache is 16 MB for the body. The
    // task ends with the body and passes its exception on. Its commits count
    // as this connection's: the quiet checkpoint follows them.
    QCoro::Task<void> runOnWorker(std::function<void(Database&)> body, bool largeCache);

    // Checkpoints the worker has run (passive or quiet), for tests.
    int checkpointsRun() const;

private:
    WalCheckpointer(Database& window, Settings settings);
    static int onCommit(void* self, sqlite3* connection, const char* databaseName, int logPages);
    void noteCommit(int logPages);
    void startWorkerLocked();
    void work();
    // The log's length in pages when it ran (0 when it was emptied).
    int runCheckpoint(bool quiet);
    struct Job;
    void runJob(Job& job);
    bool openOwn();
    void stop();
    void stopWorker();

    using Clock = std::chrono::steady_clock;
    const Settings _settings;
    Database& _window;
    std::unique_ptr<Database> _own;  // the worker's, opened on its first checkpoint

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    int _holds = 0;
    bool _logLong = false;      // grown by the threshold since the last checkpoint
    int _checkpointedLogPages = 0;  // the log's length the last checkpoint saw
    bool _unwritten = false;    // commits since the last checkpoint
    Clock::time_point _lastCommit;
    // The reporters of the checkpoints asked for (`WorkDone`): the worker
    // only posts their end, so a worker that lost its CPU holds no lock the
    // asking thread waits on.
    std::vector<std::function<void(std::exception_ptr)>> _waiting;
    std::deque<std::shared_ptr<Job>> _jobs;
    int _checkpointsRun = 0;
    std::thread _worker;
};

}  // namespace quillet
