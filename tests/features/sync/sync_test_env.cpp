#include "sync_test_env.h"

#include "support/database_test_env.h"

namespace quillet::test {

SyncTestBase::SyncTestBase() = default;
SyncTestBase::~SyncTestBase() = default;

void SyncTestBase::openLocalDatabase() {
    _env = std::make_unique<DatabaseTestEnv>();
    auto opened = startTask(ExpenseDatabase::instance().database());
    processEventsUntil([&] { return opened->done; });
    if (opened->error) std::rethrow_exception(opened->error);
    db = *opened->value;
}

void SyncTestBase::closeLocalDatabase() {
    db.reset();
    _env.reset();
}

}  // namespace quillet::test
