/*
 * Runs the statistics providers against a real ledger database and checks what they return once
 * settled: the span of dates that hold data, the source for a personal or shared ledger, and the
 * list of budget cycles. Tests write rows straight into the database, call
 * notifyExpenseDataChanged where a cached value has to reload, and then read through settled(),
 * which awaits the provider in the current container. To swap a dependency, a test replaces the
 * whole container with one built from overrides. The category cache outlives a container, so it is
 * reset after each test.
 */
#include "stats_test_env.h"

#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/income/data/income_repository_provider.h"
#include "features/income/domain/income_repository.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/data/personal_ledger_stats_source.h"
#include "features/stats/presentation/cycle_label_helper.h"
#include "features/stats/presentation/stats_period_providers.h"
#include "platform/state/provider_container.h"
#include "services/categories_notifier.h"
#include "services/category_service.h"
#include "support/qt_printers.h"

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

// An income store that cannot read: the interface's reads fail by default.
class UnreadableIncomes final : public IncomeRepository {
public:
    Result<QString> save(const Income&) override { return Failure(QStringLiteral("Failed to save income: unreadable")); }
};

// Derives from the real repository, so only the picker's listing fails and every other call still
// works on the test database.
class FailingCycleList final : public BudgetRepositoryImpl {
public:
    Result<QList<BudgetCycle>> listAllCyclesForPicker(const QDateTime&) override {
        return Failure(QStringLiteral("Failed to list cycles for picker"));
    }
};

class StatsProvidersTest : public StatsLedgerTest {
protected:
    // Reads from whatever container the fixture holds at the time, so call it after a test has
    // installed its own. The empty listener keeps the provider in use while its future is awaited.
    template <typename T>
    T settled(const FutureProvider<T>& provider) {
        container->listen(provider, nullptr, [](const AsyncValue<T>&) {});
        return awaitTask(container->future(provider));
    }

    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>();

    // The container goes first, so its state objects are gone before the cache is cleared and the
    // base class lets go of the database.
    void TearDown() override {
        container.reset();
        CategoryService::resetCacheForTesting();
        StatsLedgerTest::TearDown();
    }
};

TEST_P(StatsProvidersTest, TheDataSpanJoinsExpensesAndIncomes) {
    struct Case {
        const char* what;
        std::vector<QDateTime> expenses, incomes;
        std::optional<LedgerDateSpan> want;
    };
    // A span is written latest moment first. In the last case the latest comes from an expense (3
    // January 2025) and the earliest from an income (25 July 2023), so neither table alone would
    // give the right answer.
    const Case cases[] = {
        {"nothing", {}, {}, std::nullopt},
        {"only expenses", {at(2024, 5, 2, 9), at(2025, 1, 3, 20)}, {}, LedgerDateSpan{at(2025, 1, 3, 20), at(2024, 5, 2, 9)}},
        {"only incomes", {}, {at(2023, 7, 25, 9)}, LedgerDateSpan{at(2023, 7, 25, 9), at(2023, 7, 25, 9)}},
        {"both", {at(2024, 5, 2, 9), at(2025, 1, 3, 20)}, {at(2023, 7, 25, 9), at(2024, 8, 25, 9)},
         LedgerDateSpan{at(2025, 1, 3, 20), at(2023, 7, 25, 9)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one database, and rows left from the case before would widen the span.
        db->execute(QStringLiteral("DELETE FROM expenses"));
        db->execute(QStringLiteral("DELETE FROM incomes"));
        for (const QDateTime& when : c.expenses) addExpense(1000, when);
        int n = 0;
        for (const QDateTime& when : c.incomes) addIncome(QStringLiteral("i%1").arg(++n), 1000, when);
        // The rows were written behind the container's back; without this signal it could hand
        // back the span of the previous case.
        notifyExpenseDataChanged(*container);
        EXPECT_EQ(settled(statsDataDateRangeProvider), c.want);
    }

    // A data change reloads it.
    addExpense(50, at(2025, 4, 16, 8));
    notifyExpenseDataChanged(*container);
    EXPECT_EQ(settled(statsDataDateRangeProvider)->maxDate, at(2025, 4, 16, 8));
}

TEST_P(StatsProvidersTest, AnUnreadableIncomeStoreCountsAsNoIncomes) {
    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{incomeRepositoryProvider.overrideWithValue(std::make_shared<UnreadableIncomes>())});
    addExpense(1000, at(2025, 3, 3, 12));
    // With a single expense both ends are the same moment. The failed income read neither turns
    // into an error nor hides the expense.
    EXPECT_EQ(settled(statsDataDateRangeProvider), (LedgerDateSpan{at(2025, 3, 3, 12), at(2025, 3, 3, 12)}));
}

TEST_P(StatsProvidersTest, AGroupsSourceFailsClearlyUntilTheSharedDataInstallsOne) {
    struct Case { QLocale locale; const char* fallback; };
    // Korean is the default: a locale that is neither English nor Japanese, such as French, gets
    // the Korean word.
    const Case cases[] = {{QLocale(QLocale::English, QLocale::UnitedStates), "Other"},
                          {QLocale(QLocale::Japanese, QLocale::Japan), "その他"},
                          {QLocale(QLocale::Korean, QLocale::SouthKorea), "기타"},
                          {QLocale(QLocale::French, QLocale::France), "기타"}};
    for (const Case& c : cases) EXPECT_EQ(sharedLedgerFallbackCategoryName(c.locale), QString::fromUtf8(c.fallback));

    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        appLocaleProvider.overrideWithValue(QLocale(QLocale::Japanese, QLocale::Japan))});
    // Without a factory the provider still settles with a usable object. Category names resolve to
    // the localized fallback, and the failure only appears when ledger data is read.
    const std::shared_ptr<LedgerStatsSource> unavailable = settled(ledgerStatsSourceProvider(LedgerRef::shared("g1")));
    EXPECT_EQ(unavailable->categoryName(QStringLiteral("anything")), QStringLiteral("その他"));
    EXPECT_EQ(awaitTask(unavailable->getAllIncomes()).message(),
              QStringLiteral("Shared ledgers are not available on this desktop yet"));

    // With a factory installed, each data version gets a new shared source.
    int made = 0;
    // The factory below writes to this and to the counter by reference, so it may only run while
    // this test body does.
    QString fallbackGiven;
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        appLocaleProvider.overrideWithValue(QLocale(QLocale::English, QLocale::UnitedStates)),
        sharedLedgerStatsSourceFactoryProvider.overrideWithValue(
            [&](Ref&, const QString& groupId, const QString& fallback) -> QCoro::Task<std::shared_ptr<LedgerStatsSource>> {
                ++made;
                fallbackGiven = fallback;
                EXPECT_EQ(groupId, QStringLiteral("g1"));
                // Which source comes back does not matter, since the test compares pointers and
                // reads no data from them.
                std::shared_ptr<LedgerStatsSource> source =
                    std::make_shared<PersonalLedgerStatsSource>(std::make_shared<ExpenseRepositoryImpl>());
                co_return source;
            })});
    const auto& group = ledgerStatsSourceProvider(LedgerRef::shared("g1"));
    // Holding the first source keeps its address taken, so the comparison with the second cannot
    // pass or fail through reuse of freed memory.
    const std::shared_ptr<LedgerStatsSource> first = settled(group);
    notifyExpenseDataChanged(*container);
    const std::shared_ptr<LedgerStatsSource> second = settled(group);
    EXPECT_EQ(made, 2);
    EXPECT_NE(first, second);
    EXPECT_EQ(fallbackGiven, QStringLiteral("Other"));
}

TEST_P(StatsProvidersTest, ThePersonalSourceIsKeptUntilTheCategoryListChanges) {
    // The category list's first load settles before the source is taken.
    const std::shared_ptr<CategoriesNotifier> categories = container->read(categoriesProvider);
    awaitTask(categories->refresh());
    // Lets queued notifications run now. A late change of the category list would replace the
    // source between the reads below and break the comparison.
    QCoreApplication::processEvents();
    const std::shared_ptr<LedgerStatsSource> personal = container->read(personalLedgerStatsSourceProvider);
    EXPECT_EQ(settled(ledgerStatsSourceProvider(LedgerRef::personal())), personal);
    // Unlike a shared ledger's source, this one survives a new data version; only the category
    // list replaces it.
    notifyExpenseDataChanged(*container);
    EXPECT_EQ(container->read(personalLedgerStatsSourceProvider), personal);

    categories->updateCategories({Category{.id = "food", .name = "Food", .emoji = "restaurant"}});
    const std::shared_ptr<LedgerStatsSource> renamed = container->read(personalLedgerStatsSourceProvider);
    EXPECT_NE(renamed, personal);
    // The ledger provider follows the replacement and hands out the same new object, not a copy of
    // its own.
    EXPECT_EQ(settled(ledgerStatsSourceProvider(LedgerRef::personal())), renamed);
}

TEST_P(StatsProvidersTest, TheCycleListIsEmptyWhenTheCyclesCannotBeListed) {
    addExpense(1000, at(2025, 2, 10, 12));
    const QList<BudgetCycle> cycles = settled(allCyclesProvider);
    // Must stop here on an empty list, because last() needs an element.
    ASSERT_FALSE(cycles.isEmpty());
    EXPECT_TRUE(cycles.last().contains(clock.now()));

    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{budgetRepositoryProvider.overrideWithValue(std::make_shared<FailingCycleList>())});
    // A failed listing settles as an empty list instead of an error, and with no cycles there is
    // no selected start either.
    EXPECT_TRUE(settled(allCyclesProvider).isEmpty());
    EXPECT_FALSE(container->read(selectedCycleStartProvider).has_value());
}

// Every test above runs once per zone, with Seoul or NewYork at the end of its name.
INSTANTIATE_TEST_SUITE_P(Zones, StatsProvidersTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
