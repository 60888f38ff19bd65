/*
 * Pins down how the ledger-keyed statistics providers answer for a personal and for a shared
 * ledger. A personal key forwards to the personal providers; a shared key obtains a source from
 * the overridden factory and computes from the scripted group. A typical test fills the group,
 * settles a provider, then adds an entry to the failure map and sees whether the answer degrades
 * to an empty value or carries the read's message. Before the same shared key is asked again, the
 * container is notified of changed data.
 */
#include "scripted_ledger_stats_source.h"
#include "stats_test_env.h"

#include "base/error.h"
#include "core/currency/currency_provider.h"
#include "features/expense/data/previous_calendar_month_amounts.h"
#include "core/shell/shell_providers.h"
#include "features/income/data/cycle_income_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "features/income/domain/income_repository.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/domain/income_stats_builders.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "features/stats/presentation/ledger_summary_providers.h"
#include "features/stats/presentation/period_ledger_summary_provider.h"
#include "features/stats/presentation/stats_chart_providers.h"
#include "support/qt_printers.h"

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

const LedgerRef kGroup = LedgerRef::shared(QStringLiteral("g1"));
const StatsDateRange kGroupMarch{at(2025, 3, 1), at(2025, 3, 31, 23, 59, 59, 999)};
// The cycle covers the same instants as the range above; its end is the last millisecond of the
// month and still belongs to it.
const BudgetCycle kMarchCycle{at(2025, 3, 1), at(2025, 3, 31, 23, 59, 59, 999), 1, false};

Expense groupExpense(double amount, const QDateTime& when, const QString& category, bool excluded = false) {
    Expense expense;
    expense.amount = amount;
    expense.date = when.toMSecsSinceEpoch();
    expense.categoryId = category;
    expense.isExcludedFromBudget = excluded;
    return expense;
}

// A missing category and an empty one are different inputs here, hence the optional; the fixed id
// is shared by all incomes built this way.
Income groupIncome(double amount, const QDateTime& when, std::optional<QString> category) {
    Income income;
    income.id = QStringLiteral("gi");
    income.amount = amount;
    income.date = when.toMSecsSinceEpoch();
    income.categoryId = std::move(category);
    return income;
}

// The pointer must hold an exception, since rethrowing an empty one is undefined; the caller
// asserts hasError() first.
QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return QString::fromUtf8(thrown.what());
    }
}

// The personal summary as the test lets it answer. (A coroutine of its own:
// an override's closure does not outlive the build that called it.)
QCoro::Task<PeriodLedgerSummary> heldSummary(HeldCalls& calls, const bool& fail) {
    // The call waits under its name until released. The failure flag is a reference read after the
    // gate, so its value at release decides the outcome.
    HeldCalls::Awaiter gate = calls.wait(QStringLiteral("summary"));
    co_await gate;
    if (fail) throw Error(QStringLiteral("Failed to fetch expenses by date range"));
    co_return PeriodLedgerSummary{.incomeTotal = 7, .expenseTotal = 5, .excludedTotal = 0, .noSpendDays = 30};
}

QCoro::Task<std::shared_ptr<LedgerStatsSource>> readySource(std::shared_ptr<LedgerStatsSource> source) { co_return source; }

// The unreachable co_return is what makes this a coroutine: the exception is kept in the task and
// surfaces when it is awaited, instead of flying out of the factory call.
QCoro::Task<std::shared_ptr<LedgerStatsSource>> failedSource() {
    throw Error(QStringLiteral("Failed to load shared categories"));
    co_return std::shared_ptr<LedgerStatsSource>();
}

// Overrides save() alone, so each read gives whatever the base class answers; the test below
// treats those answers as unreadable incomes.
class UnreadableIncomeRepository final : public IncomeRepository {
public:
    Result<QString> save(const Income&) override { return Failure(QStringLiteral("Failed to save income: unreadable")); }
};

class LedgerStatsProvidersTest : public StatsContainerTest {
protected:
    // The member initialisers have run by the time this body does, so the group already exists
    // when the override captures it.
    LedgerStatsProvidersTest() { container = std::make_unique<ProviderContainer>(withGroupSource()); }

    // The group's statistics source is the scripted one.
    std::vector<Override> withGroupSource(std::vector<Override> more = {}) {
        std::shared_ptr<ScriptedLedgerStatsSource> source = group;
        more.push_back(appLocaleProvider.overrideWithValue(QLocale(QLocale::English, QLocale::UnitedStates)));
        more.push_back(sharedLedgerStatsSourceFactoryProvider.overrideWithValue(
            [source](Ref&, const QString&, const QString&) { return readySource(source); }));
        return more;
    }
    // Settles the provider and turns a thrown error into its message. Success yields a marker
    // text, so a comparison against an expected message fails readably instead of passing by.
    template <typename T>
    QString settledError(const FutureProvider<T>& provider) {
        try {
            settled(provider);
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return QStringLiteral("(no error)");
    }

    std::shared_ptr<ScriptedLedgerStatsSource> group = std::make_shared<ScriptedLedgerStatsSource>();
};

TEST_P(LedgerStatsProvidersTest, APersonalKeyPassesThePersonalValueLoadingAndErrorThrough) {
    HeldCalls personal;
    personal.held = true;
    bool fail = false;
    container = std::make_unique<ProviderContainer>(std::vector<Override>{periodLedgerSummaryProvider.overrideWith(
        [&](Ref&, const StatsDateRange&) { return heldSummary(personal, fail); })});
    // The key lists the end before the ledger and the start; swapping the two dates would still
    // compile.
    const auto& ledger = ledgerPeriodSummaryProvider({kGroupMarch.end, LedgerRef::personal(), kGroupMarch.start});
    container->listen(ledger, nullptr, [](const AsyncValue<PeriodLedgerSummary>&) {});
    EXPECT_TRUE(container->read(ledger).isFirstLoad());
    personal.releaseAll();
    ASSERT_TRUE(processEventsUntil([&] { return !container->read(ledger).isLoading; }));
    EXPECT_EQ(container->read(ledger).value, container->read(periodLedgerSummaryProvider(kGroupMarch)).value);
    EXPECT_EQ(container->read(ledger)->incomeTotal, 7);

    // Set before the invalidation, because the next run of the summary has to see it once
    // released.
    fail = true;
    container->invalidate(periodLedgerSummaryProvider(kGroupMarch));
    EXPECT_TRUE(container->read(ledger).isLoading);
    personal.releaseAll();
    ASSERT_TRUE(processEventsUntil([&] { return !container->read(ledger).isLoading; }));
    const AsyncValue<PeriodLedgerSummary> failed = container->read(ledger);
    ASSERT_TRUE(failed.hasError());
    EXPECT_EQ(errorText(failed.error), QStringLiteral("Failed to fetch expenses by date range"));
    EXPECT_EQ(failed.value, container->read(periodLedgerSummaryProvider(kGroupMarch)).value);  // the kept value too
}

TEST_P(LedgerStatsProvidersTest, PersonalAnswersAreThoseOfThePersonalStateObjects) {
    // February holds a counted 12.7 and an excluded 8, March a counted 40: asked for March, the
    // previous-month map cuts 12.7 to 12 and leaves the 8 out.
    addExpense(12.7, at(2025, 2, 3, 10));
    addExpense(8, at(2025, 2, 4, 10), /*excluded=*/true);
    addExpense(40, at(2025, 3, 5, 10), false, QStringLiteral("cafe"));
    addIncome(QStringLiteral("pay"), 3000, at(2025, 3, 25, 9));
    const LedgerRef personal = LedgerRef::personal();
    EXPECT_EQ(settled(ledgerPreviousCalendarMonthAmountsProvider({personal, 3, 2025})),
              settled(previousCalendarMonthAmountsProvider(CalendarMonthKey{3, 2025})));
    EXPECT_EQ(settled(ledgerPreviousCalendarMonthAmountsProvider({personal, 3, 2025})),
              (QMap<QString, qint64>{{"food", 12}}));
    EXPECT_EQ(settled(ledgerHasAnyIncomeProvider(personal)), true);
    EXPECT_EQ(settled(ledgerExpenseDateRangeProvider(personal)),
              (LedgerDateSpan{at(2025, 3, 5, 10), at(2025, 2, 3, 10)}));
    EXPECT_EQ(settled(ledgerCycleIncomesProvider({kMarchCycle, personal})),
              settled(cycleIncomesProvider({kMarchCycle.start, kMarchCycle.end})));
    EXPECT_EQ(settled(ledgerCycleIncomesProvider({kMarchCycle, personal})).size(), 1);
    EXPECT_TRUE(settled(ledgerStatsChartDataProvider({at(2025, 1, 1), StatsChartAxis::month, personal})) ==
                settled(statsChartDataProvider({at(2025, 1, 1), StatsChartAxis::month})));
    EXPECT_EQ(settled(ledgerPeriodSummaryProvider({kGroupMarch.end, personal, kGroupMarch.start})).expenseTotal, 40);

    // The personal summary counts unreadable incomes as none.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        incomeRepositoryProvider.overrideWithValue(std::make_shared<UnreadableIncomeRepository>())});
    EXPECT_EQ(settled(ledgerPeriodSummaryProvider({kGroupMarch.end, personal, kGroupMarch.start})),
              (PeriodLedgerSummary{.incomeTotal = 0, .expenseTotal = 40, .excludedTotal = 0, .noSpendDays = 30}));
    EXPECT_EQ(settled(ledgerHasAnyIncomeProvider(personal)), false);
}

TEST_P(LedgerStatsProvidersTest, ASharedPreviousMonthMapReadsTheCalendarMonthBeforeAndCutsEachExpense) {
    // January's previous month is December of the year before. Each amount is cut toward zero
    // before summing: cafe gives 5 - 2 = 3, where rounding down would give 5 - 3 = 2. The excluded
    // 99 is left out.
    group->expenses = {groupExpense(12.7, at(2024, 12, 3), "food"), groupExpense(5.9, at(2024, 12, 9), "cafe"),
                       groupExpense(-2.5, at(2024, 12, 9), "cafe"), groupExpense(99, at(2024, 12, 20), "food", true)};
    EXPECT_EQ(settled(ledgerPreviousCalendarMonthAmountsProvider({kGroup, 1, 2025})),
              (QMap<QString, qint64>{{"food", 12}, {"cafe", 3}}));
    ASSERT_EQ(group->expenseRanges.size(), 1);
    EXPECT_EQ(group->expenseRanges[0].first, at(2024, 12, 1));
    EXPECT_EQ(group->expenseRanges[0].second, at(2024, 12, 31, 23, 59, 59, 999));

    // June is a key not asked before, so the failure shows without a change notification. The map
    // comes back empty instead of failing.
    group->failures["getExpensesByDateRange"] = "Failed to load shared expenses";
    EXPECT_TRUE(settled(ledgerPreviousCalendarMonthAmountsProvider({kGroup, 6, 2025})).isEmpty());
}

TEST_P(LedgerStatsProvidersTest, ASharedIncomeMapRoundsEachIncomeAndPoolsUnknownCategories) {
    IncomeCategory salary;
    salary.id = QStringLiteral("salary");
    salary.name = QStringLiteral("Salary");
    group->incomeCategories = {salary};
    // Halves round up per income: 10.5 twice gives 11 + 11 = 22, not 21. The empty, missing and
    // unlisted categories each add 2 under the unknown key, making 6. The 400 of 1 January is
    // outside December.
    group->incomes = {groupIncome(10.5, at(2024, 12, 25, 9), "salary"), groupIncome(10.5, at(2024, 12, 26), "salary"),
                      groupIncome(1.5, at(2024, 12, 2), QString()), groupIncome(1.5, at(2024, 12, 3), std::nullopt),
                      groupIncome(1.5, at(2024, 12, 4), "elsewhere"), groupIncome(400, at(2025, 1, 1), "salary")};
    EXPECT_EQ(settled(ledgerPreviousCalendarMonthIncomeAmountsProvider({kGroup, 1, 2025})),
              (QMap<QString, qint64>{{"salary", 22}, {kIncomeUnknownCategoryKey, 6}}));
    EXPECT_EQ(settled(ledgerIncomeCategoriesProvider(kGroup)), (QList<IncomeCategory>{salary}));

    // Unreadable categories: every income is unknown; unreadable incomes: nothing.
    group->failures["getIncomeCategories"] = "Failed to load categories";
    // Without this the values settled above could be returned again; 28 is the former 22 and 6 in
    // one pool.
    notifyExpenseDataChanged(*container);
    EXPECT_EQ(settled(ledgerPreviousCalendarMonthIncomeAmountsProvider({kGroup, 1, 2025})),
              (QMap<QString, qint64>{{kIncomeUnknownCategoryKey, 28}}));
    EXPECT_TRUE(settled(ledgerIncomeCategoriesProvider(kGroup)).isEmpty());
    group->failures["getIncomesByDateRange"] = "Failed to load shared incomes";
    notifyExpenseDataChanged(*container);
    EXPECT_TRUE(settled(ledgerPreviousCalendarMonthIncomeAmountsProvider({kGroup, 1, 2025})).isEmpty());
}

TEST_P(LedgerStatsProvidersTest, ASharedSummaryOrCycleFailsWhenItsIncomesCannotBeRead) {
    // Rounded one by one: 1.5 becomes 2, 9.4 becomes 9 and 0.5 becomes 1. The excluded expense of
    // 5 March does not end a no-spend day, so only 3 March is taken off the 31.
    group->expenses = {groupExpense(1.5, at(2025, 3, 3), "food"), groupExpense(9.4, at(2025, 3, 5), "food", true)};
    group->incomes = {groupIncome(0.5, at(2025, 3, 10), "salary")};
    const LedgerRangeKey march{kGroupMarch.end, kGroup, kGroupMarch.start};
    EXPECT_EQ(settled(ledgerPeriodSummaryProvider(march)),
              (PeriodLedgerSummary{.incomeTotal = 1, .expenseTotal = 2, .excludedTotal = 9, .noSpendDays = 30}));
    EXPECT_EQ(settled(ledgerCycleIncomesProvider({kMarchCycle, kGroup})).size(), 1);
    EXPECT_EQ(group->incomeRanges.last(), std::make_pair(at(2025, 3, 1), at(2025, 3, 31, 23, 59, 59, 999)));

    // Expenses can still be read, yet the summary as a whole fails; a personal ledger would count
    // the incomes as zero instead.
    group->failures["getIncomesByDateRange"] = "Failed to load shared incomes";
    notifyExpenseDataChanged(*container);
    EXPECT_EQ(settledError(ledgerPeriodSummaryProvider(march)), QStringLiteral("Failed to load shared incomes"));
    EXPECT_EQ(settledError(ledgerCycleIncomesProvider({kMarchCycle, kGroup})), QStringLiteral("Failed to load shared incomes"));
    EXPECT_EQ(settled(ledgerHasAnyIncomeProvider(kGroup)), true);
    // These three questions degrade instead of failing: the flag turns false and the spans come
    // back empty.
    group->failures["hasAnyIncome"] = "Failed";
    group->failures["getIncomeDateRange"] = "Failed";
    group->failures["getExpenseDateRange"] = "Failed";
    notifyExpenseDataChanged(*container);
    EXPECT_EQ(settled(ledgerHasAnyIncomeProvider(kGroup)), false);
    EXPECT_FALSE(settled(ledgerIncomeDateRangeProvider(kGroup)).has_value());
    EXPECT_FALSE(settled(ledgerExpenseDateRangeProvider(kGroup)).has_value());
}

TEST_P(LedgerStatsProvidersTest, SharedChartsReadTheSourceAndDegradeAsEachSays) {
    group->names = {{"food", "Food"}};
    // Each sum carries its amount, the index of its bar and the category id. Both land in bar 0,
    // and lost has no name, so it appears as Other.
    group->bucketSums = {{1200, 0, "food"}, {300, 0, "lost"}};
    group->expenseSpan = LedgerDateSpan{at(2024, 8, 1), at(2023, 5, 1)};
    const StatsChartData years = settled(ledgerStatsChartDataProvider({at(2025, 1, 1), StatsChartAxis::year, kGroup}));
    ASSERT_EQ(years.bars.size(), 2);  // 2023 and 2024, the source's span
    EXPECT_EQ(years.bars[0].slices,
              (QList<StatsChartBarSlice>{{"Food", 1200, 0xFF6366F1}, {"Other", 300, 0xFF22C55E}}));

    // Without incomes the income chart's year axis is the current year alone.
    const LedgerIncomeChartKey incomeYears{at(2025, 1, 1), StatsChartAxis::year, kGroup, "Unknown"};
    const StatsChartData noIncome = settled(ledgerIncomeStatsChartDataProvider(incomeYears));
    ASSERT_EQ(noIncome.bars.size(), 1);
    EXPECT_EQ(noIncome.bars[0].bucket.start, at(2025, 1, 1));
    group->incomes = {groupIncome(10.5, at(2025, 2, 1), "salary")};
    // The year axis reads all incomes and falls back to a total of 0 when that fails. The month
    // axis does not depend on that read: February, index 1, still shows 10.5 rounded to 11.
    group->failures["getAllIncomes"] = "Failed to load shared incomes";
    notifyExpenseDataChanged(*container);
    EXPECT_EQ(settled(ledgerIncomeStatsChartDataProvider(incomeYears)).grandTotal, 0);
    const StatsChartData incomeMonths =
        settled(ledgerIncomeStatsChartDataProvider({at(2025, 1, 1), StatsChartAxis::month, kGroup, "Unknown"}));
    EXPECT_EQ(incomeMonths.bars[1].slices, (QList<StatsChartBarSlice>{{"Unknown", 11, 0xFF6366F1}}));

    // Unlike the income chart, the expense chart passes its read error on.
    group->failures["getCategorySumsByBuckets"] = "Failed to aggregate shared expenses";
    notifyExpenseDataChanged(*container);
    EXPECT_EQ(settledError(ledgerStatsChartDataProvider({at(2025, 1, 1), StatsChartAxis::week, kGroup})),
              QStringLiteral("Failed to aggregate shared expenses"));
}

TEST_P(LedgerStatsProvidersTest, AFailedSourceFailsEveryQuestionOfItsLedger) {
    // Failing to obtain the source is not softened: even the income flag and the previous-month
    // map, which answer false and empty when a read fails, carry the error here.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        appLocaleProvider.overrideWithValue(QLocale(QLocale::English, QLocale::UnitedStates)),
        sharedLedgerStatsSourceFactoryProvider.overrideWithValue(
            [](Ref&, const QString&, const QString&) { return failedSource(); })});
    EXPECT_EQ(settledError(ledgerHasAnyIncomeProvider(kGroup)), QStringLiteral("Failed to load shared categories"));
    EXPECT_EQ(settledError(ledgerPreviousCalendarMonthAmountsProvider({kGroup, 3, 2025})),
              QStringLiteral("Failed to load shared categories"));
    EXPECT_EQ(settledError(ledgerIncomeStatsChartDataProvider({at(2025, 1, 1), StatsChartAxis::month, kGroup, "?"})),
              QStringLiteral("Failed to load shared categories"));
    EXPECT_EQ(settledError(ledgerCycleDailyTrendProvider({kMarchCycle, kGroup})), QStringLiteral("Failed to load shared categories"));
}

TEST_P(LedgerStatsProvidersTest, ASharedCycleTrendHasEveryDayOfTheCycleAndFailsWithItsReadsMessage) {
    // The third expense falls on the cycle's last millisecond and must still count for 31 March.
    group->expenses = {groupExpense(1200.4, at(2025, 3, 3, 9), "food"), groupExpense(300.5, at(2025, 3, 3, 20), "food"),
                       groupExpense(99, at(2025, 3, 31, 23, 59, 59, 999), "food")};
    const QList<DailyTrendData> days = settled(ledgerCycleDailyTrendProvider({kMarchCycle, kGroup}));
    // Days without spending have an entry too, so the index is the day of the month less one.
    ASSERT_EQ(days.size(), 31);
    EXPECT_EQ(days[2].date, at(2025, 3, 3));
    EXPECT_EQ(days[2].amount, 1501);  // each expense rounded: 1,200 + 301
    EXPECT_EQ(days[30].amount, 99);

    group->failures["getExpensesByDateRange"] = "Failed to load shared expenses";
    notifyExpenseDataChanged(*container);
    EXPECT_EQ(settledError(ledgerCycleDailyTrendProvider({kMarchCycle, kGroup})), QStringLiteral("Failed to load shared expenses"));
}

TEST_P(LedgerStatsProvidersTest, TheLedgerCardSettlesOnAValueOrAnErrorAndThePrefetchNeverFails) {
    group->calls.held = true;
    group->incomes = {groupIncome(5, at(2025, 3, 2), "salary")};
    const auto& settledState = ledgerCardSettledProvider({kGroupMarch.end, kGroup, kGroupMarch.start});
    int changes = 0;
    container->listen(settledState, nullptr, [&](bool) { ++changes; });
    EXPECT_FALSE(isLedgerCardSettled(*container, kGroupMarch, kGroup));

    bool prefetched = false;
    // The closure is a temporary that dies once the coroutine is started, so what the body needs
    // after its first suspension is passed as parameters and not captured.
    auto prefetch = [](ProviderContainer& container, bool& done) -> QCoro::Task<void> {
        co_await prefetchLedgerCard(container, kGroupMarch, kGroup);
        done = true;
    }(*container, prefetched);
    // The summary reads expenses, then incomes; the income flag reads once.
    ASSERT_TRUE(processEventsUntil([&] {
        // Released on every turn, because a later read starts only after the earlier one has
        // returned; a single release would leave it waiting.
        group->calls.releaseAll();
        return prefetched;
    }));
    EXPECT_TRUE(isLedgerCardSettled(*container, kGroupMarch, kGroup));
    EXPECT_GT(changes, 0);

    // An error is settled too.
    const StatsDateRange april{at(2025, 4, 1), at(2025, 4, 16, 23, 59, 59, 999)};
    group->failures["getExpensesByDateRange"] = "Failed to load shared expenses";
    container->listen(ledgerCardSettledProvider({april.end, kGroup, april.start}), nullptr, [](bool) {});
    EXPECT_FALSE(isLedgerCardSettled(*container, april, kGroup));
    // Reset before reuse; left true, the wait below would end at once.
    prefetched = false;
    // The range goes by value into the coroutine; the container and the flag are references and
    // have to outlive it.
    auto failing = [](ProviderContainer& container, StatsDateRange range, bool& done) -> QCoro::Task<void> {
        co_await prefetchLedgerCard(container, range, kGroup);
        done = true;
    }(*container, april, prefetched);
    ASSERT_TRUE(processEventsUntil([&] {
        group->calls.releaseAll();
        return prefetched;
    }));
    // Reaching this point shows that the prefetch ended without throwing: the flag is set after
    // its await. The error stays readable on the summary provider.
    EXPECT_TRUE(isLedgerCardSettled(*container, april, kGroup));
    EXPECT_TRUE(container->read(ledgerPeriodSummaryProvider({april.end, kGroup, april.start})).hasError());
}

INSTANTIATE_TEST_SUITE_P(Zones, LedgerStatsProvidersTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
