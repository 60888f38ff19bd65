#include "core/database/wal_checkpoint_deferral.h"

#include "core/database/database.h"

#include <sqlite3.h>

namespace quillet {

WalCheckpointDeferral::WalCheckpointDeferral(std::shared_ptr<Database> database) : _database(std::move(database)) {
    if (!_database || !_database->handle()) return;
    try {
        _pagesBefore = int(_database->queryValue(QStringLiteral("PRAGMA wal_autocheckpoint")).toLongLong());
        if (_pagesBefore > 0) sqlite3_wal_autocheckpoint(_database->handle(), 0);
    } catch (...) {
        _pagesBefore = 0;  // left as it was
    }
}

WalCheckpointDeferral::~WalCheckpointDeferral() {
    if (_pagesBefore <= 0 || !_database || !_database->handle()) return;
    sqlite3_wal_autocheckpoint(_database->handle(), _pagesBefore);
    // Passive: it never waits for readers or writers, and what it cannot
    // copy now the next automatic checkpoint takes.
    if (!_database->inTransaction())
        sqlite3_wal_checkpoint_v2(_database->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace quillet
