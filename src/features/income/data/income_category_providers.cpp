/*
 * Connects the income category stores to the provider graph, from the database up to the lists
 * that watchers read. A ledger reference selects the store: the personal one over the repository,
 * or one made by the shared-ledger factory. Two asynchronous lists read through a store: the
 * management list ensures seeds first and reports a failed read as an error, while the personal
 * list does neither. They also refresh differently, the first on the data version itself and the
 * second through a mark that can stay equal across versions.
 */
#include "features/income/data/income_category_providers.h"

#include "base/error.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/income/data/income_category_repository_impl.h"
#include "features/income/data/personal_income_category_store.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Stands for a shared ledger's store while shared ledgers are not on this machine.
class SharedIncomeCategoriesUnavailable : public IncomeCategoryStore {
public:
    QCoro::Task<Result<QList<IncomeCategory>>> getAll(bool) override { co_return unavailable(); }
    QCoro::Task<Result<void>> add(QString) override { co_return unavailable(); }
    QCoro::Task<Result<void>> rename(IncomeCategory, QString) override { co_return unavailable(); }
    QCoro::Task<Result<void>> remove(QString) override { co_return unavailable(); }
    QCoro::Task<Result<int>> countIncomesUsing(QString) override { co_return unavailable(); }
    // A plain void task has no Result to carry the failure, so this completes without effect; the
    // management list gets its error from the getAll that follows.
    QCoro::Task<void> ensureSeeds() override { co_return; }

private:
    static Failure unavailable() { return Failure(QStringLiteral("Shared ledger income categories are not available")); }
};

}  // namespace

const ValueProvider<SharedIncomeCategoryStoreFactory> sharedIncomeCategoryStoreFactoryProvider{
    [](Ref&) -> SharedIncomeCategoryStoreFactory {
        return [](ProviderContainer&, const QString&, const QList<DefaultCategory>&) {
            return std::make_shared<SharedIncomeCategoriesUnavailable>();
        };
    },
    QStringLiteral("sharedIncomeCategoryStoreFactoryProvider")};

const Provider<IncomeCategoryRepository> incomeCategoryRepositoryProvider{
    [](Ref&) { return std::make_shared<IncomeCategoryRepositoryImpl>(IncomeCategoryDataSource(ExpenseDatabase::instance())); },
    QStringLiteral("incomeCategoryRepositoryProvider")};

const FamilyProvider<IncomeCategoryStore, LedgerRef> incomeCategoryStoreProvider{
    [](Ref& ref, const LedgerRef& ledger) -> std::shared_ptr<IncomeCategoryStore> {
        // Returning before the locale and the factory are watched keeps the personal store
        // independent of both. Past this line the group id is known to be present.
        if (!ledger.sharedGroupId) return std::make_shared<PersonalIncomeCategoryStore>(ref.watch(incomeCategoryRepositoryProvider));
        const QLocale locale = ref.watch(appLocaleProvider);
        const SharedIncomeCategoryStoreFactory factory = ref.watch(sharedIncomeCategoryStoreFactoryProvider);
        // Only the language part of the locale picks the seeds: en_US and en_GB both give "en".
        return factory(ref.container(), *ledger.sharedGroupId,
                       DefaultCategories::incomeCategories(QLocale::languageToCode(locale.language())));
    },
    QStringLiteral("incomeCategoryStoreProvider")};

const FutureFamilyProvider<QList<IncomeCategory>, LedgerRef> incomeCategoryManagementListProvider{
    [](Ref& ref, const LedgerRef& ledger) -> QCoro::Task<QList<IncomeCategory>> {
        ref.watch(expenseDataVersionProvider);
        const std::shared_ptr<IncomeCategoryStore> store = ref.watch(incomeCategoryStoreProvider(ledger));
        // The store is a coroutine parameter, not a capture: parameters are copied into the
        // coroutine frame, whereas captures would die with this temporary lambda at the first
        // suspension. All watching is done before the coroutine starts.
        return [](std::shared_ptr<IncomeCategoryStore> store) -> QCoro::Task<QList<IncomeCategory>> {
            co_await store->ensureSeeds();
            const Result<QList<IncomeCategory>> categories = co_await store->getAll(true);
            if (categories.isFailure()) throw Error(categories.message());
            co_return categories.value();
        }(store);
    },
    QStringLiteral("incomeCategoryManagementListProvider"), /*autoDispose=*/true};

namespace {

// What the personal income categories are read again for: the store's mark
// of its writes to them, or the data version where it cannot tell.
struct IncomeCategoryMark {
    std::optional<quint64> written;
    int version = 0;
    bool operator==(const IncomeCategoryMark&) const = default;
};

// Every change of the categories raises the data version, but most rises
// (a saved income or expense) leave them as they were: the mark comes out
// the same then, and nothing that watches the categories reads them again.
const DistinctValueProvider<IncomeCategoryMark> incomeCategoryMarkProvider{
    [](Ref& ref) {
        const int version = ref.watch(expenseDataVersionProvider);
        const std::optional<quint64> written = ref.watch(incomeCategoryStoreProvider(LedgerRef::personal()))->writeMark();
        // With a write mark of 5, versions 10 and 11 both give {5, 0}, which compare equal;
        // without one they give {none, 10} and {none, 11}, which differ. Watching the version is
        // still needed, as it causes the mark to be asked for again.
        return IncomeCategoryMark{written, written ? 0 : version};
    },
    QStringLiteral("incomeCategoryMarkProvider"), /*autoDispose=*/true};

}  // namespace

const FutureProvider<QList<IncomeCategory>> incomeCategoriesProvider{
    [](Ref& ref) -> QCoro::Task<QList<IncomeCategory>> {
        ref.watch(incomeCategoryMarkProvider);
        const std::shared_ptr<IncomeCategoryStore> store = ref.watch(incomeCategoryStoreProvider(LedgerRef::personal()));
        return [](std::shared_ptr<IncomeCategoryStore> store) -> QCoro::Task<QList<IncomeCategory>> {
            const Result<QList<IncomeCategory>> categories = co_await store->getAll();
            // A failed read looks the same to watchers as a ledger without categories.
            co_return categories.valueOr({});
        }(store);
    },
    QStringLiteral("incomeCategoriesProvider"), /*autoDispose=*/true};

}  // namespace quillet
