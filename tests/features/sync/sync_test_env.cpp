/*
 * Supplies what a sync test runs on: more clients of the same user, an installed push service and
 * a fresh local database. Asynchronous steps are finished by pumping the event loop before the
 * helper goes on.
 */
#include "sync_test_env.h"

#include "features/sync/data/sync_push_service.h"
#include "support/database_test_env.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/memory_token_store.h"

namespace quillet::test {

// Defined here because destroying the unique_ptr to DatabaseTestEnv needs the full type, which the
// header only declares.
SyncTestBase::SyncTestBase() = default;
SyncTestBase::~SyncTestBase() = default;

std::unique_ptr<BackendClient> SyncTestBase::sameUserClient(std::optional<BackendConfig> settings) {
    auto other = std::make_unique<BackendClient>(settings.value_or(config()), std::make_unique<MemoryTokenStore>());
    await(other->auth().signInWithPassword(kEmail, kPassword));
    return other;
}

std::unique_ptr<SyncPushService> SyncTestBase::startPushService(std::shared_ptr<Preferences> preferences) {
    auto service = std::make_unique<SyncPushService>(SyncPushService::Dependencies{
        .client = client.get(), .deviceId = [] { return kDeviceId; }, .preferences = std::move(preferences), .database = [this] { return db; }});
    ExpenseDatabase::instance().setRowPushTarget(service.get());
    writeDesktopSession();
    service->setSessionActive(true, userId);
    return service;
}

void SyncTestBase::stopPushService(std::unique_ptr<SyncPushService>& service) {
    // Pushes in flight end first, then the database drops its raw pointer to the service, and only
    // then is the service destroyed.
    processEventsUntil([&] { return service->inFlightCount() == 0; });
    ExpenseDatabase::instance().setRowPushTarget(nullptr);
    service.reset();
}

void SyncTestBase::openLocalDatabase() {
    _env = std::make_unique<DatabaseTestEnv>();
    auto opened = startTask(ExpenseDatabase::instance().database());
    processEventsUntil([&] { return opened->done; });
    // Must precede the read of the value, which a failed task doesn't have.
    if (opened->error) std::rethrow_exception(opened->error);
    db = *opened->value;
}

void SyncTestBase::closeLocalDatabase() {
    db.reset();
    _env.reset();
}

}  // namespace quillet::test
