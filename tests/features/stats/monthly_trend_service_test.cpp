/*
 * Runs the monthly trend over expenses written to a real store and checks which calendar days it
 * lists and what each one sums to. The service takes no time argument, so the fixture's clock
 * decides how many days have passed and must be set before each request. Cases go through trendAt
 * or await the service themselves, and the last one gets its services from providers instead of
 * the fixture. The suite repeats in each zone of kStatsZones, because days that last 23 or 25
 * hours are where day counting goes wrong.
 */
#include "stats_test_env.h"

#include "features/expense/data/expense_repository_impl.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/data/personal_ledger_stats_source.h"
#include "features/stats/domain/monthly_trend_service.h"
#include "core/shell/shell_providers.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/qt_printers.h"
#include "support/scratch_preferences.h"

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

class MonthlyTrendServiceTest : public StatsLedgerTest {
protected:
    MonthlyTrendService service{std::make_shared<PersonalLedgerStatsSource>(std::make_shared<ExpenseRepositoryImpl>())};
    const BudgetCycle march = monthCycle(2025, 3);
    const BudgetCycle february = monthCycle(2025, 2);

    // A failed read is recorded as a test failure but still returns an empty entity, so a caller
    // that indexes into the days has to check the size first.
    MonthlyTrendEntity trendAt(const QDateTime& now, bool comparison, std::optional<BudgetCycle> previous) {
        clock.setNow(now);
        const Result<MonthlyTrendEntity> trend = awaitTask(service.getMonthlyTrendForCycle(march, comparison, previous));
        EXPECT_TRUE(trend.isSuccess()) << trend.message().toStdString();
        return trend.valueOr(MonthlyTrendEntity{});
    }
};

// March holds New York's change to summer time (the 9th has 23 hours).
TEST_P(MonthlyTrendServiceTest, EveryDayOfTheCycleByCalendarDate) {
    // The two counted amounts sit near both ends of the 9th: 1000.5 + 500 is 1500.5, expected as
    // 1501. The excluded 4000 adds nothing, and midnight on 1 April is the first instant past the
    // cycle.
    addExpense(1000.5, at(2025, 3, 9, 0, 30));
    addExpense(500, at(2025, 3, 9, 23, 59, 59, 999));
    addExpense(4000, at(2025, 3, 9, 12), /*excluded=*/true);
    addExpense(200, at(2025, 3, 31, 23));
    addExpense(9000, at(2025, 4, 1, 0));
    const MonthlyTrendEntity trend = trendAt(at(2025, 3, 20, 9), false, std::nullopt);
    ASSERT_EQ(trend.currentDaily.size(), 31);
    // Each entry must be the local midnight of its date. Stepping by 24 hours would reach 01:00 on
    // the 10th in New York and stay an hour off until the month ends.
    for (int i = 0; i < 31; ++i) EXPECT_EQ(trend.currentDaily[i].date, at(2025, 3, i + 1)) << i;
    EXPECT_EQ(trend.currentDaily[8].amount, 1501);
    EXPECT_EQ(trend.currentDaily[30].amount, 200);  // a future day of the cycle is listed too
    EXPECT_TRUE(trend.previousDaily.isEmpty());
}

// The previous cycle is cut to the number of days the current one has reached, and never runs past
// its own length.
TEST_P(MonthlyTrendServiceTest, TheComparisonCoversAsManyDaysAsHavePassed) {
    // The last millisecond of the 10th and the midnight after it lie on either side of a ten-day
    // cut: 700 is in and 800 is out. The full 28 days give 700 + 800 + 900 = 2400.
    addExpense(700, at(2025, 2, 10, 23, 59, 59, 999));
    addExpense(800, at(2025, 2, 11, 0));
    addExpense(900, at(2025, 2, 28, 23));
    addExpense(600, at(2024, 11, 10, 12));  // New York's November 3 has 25 hours
    struct Case {
        BudgetCycle cycle, previous;
        QDateTime now;
        int wantDays;
        qint64 wantTotal;
    };
    const BudgetCycle december = monthCycle(2024, 12);
    const BudgetCycle november = monthCycle(2024, 11);
    // On 30 March thirty days have passed but February has only 28, so the list stops at 28.
    const Case cases[] = {
        // Just after midnight: counted by date, not by 24-hour spans since the start.
        {march, february, at(2025, 3, 10, 0, 30), 10, 700},
        {march, february, at(2025, 3, 30, 8), 28, 2400},
        {march, february, at(2025, 4, 5, 8), 28, 2400},  // an ended cycle has passed whole
        {december, november, at(2024, 12, 10, 8), 10, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(iso(c.now));
        clock.setNow(c.now);
        const Result<MonthlyTrendEntity> trend = awaitTask(service.getMonthlyTrendForCycle(c.cycle, true, c.previous));
        ASSERT_TRUE(trend.isSuccess());
        const QList<DailyTrendData>& previous = trend.value().previousDaily;
        ASSERT_EQ(previous.size(), c.wantDays);
        EXPECT_EQ(previous.first().date, c.previous.start);
        // The expected last day is found by adding dates and only then taking midnight: ten days
        // from 1 February end on the 10th, whatever the length of the days between.
        EXPECT_EQ(previous.last().date, c.previous.start.date().addDays(c.wantDays - 1).startOfDay());
        qint64 total = 0;
        for (const DailyTrendData& day : previous) total += day.amount;
        EXPECT_EQ(total, c.wantTotal);
    }
    // Asked for without a previous cycle, the comparison is empty.
    EXPECT_TRUE(trendAt(at(2025, 3, 10, 8), true, std::nullopt).previousDaily.isEmpty());
}

TEST_P(MonthlyTrendServiceTest, ALedgerGetsItsOwnServiceAndAFailedReadIsReturned) {
    // The category cache is static and outlives a test, so it is emptied here and again at the end
    // to keep cases independent.
    CategoryService::resetCacheForTesting();
    ProviderContainer container{std::vector<Override>{sharedPreferencesProvider.overrideWithValue(scratchPreferences())}};
    QObject watcher;
    auto personal = container.listen(ledgerMonthlyTrendServiceProvider(LedgerRef::personal()), &watcher, [](const auto&) {});
    // This compares pointers: the personal ledger must share the one general service, and an equal
    // but separate instance would fail.
    EXPECT_EQ(awaitTask(container.future(ledgerMonthlyTrendServiceProvider(LedgerRef::personal()))),
              container.read(monthlyTrendServiceProvider));
    const LedgerRef group{QStringLiteral("g1")};
    auto shared = container.listen(ledgerMonthlyTrendServiceProvider(group), &watcher, [](const auto&) {});
    // Making the service for a group succeeds. Only its read fails, and that failure must come
    // back inside the Result with its message intact.
    const std::shared_ptr<MonthlyTrendService> sharedService = awaitTask(container.future(ledgerMonthlyTrendServiceProvider(group)));
    // Until shared ledgers come to this desktop, a group's reads fail, and so does its trend.
    const Result<MonthlyTrendEntity> trend = awaitTask(sharedService->getMonthlyTrendForCycle(march, false));
    ASSERT_TRUE(trend.isFailure());
    EXPECT_EQ(trend.message(), "Shared ledgers are not available on this desktop yet");
    CategoryService::resetCacheForTesting();
}

INSTANTIATE_TEST_SUITE_P(Zones, MonthlyTrendServiceTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
