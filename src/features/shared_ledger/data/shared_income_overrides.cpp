/*
 * Replaces the store factory with one that builds a new group store on each call from the two
 * repositories in the given container.
 */
#include "features/shared_ledger/data/shared_income_overrides.h"

#include "features/income/data/income_category_providers.h"
#include "features/shared_ledger/data/shared_income_category_store.h"
#include "features/shared_ledger/domain/shared_income_repository.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"
#include "platform/state/provider_container.h"

namespace quillet {

std::vector<Override> sharedIncomeOverrides() {
    return {sharedIncomeCategoryStoreFactoryProvider.overrideWith([](Ref&) -> SharedIncomeCategoryStoreFactory {
        return [](ProviderContainer& container, const QString& groupId, const QList<DefaultCategory>& seeds) {
            // The user lookup captures the container by reference, so the container must outlive
            // the store. It runs when the store asks, not now.
            return std::make_shared<SharedIncomeCategoryStore>(
                container.read(sharedIncomeCategoryRepositoryProvider), container.read(sharedIncomeRepositoryProvider), groupId,
                seeds, [&container] { return signedInAccountUserId(container); });
        };
    })};
}

}  // namespace quillet
