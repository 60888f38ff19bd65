/*
 * Replaces the action behind a provider with one that goes through the authentication repository,
 * turning the result it returns into a coroutine that either completes or throws.
 */
#include "features/account/data/desktop_sessions_deactivation.h"

#include "features/account/data/auth_repository.h"
#include "features/sync/data/cloud_sync_settings_notifier.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace quillet {

namespace {

QCoro::Task<void> deactivateAll(ProviderContainer* container) {
    auto repository = container->read(authRepositoryProvider);
    const VoidResult result = co_await repository->deactivateAllDesktopSessionsForCurrentUser();
    if (result.isSuccess()) co_return;
    // The cause comes first so that a caller can still catch it by its own type; a failure without
    // one carries just its message.
    if (result.exception()) std::rethrow_exception(result.exception());
    throw std::runtime_error(result.message().toStdString());
}

}  // namespace

Override deactivateAllDesktopSessionsThroughAuthRepository() {
    return deactivateAllDesktopSessionsProvider.overrideWith([](Ref& ref) -> DeactivateAllDesktopSessions {
        // The returned closure outlives this call, so it keeps the container instead of the Ref.
        ProviderContainer* container = &ref.container();
        return [container]() { return deactivateAll(container); };
    });
}

}  // namespace quillet
