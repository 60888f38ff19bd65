/*
 * Checks how the weekly summary view model moves between weeks, opens a day's sheet and settles
 * competing loads. Building the view model starts its first load through WeeklySummaryService,
 * which reads from a HeldWeeklySource whose answers can be held back and released in a chosen
 * order. The tests send intents and compare the resulting state, so a gate or clock meant to
 * affect the first load has to be set before the view model is made. The last test takes the view
 * model from a ProviderContainer instead, to check how long it is shared.
 */
#include "stats_test_env.h"
#include "held_weekly_source.h"

#include "features/stats/domain/weekly_summary_service.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/presentation/weekly_summary_providers.h"
#include "features/stats/presentation/weekly_summary_view_model.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/qt_printers.h"

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

class WeeklySummaryViewModelTest : public StatsLedgerTest {
protected:
    // The service shares ownership of source with the fixture, so a test can go on holding,
    // releasing and counting reads after the view model exists.
    std::unique_ptr<WeeklySummaryViewModel> makeViewModel() {
        return std::make_unique<WeeklySummaryViewModel>(std::make_shared<WeeklySummaryService>(source));
    }
    static const WeeklySummaryLoaded* loadedOf(const WeeklySummaryViewModel& viewModel) {
        return std::get_if<WeeklySummaryLoaded>(&viewModel.state());
    }
    // Runs the event loop until the state is the loaded one. The reference points into the view
    // model's current state, so a comparison across an intent needs a copy.
    static const WeeklySummaryLoaded& settled(WeeklySummaryViewModel& viewModel) {
        EXPECT_TRUE(processEventsUntil([&] { return loadedOf(viewModel) != nullptr; })) << toString(viewModel.state()).toStdString();
        return *loadedOf(viewModel);
    }

    std::shared_ptr<HeldWeeklySource> source = std::make_shared<HeldWeeklySource>();
};

TEST_P(WeeklySummaryViewModelTest, StepsForwardOnlyFromAWeekThatHasEnded) {
    auto viewModel = makeViewModel();
    EXPECT_EQ(settled(*viewModel).summary.weekStart, at(2025, 4, 14));
    EXPECT_FALSE(settled(*viewModel).canNavigateToNext);

    // In the current week a step forward changes nothing and reads nothing.
    const int reads = source->gates.calls.value(QStringLiteral("range"));
    int changes = 0;
    QObject::connect(viewModel.get(), &WeeklySummaryViewModel::stateChanged, [&] { ++changes; });
    // A load started by mistake would signal a state change or raise the range count, so the two
    // counters together catch it.
    awaitTask(viewModel->onIntent(NavigateToNextWeek{}));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(source->gates.calls.value(QStringLiteral("range")), reads);
    EXPECT_EQ(viewModel->anchor(), at(2025, 4, 14));

    awaitTask(viewModel->onIntent(NavigateToPreviousWeek{}));
    EXPECT_EQ(settled(*viewModel).summary.weekStart, at(2025, 4, 7));
    EXPECT_TRUE(settled(*viewModel).canNavigateToNext);
    awaitTask(viewModel->onIntent(NavigateToNextWeek{}));
    EXPECT_EQ(settled(*viewModel).summary.weekStart, at(2025, 4, 14));
    EXPECT_FALSE(settled(*viewModel).canNavigateToNext);

    // Any day of a week shows that week from its Monday.
    awaitTask(viewModel->onIntent(NavigateToWeek{at(2025, 3, 20, 18)}));  // a Thursday
    EXPECT_EQ(settled(*viewModel).summary.weekStart, at(2025, 3, 17));
    EXPECT_EQ(settled(*viewModel).summary.weekEnd, at(2025, 3, 23, 23, 59, 59));
}

TEST_P(WeeklySummaryViewModelTest, ADayBarOpensTheSheetOnlyOnceTheWeekIsLoaded) {
    addExpense(3000, at(2025, 4, 15, 9));
    addExpense(8000, at(2025, 4, 15, 10), /*excluded=*/true);
    // Held before the view model is made, so that the first load cannot finish and the tap below
    // meets the loading state.
    source->gates.held = true;
    auto viewModel = makeViewModel();
    ASSERT_TRUE(std::holds_alternative<WeeklySummaryLoading>(viewModel->state()));
    // The index counts from Monday: 14 April is 0, so Tuesday the 15th is 1.
    awaitTask(viewModel->onIntent(TapDailyBar{1, at(2025, 4, 15)}));
    EXPECT_EQ(source->dayReads, 0);
    EXPECT_TRUE(std::holds_alternative<WeeklySummaryLoading>(viewModel->state()));
    source->gates.held = false;
    source->gates.releaseAll();

    // A copy, not a reference: the tap changes the state, and closing the sheet has to bring back
    // exactly this value.
    const WeeklySummaryLoaded before = settled(*viewModel);
    awaitTask(viewModel->onIntent(TapDailyBar{1, at(2025, 4, 15)}));
    const WeeklySummaryLoaded* opened = loadedOf(*viewModel);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->showDailyBottomSheet);
    EXPECT_EQ(opened->selectedDayIndex, 1);
    ASSERT_TRUE(opened->selectedDayExpenses.has_value());
    EXPECT_EQ(opened->selectedDayExpenses->size(), 2);  // the excluded one too
    EXPECT_EQ(opened->summary, before.summary);

    awaitTask(viewModel->onIntent(CloseDailyBottomSheet{}));
    EXPECT_EQ(*loadedOf(*viewModel), before);

    // A failed day read still opens the sheet, empty.
    source->failDay = true;
    awaitTask(viewModel->onIntent(TapDailyBar{2, at(2025, 4, 16)}));
    ASSERT_TRUE(loadedOf(*viewModel)->showDailyBottomSheet);
    EXPECT_EQ(loadedOf(*viewModel)->selectedDayIndex, 2);
    EXPECT_EQ(loadedOf(*viewModel)->selectedDayExpenses, QList<Expense>{});
}

// Two quick steps back whose reads answer out of order: the older load
// finishes last and must not put its week (and its navigation flag) back.
TEST_P(WeeklySummaryViewModelTest, TheNewestLoadWinsOverAnOlderOneThatFinishesLater) {
    auto viewModel = makeViewModel();
    settled(*viewModel);
    // The first load has settled, so the reads held from here on belong to the two steps.
    source->gates.held = true;
    viewModel->send(NavigateToPreviousWeek{});
    viewModel->send(NavigateToPreviousWeek{});
    // One read per step is waiting. A load asks for its previous week only after its own week has
    // answered, which is why the newest load takes two releases.
    ASSERT_EQ(source->gates.pending(), 2);
    source->gates.releaseLatest();  // the second step's week
    source->gates.releaseLatest();  // and its previous week
    // Opened before the release, so that the older load's follow-up read does not wait at the
    // gate.
    source->gates.held = false;
    source->gates.releaseAll();  // the first step's reads come back last
    const WeeklySummaryLoaded& shown = settled(*viewModel);
    // Two steps from 14 April go to 7 April and then 31 March; had the late load won, 7 April
    // would show.
    EXPECT_EQ(shown.summary.weekStart, at(2025, 3, 31));
    EXPECT_TRUE(shown.canNavigateToNext);
    EXPECT_EQ(viewModel->anchor(), at(2025, 3, 31));
}

// In New York 9 March and 2 November 2025 have 23 and 25 hours.
TEST_P(WeeklySummaryViewModelTest, StepsAcrossDaylightSavingChangesLandOnMondaysAtMidnight) {
    struct Case {
        QDateTime now;
        QDateTime previousMonday;
    };
    // Both are Wednesdays whose previous week ends on the day of the change. In New York, going
    // back 7 times 24 hours from Monday 10 March would land on 2 March at 23:00, and from 3
    // November on 27 October at 01:00.
    const Case cases[] = {{at(2025, 3, 12, 10), at(2025, 3, 3)}, {at(2025, 11, 5, 10), at(2025, 10, 27)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(iso(c.now));
        clock.setNow(c.now);
        auto viewModel = makeViewModel();
        const QDateTime thisMonday = settled(*viewModel).summary.weekStart;
        awaitTask(viewModel->onIntent(NavigateToPreviousWeek{}));
        const WeeklySummaryEntity back = settled(*viewModel).summary;
        EXPECT_EQ(back.weekStart, c.previousMonday);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(back.dailyData[i].date, c.previousMonday.date().addDays(i).startOfDay()) << i;
        EXPECT_EQ(back.weekEnd, QDateTime(c.previousMonday.date().addDays(6), QTime(23, 59, 59)));
        awaitTask(viewModel->onIntent(NavigateToNextWeek{}));
        EXPECT_EQ(settled(*viewModel).summary.weekStart, thisMonday);
        EXPECT_EQ(thisMonday.time(), QTime(0, 0));
        EXPECT_EQ(thisMonday.date().dayOfWeek(), Qt::Monday);
    }
}

// The shared view model keeps the week last viewed until its source is
// rebuilt, which brings a new one at the current week.
TEST_P(WeeklySummaryViewModelTest, TheSharedViewModelLivesAsLongAsThePersonalSource) {
    addExpense(4200, at(2025, 4, 15, 9));
    {
        ProviderContainer container;
        const std::shared_ptr<WeeklySummaryViewModel> first = container.read(weeklySummaryViewModelProvider);
        EXPECT_EQ(settled(*first).summary.totalAmount, 4200);
        awaitTask(first->onIntent(NavigateToPreviousWeek{}));
        EXPECT_EQ(container.read(weeklySummaryViewModelProvider), first);
        EXPECT_EQ(settled(*container.read(weeklySummaryViewModelProvider)).summary.weekStart, at(2025, 4, 7));

        container.invalidate(personalLedgerStatsSourceProvider);
        const std::shared_ptr<WeeklySummaryViewModel> rebuilt = container.read(weeklySummaryViewModelProvider);
        EXPECT_NE(rebuilt, first);
        EXPECT_EQ(settled(*rebuilt).summary.weekStart, at(2025, 4, 14));
    }
    // The category cache is static and outlives the container, so it is cleared for the tests that
    // follow.
    CategoryService::resetCacheForTesting();
}

INSTANTIATE_TEST_SUITE_P(Zones, WeeklySummaryViewModelTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
