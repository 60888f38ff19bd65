#pragma once

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class Database;

// Holds back the connection's automatic checkpoints while it lives, then
// restores them and runs one passive checkpoint. A batch stored in many
// transactions (an import commits every 500 rows) otherwise copies the
// write-ahead log into the file after nearly every commit, the same index
// pages again each time; one checkpoint at the end copies each page once.
// Nothing about durability changes: the log holds every commit meanwhile.
// Nested deferrals leave the checkpoint to the outermost. On a connection
// with a `WalCheckpointer` the deferral holds that one off instead.
class WalCheckpointDeferral {
public:
    explicit WalCheckpointDeferral(std::shared_ptr<Database> database);
    ~WalCheckpointDeferral();
    WalCheckpointDeferral(const WalCheckpointDeferral&) = delete;
    WalCheckpointDeferral& operator=(const WalCheckpointDeferral&) = delete;

    // Ends the deferral now: the automatic checkpoints come back at once and
    // the one checkpoint runs on a connection of its own in a worker thread
    // (`WorkerConnection`), so the caller's thread never waits for the copy
    // (about 100 ms after an import into a large ledger). The task ends with
    // the checkpoint; a checkpoint that fails loses nothing, the log keeps
    // every commit until the next one.
    QCoro::Task<void> endWithCheckpointOnWorker();

private:
    std::shared_ptr<Database> _database;
    int _pagesBefore = 0;
    bool _heldOff = false;  // through the connection's checkpointer
};

}  // namespace quillet
