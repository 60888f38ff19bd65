#pragma once

#include <functional>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class Database;

// Long writes of the whole ledger (a reset, the undo of an import) on a
// connection of their own in a worker thread, so the window keeps painting
// while SQLite works. The file is the shared connection's, configured as the
// application configures it (WAL, the busy wait): the window's connection
// reads on meanwhile and a write of it waits for the lock, as one of another
// process would. The body sees only its own connection and must touch nothing
// of the window's thread.
class WorkerConnection {
public:
    // The page cache of the body's connection. Large (16 MB) for a body that
    // comes back to the same pages (the undo's deletions by id); SQLite's
    // default (2 MB, as the window's connection) for one that walks each page
    // once (a reset's whole-table deletes), which ran a fifth slower on the
    // large cache that is filled and freed for nothing.
    enum class PageCache { large, standard };

    // Runs body on the worker of `shared`'s checkpointer (`WalCheckpointer`,
    // whose connection stays open between runs), or, for a connection
    // without one, on the global thread pool over a new connection to its
    // file, closed when the body returns; the awaiting coroutine gets the
    // body's exception. A private in-memory database has no second
    // connection: body then runs at once on `shared` itself.
    static QCoro::Task<void> run(std::shared_ptr<Database> shared, std::function<void(Database&)> body,
                                 PageCache cache = PageCache::large);
};

}  // namespace quillet
