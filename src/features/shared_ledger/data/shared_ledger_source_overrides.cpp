/*
 * Supplies the shared-group implementations behind five factory providers. The report source and
 * the month store are built at once from watched repositories, while the statistics, search and
 * calendar sources are built by coroutines because they wait for other providers. The statistics
 * source is the common base: search wraps it, and the calendar combines it with the report source.
 * Each factory does its watching before it starts a coroutine, and the coroutine then reads
 * through the container.
 */
#include "features/shared_ledger/data/shared_ledger_source_overrides.h"

#include "features/budget/domain/budget_report_source_provider.h"
#include "features/dashboard/domain/calendar_data_provider.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/shared_ledger/data/shared_budget_report_source.h"
#include "features/shared_ledger/data/shared_category_repository.h"
#include "features/shared_ledger/data/shared_custom_budget_repository.h"
#include "features/shared_ledger/data/shared_ledger_calendar_source.h"
#include "features/shared_ledger/data/shared_ledger_month_store.h"
#include "features/shared_ledger/data/shared_ledger_search_source.h"
#include "features/shared_ledger/data/shared_ledger_stats_source.h"
#include "features/shared_ledger/data/shared_load_cache.h"
#include "features/shared_ledger/domain/shared_budget_repository.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/domain/shared_income_repository.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// The repositories arrive as arguments because the caller has already watched them on its Ref. The
// container is held by plain pointer and must outlive the coroutine.
QCoro::Task<std::shared_ptr<LedgerStatsSource>> buildSharedStatsSource(ProviderContainer* container,
                                                                       std::shared_ptr<SharedExpenseRepository> expenses,
                                                                       std::shared_ptr<SharedIncomeRepository> incomes,
                                                                       std::shared_ptr<SharedIncomeCategoryRepository> incomeCategories,
                                                                       QString groupId, QString fallbackName) {
    // The category list has to be complete before the source is made, since the source answers
    // name lookups without waiting and never loads categories itself.
    QList<SharedCategory> categories = co_await container->future(sharedCategoriesRemoteProvider(groupId));
    co_return std::make_shared<SharedLedgerStatsSource>(std::move(categories), std::move(expenses), groupId,
                                                        std::move(incomeCategories), std::move(incomes), fallbackName);
}

QCoro::Task<std::shared_ptr<LedgerSearchSource>> buildSharedSearchSource(ProviderContainer* container, QString groupId) {
    const std::shared_ptr<LedgerStatsSource> stats = co_await container->future(ledgerStatsSourceProvider(LedgerRef::shared(groupId)));
    // The provider answers the general type, but the search source needs members only the shared
    // one has, such as groupId() and categories(). The cast gives null for another implementation,
    // and the throw below stops that null from reaching the search source.
    auto shared = std::dynamic_pointer_cast<SharedLedgerStatsSource>(stats);
    if (!shared) throw Error(QStringLiteral("The group's statistics source is not a shared one"));
    co_return std::make_shared<SharedLedgerSearchSource>(std::move(shared));
}

// The calendar over the group's report source (its cycles and each cycle's
// budget, with their caches) and statistics source (the expenses).
QCoro::Task<std::shared_ptr<LedgerCalendarSource>> buildSharedCalendarSource(ProviderContainer* container, QString groupId) {
    const LedgerRef ledger = LedgerRef::shared(groupId);
    const std::shared_ptr<BudgetReportSource> report = co_await container->future(budgetReportSourceProvider(ledger));
    std::shared_ptr<LedgerStatsSource> stats = co_await container->future(ledgerStatsSourceProvider(ledger));
    auto shared = std::dynamic_pointer_cast<SharedBudgetReportSource>(report);
    if (!shared) throw Error(QStringLiteral("The group's budget report source is not a shared one"));
    // The loader holds a share of the report source, so the source lives as long as any copy of
    // the loader does. The cycle is copied into the inner lambda because the loader's own
    // parameter is gone once it has returned its task.
    SharedLedgerCalendarSource::BudgetLoader budgetOf = [shared](BudgetCycle cycle) {
        return keepingAlive(shared, [cycle](SharedBudgetReportSource& source) { return source.budgetForCycle(cycle); });
    };
    // Ownership works as in the loader above. The current moment is passed in by whoever calls the
    // loader, not read here.
    SharedLedgerCalendarSource::CycleLoader listCycles = [shared](QDateTime now) {
        return keepingAlive(shared, [now](SharedBudgetReportSource& source) { return source.listCycles(now); });
    };
    co_return std::make_shared<SharedLedgerCalendarSource>(std::move(budgetOf), groupId, std::move(listCycles), std::move(stats));
}

}  // namespace

// In each entry the outer Ref goes unused, as the factory itself depends on nothing. The inner Ref
// is handed over when the factory is called, so the watches tie the built source to that caller
// and not to the factory.
std::vector<Override> sharedLedgerSourceOverrides() {
    return {
        sharedBudgetReportSourceFactoryProvider.overrideWith([](Ref&) -> SharedBudgetReportSourceFactory {
            return [](Ref& ref, const QString& groupId) -> std::shared_ptr<BudgetReportSource> {
                return std::make_shared<SharedBudgetReportSource>(
                    ref.watch(sharedBudgetRepositoryProvider), ref.watch(sharedExpenseRepositoryProvider),
                    ref.watch(sharedCategoryRepositoryProvider), ref.watch(sharedCustomBudgetRepositoryProvider), groupId);
            };
        }),
        sharedLedgerCalendarSourceFactoryProvider.overrideWith([](Ref&) -> SharedLedgerCalendarSourceFactory {
            return [](Ref& ref, const QString& groupId) {
                // Rebuilt with either source, so a data change leaves no stale cache behind.
                ref.watch(budgetReportSourceProvider(LedgerRef::shared(groupId)));
                ref.watch(ledgerStatsSourceProvider(LedgerRef::shared(groupId)));
                // Both providers are watched above while the Ref is at hand; the coroutine gets
                // only the container and awaits the same two there. Its group id parameter is a
                // copy, since the reference received here is only good for this call.
                return buildSharedCalendarSource(&ref.container(), groupId);
            };
        }),
        sharedLedgerMonthStoreFactoryProvider.overrideWith([](Ref&) -> SharedLedgerMonthStoreFactory {
            return [](Ref& ref, const QString& groupId) -> std::shared_ptr<LedgerMonthStore> {
                // Watched once here and captured by value below, so the category loader can run
                // after this call has ended without needing the Ref.
                const std::shared_ptr<SharedCategoryRepository> categories = ref.watch(sharedCategoryRepositoryProvider);
                // The store gets a function for its categories instead of the repository, and that
                // function asks for a remote refresh on every call.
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
                // The source copies the category list when it is constructed, so without this
                // watch a changed list would leave an old source answering with old names. The
                // coroutine awaits the same provider for the value itself.
                ref.watch(sharedCategoriesRemoteProvider(groupId));
                return buildSharedStatsSource(&ref.container(), ref.watch(sharedExpenseRepositoryProvider),
                                              ref.watch(sharedIncomeRepositoryProvider),
                                              ref.watch(sharedIncomeCategoryRepositoryProvider), groupId, fallbackCategoryName);
            };
        }),
    };
}

}  // namespace quillet
