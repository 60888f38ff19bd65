/*
 * Supplies the category store of a shared ledger by overriding its factory provider. The factory
 * builds one store per call for a group, handing it the repository, the seed categories and two
 * callbacks. The first callback tells who is signed in, and the second makes the group's category
 * lists and the data version change.
 */
#include "features/shared_ledger/data/shared_category_overrides.h"

#include "core/shell/shell_providers.h"
#include "features/category/data/category_store_provider.h"
#include "features/shared_ledger/data/shared_category_repository.h"
#include "features/shared_ledger/data/shared_category_store.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// The change callback keeps `container` by reference, so the container has to outlive any store
// that may still call it.
std::shared_ptr<CategoryStore> makeSharedCategoryStore(ProviderContainer& container, const QString& groupId,
                                                       const QList<DefaultCategory>& seeds) {
    std::shared_ptr<BackendClient> client = container.read(backendClientProvider);
    // The user is looked up on each call, so a sign-in or sign-out after the store was made is
    // seen; the client itself is the one read at creation. No client, no user and an empty id all
    // give nullopt.
    auto currentUser = [client]() -> std::optional<QString> {
        const std::optional<AuthUser> user = client ? client->auth().currentUser() : std::nullopt;
        if (!user || user->id.isEmpty()) return std::nullopt;
        return user->id;
    };
    // Every screen that lists the group's categories or watches the data version reloads.
    auto changed = [&container, groupId] {
        container.invalidate(sharedCategoriesProvider(groupId));
        container.invalidate(sharedCategoriesRemoteProvider(groupId));
        container.updateState(expenseDataVersionProvider, [](int version) { return version + 1; });
    };
    return std::make_shared<SharedCategoryStore>(container.read(sharedCategoryRepositoryProvider), groupId, seeds,
                                                 std::move(currentUser), std::move(changed));
}

}  // namespace

std::vector<Override> sharedCategoryOverrides() {
    return {
        sharedCategoryStoreFactoryProvider.overrideWith([](Ref&) -> SharedCategoryStoreFactory { return makeSharedCategoryStore; }),
    };
}

}  // namespace quillet
