/*
 * Runs a MonthlyReportLoader for one group's month and checks when it loads, what stays on screen
 * meanwhile and which answers it keeps. The fixture puts a scripted source behind the loader, so a
 * test decides when a read ends or fails, and data changes are announced through the same
 * container the loader was built on. A visible load shows progress in place of the review, while a
 * quiet one leaves the old review up. The tests count loads with loadGeneration(), so an expected
 * number is the total since start().
 */
#include "scripted_ledger_stats_source.h"
#include "stats_test_env.h"

#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/presentation/monthly_report_loader.h"
#include "support/log_capture.h"

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

const LedgerRef kReportGroup = LedgerRef::shared(QStringLiteral("g1"));

QCoro::Task<std::shared_ptr<LedgerStatsSource>> readyReportSource(std::shared_ptr<LedgerStatsSource> source) { co_return source; }

// A QCoro task starts at once and goes on after its Task object is dropped, so callers may ignore
// the result. The flag behind done must live until the awaited task ends.
QCoro::Task<void> awaitAndMark(QCoro::Task<void> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

// The loader of a group's month over a scripted source whose reads the
// test holds and releases; the clock is the fake one, so the retry's
// second passes only when the test says.
class MonthlyReportLoaderTest : public StatsContainerTest {
protected:
    void SetUp() override {
        StatsContainerTest::SetUp();
        source->expenses = {scriptedExpense(1200, at(2025, 3, 5, 10))};
        // A local copy, so the factory shares ownership of the source instead of reaching back
        // into the fixture.
        std::shared_ptr<ScriptedLedgerStatsSource> scripted = source;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appLocaleProvider.overrideWithValue(QLocale(QLocale::English, QLocale::UnitedStates)),
            sharedLedgerStatsSourceFactoryProvider.overrideWithValue(
                [scripted](Ref&, const QString&, const QString&) { return readyReportSource(scripted); })});
        // Built last, because the loader works on the container with the overrides, not on the one
        // the base class may have set up.
        loader = std::make_unique<MonthlyReportLoader>(*container, at(2025, 3, 1), kReportGroup);
    }
    // Holding ends before the release so that reads started by the released ones are not held in
    // turn. The loader goes before the base class tears down what it refers to.
    void TearDown() override {
        source->calls.held = false;
        source->calls.releaseAll();
        QCoreApplication::processEvents();
        loader.reset();
        StatsContainerTest::TearDown();
    }
    // Lets every held read go until nothing waits any more.
    void releaseUntilIdle() {
        // A released read may lead the loader to start another, so one release is not enough. The
        // bound turns an endless chain of reloads into a failure instead of a hang.
        for (int round = 0; round < 50; ++round) {
            source->calls.releaseAll();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            if (source->calls.pending() == 0) return;
        }
        FAIL() << "reads kept coming";
    }
    // A failed ASSERT in here leaves only this helper; the calling test runs on.
    void startLoaded() {
        loader->start();
        releaseUntilIdle();
        ASSERT_TRUE(loader->review());
        ASSERT_FALSE(loader->isLoading());
    }
    void dataChanged() { notifyExpenseDataChanged(*container); }
    void holdReads() { source->calls.held = true; }
    void waitForHeldRead() {
        ASSERT_TRUE(processEventsUntil([&] { return source->calls.pending() > 0; }));
    }

    std::shared_ptr<ScriptedLedgerStatsSource> source = std::make_shared<ScriptedLedgerStatsSource>();
    std::unique_ptr<MonthlyReportLoader> loader;
};

TEST_P(MonthlyReportLoaderTest, TwoQuickDataChangesShareOneQuietLoad) {
    startLoaded();
    EXPECT_EQ(loader->loadGeneration(), 1);
    holdReads();
    dataChanged();
    // The first change's load must already be reading when the second change comes, or the two
    // could not be told apart.
    waitForHeldRead();
    dataChanged();
    bool secondDone = false;
    awaitAndMark(loader->reloadQuietly(), &secondDone);
    EXPECT_EQ(loader->loadGeneration(), 2);  // one quiet load for all three requests
    EXPECT_FALSE(loader->isLoading());       // the review stays on screen
    EXPECT_TRUE(loader->review());
    QCoreApplication::processEvents();
    EXPECT_FALSE(secondDone);  // it waits for the running load
    releaseUntilIdle();
    EXPECT_TRUE(secondDone);
    // That load read the data of the first change: once shown, one more
    // quiet load catches up with the second.
    EXPECT_EQ(loader->loadGeneration(), 3);
    // Equal versions show that the third load saw the second change, not just that it ran.
    EXPECT_EQ(loader->loadedVersion(), container->read(expenseDataVersionProvider));
}

TEST_P(MonthlyReportLoaderTest, AQuietLoadThatEndsAfterAMonthChangeIsDropped) {
    startLoaded();
    holdReads();
    dataChanged();
    waitForHeldRead();
    // March's held reads. April's queue up behind them, so releasing this many from the oldest end
    // answers March alone.
    const int quietReads = source->calls.pending();
    loader->setMonth(at(2025, 4, 1));
    EXPECT_TRUE(loader->isLoading());
    EXPECT_FALSE(loader->review());
    ASSERT_TRUE(processEventsUntil([&] { return source->calls.pending() > quietReads; }));
    for (int i = 0; i < quietReads; ++i) source->calls.releaseOldest();  // March's answer arrives late
    QCoreApplication::processEvents();
    // March's late answer must neither appear as the review nor end April's progress indicator.
    EXPECT_TRUE(loader->isLoading());
    EXPECT_FALSE(loader->review());
    releaseUntilIdle();
    ASSERT_TRUE(loader->review());
    EXPECT_EQ(loader->review()->startDate, at(2025, 4, 1));
}

TEST_P(MonthlyReportLoaderTest, FailedQuietReloadsGetOneRetryUntilASuccess) {
    startLoaded();
    LogCapture log;
    source->failures[QStringLiteral("getExpensesByDateRange")] = QStringLiteral("offline");
    dataChanged();
    releaseUntilIdle();
    EXPECT_EQ(loader->loadGeneration(), 2);
    EXPECT_TRUE(loader->isRetryScheduled());
    EXPECT_TRUE(loader->review());  // the old review stays
    EXPECT_TRUE(log.lines().contains(QStringLiteral("[StatsTab] silent reload failed: offline")));
    // The retry is due after 1000 ms: nothing happens at 999, and one more millisecond starts it.
    clock.advance(999);
    releaseUntilIdle();
    EXPECT_EQ(loader->loadGeneration(), 2);
    clock.advance(1);
    releaseUntilIdle();
    EXPECT_EQ(loader->loadGeneration(), 3);  // the retry, which fails too
    clock.advance(5000);
    releaseUntilIdle();
    EXPECT_EQ(loader->loadGeneration(), 3);  // no second retry

    source->failures.clear();
    dataChanged();
    releaseUntilIdle();
    EXPECT_EQ(loader->loadGeneration(), 4);
    EXPECT_FALSE(loader->isRetryScheduled());
    source->failures[QStringLiteral("getExpensesByDateRange")] = QStringLiteral("offline");
    dataChanged();
    releaseUntilIdle();
    clock.advance(1000);
    releaseUntilIdle();
    // Load 4 succeeded, load 5 failed on the new change, and load 6 is the retry that failure was
    // allowed again.
    EXPECT_EQ(loader->loadGeneration(), 6);  // re-armed by the success
}

TEST_P(MonthlyReportLoaderTest, AfterAFailedFirstLoadADataChangeLoadsVisibly) {
    source->failures[QStringLiteral("getExpensesByDateRange")] = QStringLiteral("offline");
    loader->start();
    releaseUntilIdle();
    ASSERT_EQ(loader->errorText(), std::optional<QString>(QStringLiteral("offline")));
    EXPECT_FALSE(loader->isLoading());
    clock.advance(2000);
    releaseUntilIdle();
    EXPECT_EQ(loader->loadGeneration(), 1);  // a visible failure schedules nothing

    source->failures.clear();
    // Held so that the loading state can be seen before the load ends.
    holdReads();
    dataChanged();
    EXPECT_TRUE(loader->isLoading());  // the progress indicator, not a quiet load
    EXPECT_FALSE(loader->errorText());
    releaseUntilIdle();
    EXPECT_TRUE(loader->review());
    EXPECT_FALSE(loader->isLoading());
}

TEST_P(MonthlyReportLoaderTest, TheSameMonthDoesNotReloadAndTheYearFollowsOnlyAYearChange) {
    startLoaded();
    // Noon on March 1 still lies in the month shown, so no load starts.
    loader->setMonth(at(2025, 3, 1, 12));
    EXPECT_EQ(loader->loadGeneration(), 1);
    EXPECT_EQ(loader->selectedYear(), 2025);

    struct Step {
        QDateTime month;
        int picked;    // the year chosen in the chart before the step
        int expected;  // the year after it
    };
    // The year is reset when the new month's year differs from the old month's, whatever was
    // picked in the chart. From March 2025, December 2024 replaces the picked 2022 with 2024;
    // January to February 2025 stays within a year, so the picked 2021 remains.
    const Step steps[] = {{at(2024, 12, 1), 2022, 2024}, {at(2025, 1, 1), 2023, 2025}, {at(2025, 2, 1), 2021, 2021}};
    int generation = 1;
    holdReads();
    for (const Step& step : steps) {
        loader->setSelectedYear(step.picked);
        loader->setMonth(step.month);
        EXPECT_EQ(loader->selectedYear(), step.expected) << iso(step.month);
        EXPECT_EQ(loader->loadGeneration(), ++generation);
        EXPECT_TRUE(loader->isLoading());
        releaseUntilIdle();
    }
    ASSERT_TRUE(loader->review());
    EXPECT_EQ(loader->review()->startDate, at(2025, 2, 1));
    // Asking uses the answer up: true once after the month changes, then false until it changes
    // again.
    EXPECT_TRUE(loader->takeMonthSectionView());
    EXPECT_FALSE(loader->takeMonthSectionView());
    loader->setMonth(at(2025, 3, 1));
    EXPECT_TRUE(loader->takeMonthSectionView());  // once per month
}

INSTANTIATE_TEST_SUITE_P(Zones, MonthlyReportLoaderTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
