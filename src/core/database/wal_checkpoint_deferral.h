#pragma once

#include <memory>

namespace quillet {

class Database;

// Holds back the connection's automatic checkpoints while it lives, then
// restores them and runs one passive checkpoint. A batch stored in many
// transactions (an import commits every 500 rows) otherwise copies the
// write-ahead log into the file after nearly every commit, the same index
// pages again each time; one checkpoint at the end copies each page once.
// Nothing about durability changes: the log holds every commit meanwhile.
// Nested deferrals leave the checkpoint to the outermost.
class WalCheckpointDeferral {
public:
    explicit WalCheckpointDeferral(std::shared_ptr<Database> database);
    ~WalCheckpointDeferral();
    WalCheckpointDeferral(const WalCheckpointDeferral&) = delete;
    WalCheckpointDeferral& operator=(const WalCheckpointDeferral&) = delete;

private:
    std::shared_ptr<Database> _database;
    int _pagesBefore = 0;
};

}  // namespace quillet
