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
    // Runs body on the global thread pool over a new connection to
    // `shared`'s file, closed when the body returns; the awaiting coroutine
    // gets the body's exception. A private in-memory database has no second
    // connection: body then runs at once on `shared` itself.
    static QCoro::Task<void> run(std::shared_ptr<Database> shared, std::function<void(Database&)> body);
};

}  // namespace quillet
