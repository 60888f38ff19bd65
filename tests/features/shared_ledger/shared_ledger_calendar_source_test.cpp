/*
 * Answers which budget cycle a date belongs to, and which budget and settings hold there, through
 * a calendar source fed by a real report source over seeded histories, budgets and expenses. Two
 * counting functions stand between the calendar and the report source, so the tests can check how
 * often the cycle list and the budgets are asked for as well as the values returned. Data is
 * seeded first, then a calendar is made, which also sets the counters back to zero. The cases
 * cover dates inside and outside the listed cycles, missing history, a failed load and a whole
 * month built from the source.
 */
#include "shared_budget_report_test_env.h"

#include "features/dashboard/domain/calendar_month_builder.h"
#include "features/shared_ledger/data/shared_income_category_repository_impl.h"
#include "features/shared_ledger/data/shared_income_repository_impl.h"
#include "features/shared_ledger/data/shared_ledger_calendar_source.h"
#include "features/shared_ledger/data/shared_ledger_stats_source.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The group's calendar over a real report source and statistics source,
// counting what it asks of the report source.
class SharedLedgerCalendarSourceTest : public SharedBudgetReportTestBase {
protected:
    // Builds a new calendar with its own report and statistics sources, so nothing loaded by an
    // earlier one is reused. Its two functions capture the fixture to count calls, so the calendar
    // must not outlive the test.
    std::shared_ptr<SharedLedgerCalendarSource> freshCalendar() {
        const std::shared_ptr<SharedBudgetReportSource> report = freshSource();
        auto stats = std::make_shared<SharedLedgerStatsSource>(
            QList<SharedCategory>{}, expenses, group, std::make_shared<SharedIncomeCategoryRepositoryImpl>(ExpenseDatabase::instance(), me),
            std::make_shared<SharedIncomeRepositoryImpl>(ExpenseDatabase::instance(), me), QStringLiteral("Other"));
        cycleLoads = budgetLoads = 0;
        return std::make_shared<SharedLedgerCalendarSource>(
            [this, report](BudgetCycle cycle) {
                // Counts calls made to the report source, not requests sent; a budget the calendar
                // answers by itself would leave the number unchanged.
                ++budgetLoads;
                return report->budgetForCycle(std::move(cycle));
            },
            group,
            [this, report](QDateTime now) {
                ++cycleLoads;
                return report->listCycles(std::move(now));
            },
            std::move(stats));
    }
    // Day 1 until last month, day 25 since; an expense in January.
    void startDayChangedLastMonth() {
        // Two settings over time: day 1 with 200000 from January 2024, then day 25 with 300000
        // from 10 March 2025. The live budget row repeats the newer pair.
        putRemoteHistory(QStringLiteral("h-day1"), 200000, QStringLiteral("2024-01-01T03:00:00Z"), 1);
        putRemoteHistory(QStringLiteral("h-day25"), 300000, QStringLiteral("2025-03-10T03:00:00Z"), 25);
        putRemoteBudget(Json{{"monthly_budget", 300000}, {"start_day", 25}});
        putExpense(QStringLiteral("e-jan"), at(2025, 1, 5), 1000);
    }
    // A failure is recorded with its message and a default value handed back, so the test goes on
    // instead of reading a value that is not there. T needs a default constructor.
    template <typename T>
    static T valueOf(const Result<T>& result) {
        EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
        return result.valueOr(T{});
    }

    int cycleLoads = 0;
    int budgetLoads = 0;
};

TEST_F(SharedLedgerCalendarSourceTest, DatesOutsideTheListTakeTheCurrentCyclesSettings) {
    startDayChangedLastMonth();
    const auto calendar = freshCalendar();
    // Next month's cycle: the current start day, budget and settings.
    const BudgetCycle next = valueOf(await(calendar->cycleAt(at(2025, 5, 10))));
    // With start day 25, 10 May comes before that month's 25th, so its cycle is the one that began
    // on 25 April.
    EXPECT_EQ(next, BudgetCycleService::cycleContaining(at(2025, 5, 10), 25));
    EXPECT_EQ(valueOf(await(calendar->budgetForCycle(next))), 300000);
    EXPECT_EQ(valueOf(await(calendar->settingsAt(at(2025, 5, 10)))), (CalendarBudgetSettings{std::nullopt, std::nullopt, false}));
    // Years before the list: the current start day, not the oldest cycle's.
    EXPECT_EQ(valueOf(await(calendar->cycleAt(at(2010, 6, 15)))), BudgetCycleService::cycleContaining(at(2010, 6, 15), 25));
    // Inside the list: the listed cycle, cut where its successor begins.
    const BudgetCycle february = valueOf(await(calendar->cycleAt(at(2025, 2, 10))));
    // With start day 1 February would run to the 28th, but the first cycle with day 25 begins on
    // 25 February. This one therefore ends a millisecond earlier, in the last instant of the 24th.
    EXPECT_EQ(february.start, QDate(2025, 2, 1).startOfDay());
    EXPECT_EQ(february.end, QDate(2025, 2, 25).startOfDay().addMSecs(-1));
    EXPECT_EQ(valueOf(await(calendar->budgetForCycle(february))), 200000);
    // The lookups for May, 2010 and February, and the settings, were answered from a single load
    // of the list.
    EXPECT_EQ(cycleLoads, 1);
    EXPECT_TRUE(await(calendar->paymentDaysInMonth(QDate(2025, 4, 1))).isEmpty());
}

// The live budget of 300000 has no history row behind it, so it counts for the current cycle but
// is not carried back. February succeeds with a budget of 0 and with absent settings, which differ
// from settings that are present but empty.
TEST_F(SharedLedgerCalendarSourceTest, APastCycleWithoutHistoryHasNoBudgetAndNoSettings) {
    putRemoteBudget(Json{{"monthly_budget", 300000}});
    putExpense(QStringLiteral("e-feb"), at(2025, 2, 3), 1000);
    const auto calendar = freshCalendar();
    const BudgetCycle february = valueOf(await(calendar->cycleAt(at(2025, 2, 10))));
    EXPECT_EQ(february.start, QDate(2025, 2, 1).startOfDay());
    EXPECT_EQ(valueOf(await(calendar->budgetForCycle(february))), 0);
    EXPECT_EQ(valueOf(await(calendar->settingsAt(at(2025, 2, 10)))), std::nullopt);
    EXPECT_EQ(valueOf(await(calendar->budgetForCycle(valueOf(await(calendar->cycleAt(clock.now())))))), 300000);
}

TEST_F(SharedLedgerCalendarSourceTest, TheSettingsCarryTheDailySeedAndTheRollover) {
    struct Case {
        const char* name;
        // A function and not a started task: the cases save to the same group, so building the
        // table must not save anything yet.
        std::function<QCoro::Task<Result<SharedBudget>>()> save;
        CalendarBudgetSettings want;
    };
    const QSet<QString> food{QStringLiteral("c-food")};
    const Case cases[] = {
        {"daily with rollover", [&] { return budgets->saveDailyBudget(group, 10000, true, 1, false, std::nullopt); },
         {std::nullopt, 10000, true}},
        {"daily without rollover", [&] { return budgets->saveDailyBudget(group, 10000, false, 1, false, std::nullopt); },
         {std::nullopt, 10000, false}},
        {"monthly", [&] { return budgets->saveMonthlyBudget(group, 300000, 1, false, food); }, {food, std::nullopt, false}},
    };
    for (const Case& c : cases) {
        // Stops here on a failed save, since the check below would otherwise read the budget left
        // by the case before.
        ASSERT_TRUE(await(c.save()).isSuccess()) << c.name;
        // A new calendar per case, so the answer comes from the budget just saved. The temporary
        // lives until the end of the full expression and so through the await.
        EXPECT_EQ(valueOf(await(freshCalendar()->settingsAt(clock.now()))), std::optional<CalendarBudgetSettings>(c.want)) << c.name;
    }
}

TEST_F(SharedLedgerCalendarSourceTest, AFailedCycleListFailsItsWaitersAndIsLoadedAgain) {
    startDayChangedLastMonth();
    const auto calendar = freshCalendar();
    failReads(kHistory);
    // Both questions are started before either is awaited, so they wait on the same load. That is
    // why one failed load gives both the same message and the count stays at 1.
    QCoro::Task<Result<BudgetCycle>> cycle = calendar->cycleAt(at(2025, 4, 1));
    QCoro::Task<Result<std::optional<CalendarBudgetSettings>>> settings = calendar->settingsAt(at(2025, 4, 1));
    const Result<BudgetCycle> failedCycle = await(std::move(cycle));
    const Result<std::optional<CalendarBudgetSettings>> failedSettings = await(std::move(settings));
    ASSERT_TRUE(failedCycle.isFailure());
    EXPECT_TRUE(failedCycle.message().startsWith(QStringLiteral("Failed to load shared budget settings history: ")))
        << failedCycle.message().toStdString();
    ASSERT_TRUE(failedSettings.isFailure());
    EXPECT_EQ(failedSettings.message(), failedCycle.message());
    EXPECT_EQ(cycleLoads, 1);

    // The failure is not kept: the next question starts a second load, which succeeds. 1 April
    // lies in the cycle from 25 March, hence start day 25.
    EXPECT_EQ(valueOf(await(calendar->cycleAt(at(2025, 4, 1)))).startDay, 25);
    EXPECT_EQ(cycleLoads, 2);
}

TEST_F(SharedLedgerCalendarSourceTest, AMonthAsksOneCycleListAndOneBudgetPerCycle) {
    startDayChangedLastMonth();
    putExpense(QStringLiteral("e-march"), at(2025, 3, 20), 4000);
    const auto calendar = freshCalendar();
    // March spans two cycles: days 1 to 24 belong to the one from 25 February, days 25 to 31 to
    // the one from 25 March. Asking per day would cost 31 budget calls instead of 2.
    const CalendarMonthData march = await(buildCalendarMonthData(QDate(2025, 3, 15), *calendar));
    EXPECT_EQ(march.days.size(), 31);
    // Must hold before the next check, which reads through the returned day.
    ASSERT_TRUE(march.day(QDate(2025, 3, 20)));
    EXPECT_EQ(march.day(QDate(2025, 3, 20))->totalSpent, 4000);
    EXPECT_EQ(cycleLoads, 1);
    EXPECT_EQ(budgetLoads, 2) << "the cycles from 25 February and from 25 March";
    // The two budget calls and the cycle list together read the budget table once.
    EXPECT_EQ(requestsTo(kBudgets, "GET"), 1);
}

}  // namespace
}  // namespace quillet::test
