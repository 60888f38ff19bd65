#pragma once

#include "platform/state/provider.h"

namespace quillet {

class ExpenseImageSyncService;
class Preferences;
class SyncPushService;
class SyncRepository;
class SyncService;

// The push service in the container: the process-wide instance unless a
// test gives its own.
extern const Provider<SyncPushService> syncPushServiceProvider;
// One repository over the push service's backend client, device id and
// database, and the preferences store.
extern const Provider<SyncRepository> syncRepositoryProvider;
extern const Provider<ExpenseImageSyncService> expenseImageSyncServiceProvider;
extern const Provider<SyncService> syncServiceProvider;

// The preferences store when start-up installed one; none in a container
// without it (the owner of the local rows and the settings are then not kept).
std::shared_ptr<Preferences> sharedPreferencesOrNone(ProviderContainer& container);

}  // namespace quillet
