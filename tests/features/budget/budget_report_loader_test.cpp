/*
 * Drives a BudgetReportLoader against a DeferredReportSource that the test fills with answers,
 * with the clock standing at noon on 15 April 2025. The loader finds the source through a provider
 * override in the container, so a test changes fields of the shared source, starts load, moveTo or
 * selectCustomBudget, and then reads state() and the source's call counts. Loads are either loud,
 * which may show loading and errors, or silent, which keep what is on screen. Where a test sets
 * deferred, answers wait until they are released, and the order of release is what is being
 * tested.
 */
#include "features/budget/presentation/budget_report_loader.h"

#include "features/budget/presentation/budget_report_source_provider.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/await_task.h"

#include "budget_test_env.h"
#include "deferred_report_source.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::at;
using test::awaitTask;
using test::lastMoment;
using test::monthCycle;
using test::ok;

Result<MonthlyReviewEntity> reviewOf(qint64 budget, qint64 spent) {
    MonthlyReviewEntity review;
    review.totalBudget = budget;
    review.totalSpent = spent;
    return ok(review);
}

// Period type and dates keep their defaults. A test that needs a dated budget sets them on the
// returned value.
CustomBudgetEntity customBudget(const QString& id) {
    CustomBudgetEntity budget;
    budget.id = id;
    budget.name = id;
    budget.amount = 100000;
    return budget;
}

class BudgetReportLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // April comes last and holds the clock's day, so a load without a request is expected to
        // land on index 2.
        source->cycles = ok(QList<BudgetCycle>{monthCycle(2025, 2), monthCycle(2025, 3), monthCycle(2025, 4)});
        // Each cycle's budget is its month, so a test can tell the answers apart.
        source->review = [](const BudgetCycle& cycle) { return reviewOf(cycle.cycleMonth() * 1000, 0); };
    }

    // Runs every call of the loads started so far to its end.
    void settle() { source->releaseAll(); }

    FakeClock clock{QDateTime(QDate(2025, 4, 15), QTime(12, 0))};
    std::shared_ptr<test::DeferredReportSource> source = std::make_shared<test::DeferredReportSource>();
    // The lambda reads the source member when the provider is first asked, so it needs the fixture
    // alive. Declaring clock and source above the container, and the loader below it, means the
    // loader is destroyed first and the source after both.
    ProviderContainer container{std::vector<Override>{budgetReportSourceProvider.overrideWith(
        [this](Ref&, const LedgerRef&) -> QCoro::Task<std::shared_ptr<BudgetReportSource>> {
            std::shared_ptr<BudgetReportSource> shared = source;
            co_return shared;
        })}};
    BudgetReportLoader loader{container, LedgerRef::personal()};
};

TEST_F(BudgetReportLoaderTest, AFirstLoadShowsTheCycleOfTodayWithItsData) {
    // A new loader already counts as loading before load() is called.
    EXPECT_TRUE(loader.state().loading);
    awaitTask(loader.load());
    const BudgetReportState& state = loader.state();
    EXPECT_FALSE(state.loading);
    EXPECT_FALSE(state.error);
    ASSERT_TRUE(state.cycle);
    EXPECT_EQ(*state.cycle, monthCycle(2025, 4));
    EXPECT_EQ(state.currentCycleIndex(), 2);
    // April is month 4, so the fixture's review answers 4 * 1000.
    EXPECT_EQ(state.review->totalBudget, 4000);
    EXPECT_EQ(state.cycles.size(), 3);
    ASSERT_TRUE(state.categoryBudgets);
}

TEST_F(BudgetReportLoaderTest, TwoQuickMovesShowOnlyTheSecondEvenWhenTheFirstAnswersLater) {
    awaitTask(loader.load());
    // Set after the first load, which can therefore finish without a release. From here on answers
    // wait.
    source->deferred = true;
    // Both tasks are kept unawaited, so the two loads are under way at the same time.
    auto first = loader.moveTo(monthCycle(2025, 2));
    auto second = loader.moveTo(monthCycle(2025, 3));
    std::vector<int> shownMonths;
    // Connected after both moves have started, and skipping states that still load, so it records
    // finished reports alone.
    QObject::connect(&loader, &BudgetReportLoader::changed, [&] {
        if (loader.state().review && !loader.state().loading) shownMonths.push_back(int(loader.state().review->totalBudget));
    });
    // The second load runs to its end while the first still waits.
    while (loader.state().loading) source->releaseLatest();
    settle();
    EXPECT_EQ(*loader.state().cycle, monthCycle(2025, 3));
    EXPECT_EQ(loader.state().review->totalBudget, 3000);
    // February's late answer would have added 2000 here if it had been shown.
    EXPECT_EQ(shownMonths, std::vector<int>{3000});
    EXPECT_EQ(source->pending(), 0);
}

TEST_F(BudgetReportLoaderTest, ASilentReloadKeepsWhatIsShownWhereACallFails) {
    struct Case {
        const char* name;
        // Breaks one call and leaves the others healthy, so each case shows which part of the
        // state must survive.
        std::function<void(test::DeferredReportSource&)> breakSource;
    };
    const std::vector<Case> cases{
        {"review", [](test::DeferredReportSource& s) { s.review = [](const BudgetCycle&) { return Result<MonthlyReviewEntity>(Failure("review down")); }; }},
        {"cycles", [](test::DeferredReportSource& s) { s.cycles = Failure("cycles down"); }},
        {"included", [](test::DeferredReportSource& s) { s.included = Failure("included down"); }},
        {"categories", [](test::DeferredReportSource& s) { s.categories = Failure("categories down"); }},
    };
    // A copy by value that serves as the template for every case. It is assigned back through the
    // pointer, because the provider hands out that same object. Replacing the pointer could leave
    // a loader on the old source.
    test::DeferredReportSource healthy = *source;
    // Values that differ from empty ones, so the checks below can tell kept data from data that
    // was reset.
    healthy.included = ok(std::optional<QSet<QString>>(QSet<QString>{"food"}));
    healthy.categories = ok(QList<Category>{Category{.id = "food", .name = "Food"}});
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        *source = healthy;
        BudgetReportLoader report{container, LedgerRef::personal()};
        awaitTask(report.load());
        // Broken only after a full load has succeeded, so there is something on screen to keep.
        testCase.breakSource(*source);
        int loadingShown = 0;
        // The bool adds 0 or 1, so this counts the changes that showed a loading state.
        QObject::connect(&report, &BudgetReportLoader::changed, [&] { loadingShown += report.state().loading; });
        awaitTask(report.load(/*silent=*/true));
        EXPECT_EQ(loadingShown, 0);
        EXPECT_FALSE(report.state().error);
        EXPECT_EQ(report.state().review->totalBudget, 4000);
        EXPECT_EQ(report.state().cycles.size(), 3);
        EXPECT_EQ(report.state().includedCategoryIds, std::optional<QSet<QString>>(QSet<QString>{"food"}));
        EXPECT_TRUE(report.state().categoriesById.contains("food"));
    }
}

TEST_F(BudgetReportLoaderTest, ALoudLoadShowsTheFailureOfTheReviewOrTheIncludedCategories) {
    source->included = Failure("included down");
    awaitTask(loader.load());
    // The source's review would succeed here, yet the failed category set alone leaves the report
    // without one.
    EXPECT_EQ(loader.state().error, QStringLiteral("included down"));
    EXPECT_FALSE(loader.state().review);
    EXPECT_FALSE(loader.state().loading);

    // A successful answer that holds no set, which is different from the failure above.
    source->included = ok(std::optional<QSet<QString>>{});
    source->review = [](const BudgetCycle&) { return Result<MonthlyReviewEntity>(Failure("review down")); };
    // Two calls fail in this load, and the review's message is the one expected in the error.
    source->categoryBudgets = Failure("budgets down");
    awaitTask(loader.load());
    EXPECT_EQ(loader.state().error, QStringLiteral("review down"));
    EXPECT_FALSE(loader.state().review);
    // The cycle is settled independently of the review, so it stays known when the review fails.
    EXPECT_TRUE(loader.state().cycle);
    EXPECT_FALSE(loader.state().categoryBudgets);  // no error of its own
}

TEST_F(BudgetReportLoaderTest, TheShownCycleFallsBackToTodayAndThenToTheCalendarMonth) {
    struct Case {
        const char* name;
        Result<QList<BudgetCycle>> cycles;
        std::optional<BudgetCycle> requested;
        BudgetCycle expected;
    };
    // Runs from 10 July to 9 August 2024 and is in none of the lists below.
    const BudgetCycle unlisted{at(2024, 7, 10, 0), lastMoment({2024, 8, 9}), 10, false};
    // The first two cases copy the fixture's list now, so assigning source->cycles in the loop
    // does not alter them. In the last case the list holds February alone, which does not contain
    // 15 April, so the calendar month of April is expected.
    const std::vector<Case> cases{
        {"requested and listed", source->cycles, monthCycle(2025, 2), monthCycle(2025, 2)},
        {"requested but not listed", source->cycles, unlisted, monthCycle(2025, 4)},
        {"empty list", ok(QList<BudgetCycle>{}), std::nullopt, monthCycle(2025, 4)},
        {"failed list", Failure("down"), std::nullopt, monthCycle(2025, 4)},
        {"no cycle holds today", ok(QList<BudgetCycle>{monthCycle(2025, 2)}), std::nullopt, monthCycle(2025, 4)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        source->cycles = testCase.cycles;
        BudgetReportLoader report{container, LedgerRef::personal()};
        if (testCase.requested) awaitTask(report.moveTo(*testCase.requested));
        else awaitTask(report.load());
        ASSERT_TRUE(report.state().cycle);
        EXPECT_EQ(*report.state().cycle, testCase.expected);
        // Holds for the failed list too: even a loud load replaces it with the calendar month
        // instead of showing an error.
        EXPECT_FALSE(report.state().error);
    }
}

TEST_F(BudgetReportLoaderTest, ARequestedCycleMatchesByDayAndStaysOverSilentReloads) {
    awaitTask(loader.moveTo(monthCycle(2025, 2)));
    // This load names no cycle. The earlier request must still hold, or the report would jump back
    // to April.
    awaitTask(loader.load(/*silent=*/true));
    EXPECT_EQ(*loader.state().cycle, monthCycle(2025, 2));
    EXPECT_EQ(loader.state().currentCycleIndex(), 0);
}

TEST_F(BudgetReportLoaderTest, ADeletedCustomBudgetIsDeselectedAndTheMainBudgetShown) {
    source->customBudgets = ok(QList<CustomBudgetEntity>{customBudget("trip")});
    awaitTask(loader.selectCustomBudget(QStringLiteral("trip")));
    EXPECT_EQ(loader.state().selectedCustomBudgetId, QStringLiteral("trip"));
    EXPECT_EQ(source->calls.value("getCustomRolloverHistory"), 1);
    // With a custom budget selected the load takes its own path and does not ask for the main
    // budget's cycles.
    EXPECT_EQ(source->calls.value("listCycles"), 0);

    source->customBudgets = ok(QList<CustomBudgetEntity>{});
    // One load both notices that the budget is gone and goes on to the main report, so no second
    // load is needed.
    awaitTask(loader.load(/*silent=*/true));
    EXPECT_FALSE(loader.state().selectedCustomBudgetId);
    EXPECT_EQ(source->calls.value("listCycles"), 1);
    EXPECT_EQ(loader.state().review->totalBudget, 4000);
}

TEST_F(BudgetReportLoaderTest, AnEndedOneOffBudgetShowsWhereItStoodOnItsLastDay) {
    CustomBudgetEntity trip = customBudget("trip");
    trip.periodType = CustomBudgetPeriodType::oneOff;
    trip.startDate = at(2025, 3, 1, 0);
    trip.endDate = lastMoment({2025, 3, 20});
    source->customBudgets = ok(QList<CustomBudgetEntity>{trip});
    // Gives no status without a day or for a day after 20 March, as for a budget that has ended.
    // The last moment itself still counts, because the comparison is strict.
    source->status = [trip](const QString&, const std::optional<QDateTime>& day) {
        if (!day || *day > *trip.endDate) return Result<std::optional<CustomBudgetStatusEntity>>(ok(std::optional<CustomBudgetStatusEntity>{}));
        CustomBudgetStatusEntity status;
        status.budget = trip;
        status.periodStart = trip.startDate;
        status.periodEnd = *trip.endDate;
        status.usedAmount = 42000;
        return Result<std::optional<CustomBudgetStatusEntity>>(ok(std::optional<CustomBudgetStatusEntity>(status)));
    };
    awaitTask(loader.selectCustomBudget(QStringLiteral("trip")));
    ASSERT_TRUE(loader.state().customStatus);
    EXPECT_EQ(loader.state().customStatus->usedAmount, 42000);
    // The first question brought no status, so a second one was asked for the end date, and that
    // one answers 42000.
    ASSERT_EQ(source->statusDays.size(), 2u);
    EXPECT_EQ(source->statusDays[1], *trip.endDate);
}

TEST_F(BudgetReportLoaderTest, APeriodIndexBeyondThePeriodsFallsBackToTheLatest) {
    source->customBudgets = ok(QList<CustomBudgetEntity>{customBudget("food")});
    // The entries are empty because only their number matters: three periods allow the indexes 0
    // to 2.
    source->history = ok(QList<CustomBudgetRolloverEntry>{{}, {}, {}});
    awaitTask(loader.selectCustomBudget(QStringLiteral("food")));
    loader.selectCustomPeriod(2);
    awaitTask(loader.load(/*silent=*/true));
    EXPECT_EQ(loader.state().customPeriodIndex, 2);  // the last of three completed periods

    // One period leaves 0 as the only valid index, so 2 is dropped. No index stands for the latest
    // period.
    source->history = ok(QList<CustomBudgetRolloverEntry>{{}});
    awaitTask(loader.load(/*silent=*/true));
    EXPECT_FALSE(loader.state().customPeriodIndex);
}

TEST_F(BudgetReportLoaderTest, CustomFailuresShowOnlyOnALoudLoad) {
    source->customBudgets = ok(QList<CustomBudgetEntity>{customBudget("food")});
    source->history = ok(QList<CustomBudgetRolloverEntry>{{}});
    awaitTask(loader.selectCustomBudget(QStringLiteral("food")));
    source->status = [](const QString&, const std::optional<QDateTime>&) {
        return Result<std::optional<CustomBudgetStatusEntity>>(Failure("status down"));
    };
    awaitTask(loader.load(/*silent=*/true));
    EXPECT_FALSE(loader.state().error);
    // The history call still succeeds here; the failed status must not cost the report its entry.
    EXPECT_EQ(loader.state().customHistory.size(), 1);
    awaitTask(loader.load());
    EXPECT_EQ(loader.state().error, QStringLiteral("status down"));
    // The status still fails as well, so this also fixes which message wins when both are down.
    source->history = Failure("history down");
    awaitTask(loader.load());
    EXPECT_EQ(loader.state().error, QStringLiteral("history down"));
}

TEST_F(BudgetReportLoaderTest, ALoaderThatWentAwayDropsTheAnswersItWaitedFor) {
    source->deferred = true;
    // Held by pointer so that the loader can be destroyed while its load waits.
    auto report = std::make_unique<BudgetReportLoader>(container, LedgerRef::personal());
    int changes = 0;
    QObject::connect(report.get(), &BudgetReportLoader::changed, [&] { ++changes; });
    // The task outlives the loader, so whatever resumes in it after the reset must not touch the
    // loader. The first change arrives before load() returns, as the next check shows.
    auto running = report->load();
    EXPECT_EQ(changes, 1);  // the loading state
    report.reset();
    settle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(source->calls.value("getCategories"), 1);
    // The load had asked for the categories and was waiting. Released after the loader is gone, it
    // stops there and does not go on to the cycles.
    EXPECT_EQ(source->calls.value("listCycles"), 0);
}

}  // namespace
}  // namespace quillet
