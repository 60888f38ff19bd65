#include "features/expense/data/expense_store_context.h"

#include "base/error.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/sync/data/expense_image_sync_service.h"
#include "features/sync/data/sync_providers.h"
#include "platform/state/provider_container.h"

namespace quillet {

ExpenseStoreContext ExpenseStoreContext::ofContainer(Ref& ref) {
    ExpenseStoreContext context;
    // Asked at each write: the upload service is built once start-up has
    // configured the push service it takes its backend from. A store still
    // held after its container went asks nobody.
    auto container = std::make_shared<ProviderContainer*>(&ref.container());
    ref.onDispose([container] { *container = nullptr; });
    context.imageSync = [container]() -> std::shared_ptr<ExpenseImageSyncService> {
        return *container ? (*container)->read(expenseImageSyncServiceProvider) : nullptr;
    };
    return context;
}

ExpenseStoreContext ExpenseStoreContext::ofConnection(Database& connection) {
    ExpenseStoreContext context;
    Database* held = &connection;
    // Not owned: the caller's connection outlives every store made over it.
    context.database = [held] { return std::shared_ptr<Database>(std::shared_ptr<Database>{}, held); };
    context.pushTarget = [] { return static_cast<RowPushTarget*>(nullptr); };
    return context;
}

std::shared_ptr<Database> ExpenseStoreContext::openDatabase() const {
    std::shared_ptr<Database> db = database ? database() : ExpenseDatabase::instance().openDatabase();
    if (!db) throw Error(QStringLiteral("the local database is not open"));
    return db;
}

RowPushTarget* ExpenseStoreContext::push() const {
    return pushTarget ? pushTarget() : ExpenseDatabase::instance().rowPushTarget();
}

std::shared_ptr<ExpenseImageSyncService> ExpenseStoreContext::images() const {
    return imageSync ? imageSync() : nullptr;
}

}  // namespace quillet
