#pragma once

#include <functional>
#include <memory>

namespace quillet {

class Database;
class ExpenseImageSyncService;
class Ref;
class RowPushTarget;

// The ways of the personal expense stores to the connection, the push and
// the image upload. Each is asked at every call, so a store made before
// start-up finished still finds what start-up installed later.
struct ExpenseStoreContext {
    // None: the connection that start-up opened.
    std::function<std::shared_ptr<Database>()> database;
    // None: the push target that ExpenseDatabase holds (none installed: rows stay dirty).
    std::function<RowPushTarget*()> pushTarget;
    // None, or one that answers null: no upload pass is started and no cloud
    // image removed; the next synchronisation uploads.
    std::function<std::shared_ptr<ExpenseImageSyncService>()> imageSync;

    // The defaults, with the image upload service of the provider's container.
    static ExpenseStoreContext ofContainer(Ref& ref);
    // Bound to one connection that the caller keeps open (a worker's, see
    // WorkerConnection), with no push and no upload: work done there never
    // touches the window's thread, and the next synchronisation sends it.
    static ExpenseStoreContext ofConnection(Database& connection);

    // Throws Error when the database is not open.
    std::shared_ptr<Database> openDatabase() const;
    RowPushTarget* push() const;
    std::shared_ptr<ExpenseImageSyncService> images() const;
};

}  // namespace quillet
