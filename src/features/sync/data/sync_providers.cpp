/*
 * Wires the sync services into the provider container around the push service. The repository and
 * the image service copy their client, database and preferences from its dependencies when they
 * are built, so a later configure() of the push service does not reach objects that exist already.
 * The sync service joins the three.
 */
#include "features/sync/data/sync_providers.h"

#include "core/shell/shell_providers.h"
#include "features/sync/data/expense_image_sync_service.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/data/sync_repository.h"
#include "features/sync/data/sync_service.h"

namespace quillet {

// A std::logic_error from the read is taken as "no store installed" and becomes null; other kinds
// of exception pass through to the caller.
std::shared_ptr<Preferences> sharedPreferencesOrNone(ProviderContainer& container) {
    try {
        return container.read(sharedPreferencesProvider);
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

// The deleter is empty because the instance belongs to the process: dropping the last reference
// must not delete it.
const Provider<SyncPushService> syncPushServiceProvider{
    [](Ref&) { return std::shared_ptr<SyncPushService>(&SyncPushService::instance(), [](SyncPushService*) {}); },
    QStringLiteral("syncPushServiceProvider")};

const Provider<SyncRepository> syncRepositoryProvider{
    [](Ref& ref) {
        const std::shared_ptr<SyncPushService> pushService = ref.read(syncPushServiceProvider);
        const SyncPushService::Dependencies& push = pushService->dependencies();
        std::shared_ptr<Preferences> preferences = push.preferences ? push.preferences : sharedPreferencesOrNone(ref.container());
        SyncRepository::Dependencies dependencies{push.client, push.deviceId, push.database, preferences};
        // A bare pointer does not keep the push service alive, so the service has to outlive the
        // repository.
        dependencies.pushService = pushService.get();
        return std::make_shared<SyncRepository>(std::move(dependencies));
    },
    QStringLiteral("syncRepositoryProvider")};

const Provider<ExpenseImageSyncService> expenseImageSyncServiceProvider{
    [](Ref& ref) {
        std::shared_ptr<SyncPushService> pushService = ref.read(syncPushServiceProvider);
        const SyncPushService::Dependencies& push = pushService->dependencies();
        ExpenseImageSyncService::Dependencies images;
        images.client = push.client;
        images.database = push.database;
        images.preferences = push.preferences ? push.preferences : sharedPreferencesOrNone(ref.container());
        // The callback holds a shared pointer, so the push service it asks stays reachable for as
        // long as the callback exists.
        images.pushSessionActive = [pushService] { return pushService->isPushSessionActive(); };
        return std::make_shared<ExpenseImageSyncService>(std::move(images));
    },
    QStringLiteral("expenseImageSyncServiceProvider")};

const Provider<SyncService> syncServiceProvider{
    [](Ref& ref) {
        return std::make_shared<SyncService>(ref.read(syncRepositoryProvider), ref.read(syncPushServiceProvider),
                                             ref.read(expenseImageSyncServiceProvider));
    },
    QStringLiteral("syncServiceProvider")};

}  // namespace quillet
