/*
 * Wires the ledger screens' data into providers: which store and search source serve a ledger, and
 * the results loaded through them. A LedgerRef with a shared group id goes through a replaceable
 * factory, whose default here gives objects that fail; a ref without one gets the personal classes
 * over the expense and income repositories. ledgerMonthDataProvider loads through the chosen
 * store, while the day and month expense lists read the personal repository directly. Builders
 * watch their dependencies before any suspension, and the month loads share one process-wide
 * counter.
 */
#include "features/expense/data/ledger_month_providers.h"

#include "base/error.h"
#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/personal_ledger_month_store.h"
#include "features/expense_search/data/personal_ledger_search_source.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "models/ledger_sort.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"

#include <algorithm>

namespace quillet {

namespace {

const QString kSharedUnavailable = QStringLiteral("Shared ledgers are not available on this desktop yet");

// Used for a group as long as no other factory is installed. Loading and deleting fail with
// kSharedUnavailable, but the routes are still built, so the add route keeps the group id and the
// edit route the item's id.
class SharedMonthStoreUnavailable final : public LedgerMonthStore {
public:
    explicit SharedMonthStoreUnavailable(QString groupId) : _groupId(std::move(groupId)) {}
    QCoro::Task<Result<LedgerMonthData>> loadMonth(QDateTime) override { co_return Failure(kSharedUnavailable); }
    QCoro::Task<Result<void>> deleteExpense(LedgerExpenseItemPtr) override { co_return Failure(kSharedUnavailable); }
    QCoro::Task<Result<int>> deleteInstallmentSeries(LedgerExpenseItemPtr) override { co_return Failure(kSharedUnavailable); }
    LedgerRoute addRoute(const QDateTime& month) const override {
        return {QStringLiteral("/expense/add"),
                QVariantMap{{QStringLiteral("date"), month},
                            {QStringLiteral("initialLedger"), QVariant::fromValue(LedgerRef::shared(_groupId))}}};
    }
    QString editRoute(const LedgerExpenseItem& item) const override {
        return QStringLiteral("/shared/expense/") + QString::number(item.localId());
    }

private:
    QString _groupId;
};

class SharedSearchSourceUnavailable final : public LedgerSearchSource {
public:
    QCoro::Task<Result<QList<Category>>> getCategories() override { co_return Failure(kSharedUnavailable); }
    QCoro::Task<Result<QList<IncomeCategory>>> getIncomeCategories() override { co_return Failure(kSharedUnavailable); }
    QCoro::Task<Result<std::optional<LedgerExpenseDateRange>>> getExpenseDateRange() override {
        co_return Failure(kSharedUnavailable);
    }
    QCoro::Task<Result<QList<Expense>>> getExpensesByDateRange(QDateTime, QDateTime) override {
        co_return Failure(kSharedUnavailable);
    }
    QCoro::Task<Result<QList<Income>>> searchIncomes(std::optional<QStringList>, QDateTime, QDateTime,
                                                     std::optional<QString>) override {
        co_return Failure(kSharedUnavailable);
    }
    // These lookups return no Result, so having nothing to offer is expressed as an empty optional
    // instead of the failure message.
    std::optional<QString> categoryName(const QString&) const override { return std::nullopt; }
    std::optional<QString> categoryEmoji(const QString&) const override { return std::nullopt; }
    std::optional<QString> incomeCategoryName(const std::optional<QString>&) const override { return std::nullopt; }
    std::optional<LedgerRoute> expenseDetailRoute(const Expense&) const override { return std::nullopt; }
    std::optional<LedgerRoute> incomeEditRoute(const Income&) const override { return std::nullopt; }
};

// Every successful month load of the process takes the next number, so a
// reload always carries a larger stamp than any earlier load.
int g_monthDataCounter = 0;

// compareExpenseByDateDesc is a three-way comparison, and a negative answer puts the first
// argument in front. The stable sort leaves expenses that compare equal in the repository's order.
// A failed read gives an empty list, which callers cannot tell from a period without expenses.
QList<Expense> sortedNewestFirst(const Result<QList<Expense>>& expenses) {
    if (expenses.isFailure()) return {};
    QList<Expense> sorted = expenses.value();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Expense& a, const Expense& b) { return compareExpenseByDateDesc(a, b) < 0; });
    return sorted;
}

}  // namespace

const ValueProvider<SharedLedgerMonthStoreFactory> sharedLedgerMonthStoreFactoryProvider{
    [](Ref&) -> SharedLedgerMonthStoreFactory {
        // The Ref is ignored because this store has no dependencies; a factory that needs other
        // providers watches them through it.
        return [](Ref&, const QString& groupId) { return std::make_shared<SharedMonthStoreUnavailable>(groupId); };
    },
    QStringLiteral("sharedLedgerMonthStoreFactoryProvider")};

const ValueProvider<SharedLedgerSearchSourceFactory> sharedLedgerSearchSourceFactoryProvider{
    [](Ref&) -> SharedLedgerSearchSourceFactory {
        return [](Ref&, const QString&) -> QCoro::Task<std::shared_ptr<LedgerSearchSource>> {
            co_return std::make_shared<SharedSearchSourceUnavailable>();
        };
    },
    QStringLiteral("sharedLedgerSearchSourceFactoryProvider")};

const FamilyProvider<LedgerMonthStore, LedgerRef> ledgerMonthStoreProvider{
    [](Ref& ref, const LedgerRef& ledger) -> std::shared_ptr<LedgerMonthStore> {
        // The factory receives this provider's own Ref, so whatever it watches also rebuilds the
        // store held here.
        if (ledger.sharedGroupId) return ref.watch(sharedLedgerMonthStoreFactoryProvider)(ref, *ledger.sharedGroupId);
        return std::make_shared<PersonalLedgerMonthStore>(ref.watch(expenseRepositoryProvider),
                                                          ref.watch(incomeRepositoryProvider));
    },
    QStringLiteral("ledgerMonthStoreProvider")};

const FutureFamilyProvider<LedgerMonthData, LedgerMonthKey> ledgerMonthDataProvider{
    [](Ref& ref, const LedgerMonthKey& key) -> QCoro::Task<LedgerMonthData> {
        // The value is not used; watching it is what makes a loaded month load again after a
        // change.
        ref.watch(expenseDataVersionProvider);
        std::shared_ptr<LedgerMonthStore> store = ref.watch(ledgerMonthStoreProvider(key.ledger()));
        // The outer lambda is an ordinary function, so both watches finish before the coroutine
        // starts. The inner lambda takes its data as parameters, which live in the coroutine
        // frame. Captures would belong to the temporary lambda object and dangle once it is
        // destroyed, while loadMonth may still be waiting.
        return [](std::shared_ptr<LedgerMonthStore> store, QDateTime month) -> QCoro::Task<LedgerMonthData> {
            Result<LedgerMonthData> loaded = co_await store->loadMonth(month);
            // The task's type has no room for a failed Result, so the failure leaves as an
            // exception.
            if (loaded.isFailure()) throw Error(loaded.message());
            // Incremented only after a success: if the first load gets 1 and the second fails, the
            // next successful one gets 2.
            co_return loaded.value().withDataVersion(++g_monthDataCounter);
        }(std::move(store), key.month());
    },
    QStringLiteral("ledgerMonthDataProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<std::shared_ptr<LedgerSearchSource>, LedgerRef> ledgerSearchSourceProvider{
    [](Ref& ref, const LedgerRef& ledger) -> QCoro::Task<std::shared_ptr<LedgerSearchSource>> {
        std::shared_ptr<LedgerSearchSource> source;
        if (ledger.sharedGroupId) {
            // The factory's task is handed back as it is, so a group's source may take time to
            // build.
            return ref.watch(sharedLedgerSearchSourceFactoryProvider)(ref, *ledger.sharedGroupId);
        } else {
            // The category loader below runs after this builder has returned, so it captures the
            // container rather than the Ref. The pointer does not own anything: the container must
            // outlive every use of the source.
            ProviderContainer* container = &ref.container();
            source = std::make_shared<PersonalLedgerSearchSource>(
                ref.watch(expenseRepositoryProvider), ref.watch(incomeRepositoryProvider),
                [] { return CategoryService::instance().getCategories(); },
                [container]() -> QCoro::Task<QList<IncomeCategory>> {
                    // Read at each call rather than watched, so a replaced category store does not
                    // rebuild the source, and the next call picks it up.
                    const auto store = container->read(incomeCategoryStoreProvider(LedgerRef::personal()));
                    const Result<QList<IncomeCategory>> categories = co_await store->getAll();
                    if (categories.isFailure()) throw Error(categories.message());
                    co_return categories.value();
                });
        }
        // Wraps the finished source in a task, as the provider's type asks. The source is passed
        // as a parameter for the same lifetime reason as in ledgerMonthDataProvider.
        return [](std::shared_ptr<LedgerSearchSource> source) -> QCoro::Task<std::shared_ptr<LedgerSearchSource>> {
            co_return source;
        }(std::move(source));
    },
    QStringLiteral("ledgerSearchSourceProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QList<Expense>, QDate> dateExpensesProvider{
    [](Ref& ref, const QDate& day) -> QCoro::Task<QList<Expense>> {
        const auto expenses = ref.watch(expenseRepositoryProvider);
        // For 5 March the range runs from the start of that day to 23:59:59, in local time. The
        // read and the sort happen here, before the task is created.
        QList<Expense> sorted = sortedNewestFirst(expenses->getByDateRange(day.startOfDay(), QDateTime(day, QTime(23, 59, 59))));
        return [](QList<Expense> sorted) -> QCoro::Task<QList<Expense>> { co_return sorted; }(std::move(sorted));
    },
    QStringLiteral("dateExpensesProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QList<Expense>, QDate> monthlyExpensesProvider{
    [](Ref& ref, const QDate& anyDay) -> QCoro::Task<QList<Expense>> {
        const auto expenses = ref.watch(expenseRepositoryProvider);
        // Any day of a month gives the same range: 15 February 2024 reads from the 1st to the
        // 29th. The key stays the day as given, so two days of one month are separate entries that
        // are loaded and invalidated separately.
        const QDate first = calendar::firstDayOfMonth(anyDay);
        const QDate last = calendar::lastDayOfMonth(anyDay);
        QList<Expense> sorted =
            sortedNewestFirst(expenses->getByDateRange(first.startOfDay(), QDateTime(last, QTime(23, 59, 59))));
        return [](QList<Expense> sorted) -> QCoro::Task<QList<Expense>> { co_return sorted; }(std::move(sorted));
    },
    QStringLiteral("monthlyExpensesProvider"), /*autoDispose=*/true};

}  // namespace quillet
