#include "features/shared_ledger/data/shared_ledger_source_overrides.h"

#include "features/expense/data/ledger_month_providers.h"
#include "features/shared_ledger/data/shared_category_repository.h"
#include "features/shared_ledger/data/shared_ledger_month_store.h"
#include "features/shared_ledger/data/shared_ledger_search_source.h"
#include "features/shared_ledger/data/shared_ledger_stats_source.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/domain/shared_income_repository.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

QCoro::Task<std::shared_ptr<LedgerStatsSource>> buildSharedStatsSource(ProviderContainer* container,
                                                                       std::shared_ptr<SharedExpenseRepository> expenses,
                                                                       std::shared_ptr<SharedIncomeRepository> incomes,
                                                                       std::shared_ptr<SharedIncomeCategoryRepository> incomeCategories,
                                                                       QString groupId, QString fallbackName) {
    QList<SharedCategory> categories = co_await container->future(sharedCategoriesRemoteProvider(groupId));
    co_return std::make_shared<SharedLedgerStatsSource>(std::move(categories), std::move(expenses), groupId,
                                                        std::move(incomeCategories), std::move(incomes), fallbackName);
}

QCoro::Task<std::shared_ptr<LedgerSearchSource>> buildSharedSearchSource(ProviderContainer* container, QString groupId) {
    const std::shared_ptr<LedgerStatsSource> stats = co_await container->future(ledgerStatsSourceProvider(LedgerRef::shared(groupId)));
    auto shared = std::dynamic_pointer_cast<SharedLedgerStatsSource>(stats);
    if (!shared) throw Error(QStringLiteral("The group's statistics source is not a shared one"));
    co_return std::make_shared<SharedLedgerSearchSource>(std::move(shared));
}

}  // namespace

std::vector<Override> sharedLedgerSourceOverrides() {
    return {
        sharedLedgerMonthStoreFactoryProvider.overrideWith([](Ref&) -> SharedLedgerMonthStoreFactory {
            return [](Ref& ref, const QString& groupId) -> std::shared_ptr<LedgerMonthStore> {
                const std::shared_ptr<SharedCategoryRepository> categories = ref.watch(sharedCategoryRepositoryProvider);
                return std::make_shared<SharedLedgerMonthStore>(
                    ref.watch(sharedExpenseRepositoryProvider), ref.watch(sharedIncomeRepositoryProvider),
                    [categories](QString group) { return categories->getCategories(std::move(group), /*refreshRemote=*/true); },
                    ref.watch(sharedIncomeCategoryRepositoryProvider), groupId, &SharedLedgerMonthStore::separateCategoryLabel);
            };
        }),
        sharedLedgerSearchSourceFactoryProvider.overrideWith([](Ref&) -> SharedLedgerSearchSourceFactory {
            return [](Ref& ref, const QString& groupId) {
                // Rebuilt with the group's statistics source, so a data change
                // leaves no stale range cache behind.
                ref.watch(ledgerStatsSourceProvider(LedgerRef::shared(groupId)));
                return buildSharedSearchSource(&ref.container(), groupId);
            };
        }),
        sharedLedgerStatsSourceFactoryProvider.overrideWith([](Ref&) -> SharedLedgerStatsSourceFactory {
            return [](Ref& ref, const QString& groupId, const QString& fallbackCategoryName) {
                ref.watch(sharedCategoriesRemoteProvider(groupId));
                return buildSharedStatsSource(&ref.container(), ref.watch(sharedExpenseRepositoryProvider),
                                              ref.watch(sharedIncomeRepositoryProvider),
                                              ref.watch(sharedIncomeCategoryRepositoryProvider), groupId, fallbackCategoryName);
            };
        }),
    };
}

}  // namespace quillet
