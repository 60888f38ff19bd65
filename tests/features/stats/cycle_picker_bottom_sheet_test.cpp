/*
 * Checks which budget cycle the picker takes as current and how its sheet lists, marks and hands
 * back cycles. A scripted repository supplies the cycle list and the budget; a test fills them in
 * before it opens a sheet, because the sheet reads them after open(). The current cycle is tested
 * first as a plain function, then through the list model, whose roles carry the badge, the
 * selected look and the key of a row. The remaining tests drive the sheet with mouse and keys,
 * close it early, and feed it a failed or an empty list.
 */
#include "features/stats/presentation/widgets/cycle_picker_bottom_sheet.h"

#include "features/budget/domain/budget_cycle_service.h"
#include "features/stats/presentation/cycle_picker_list_model.h"
#include "features/stats/presentation/cycle_picker_state.h"
#include "platform/clock/fake_clock.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"
#include "support/scripted_budget_repository.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Cycles as the start-day settings cut them, the span holding `day`.
BudgetCycle cycleOn(QDate day, int startDay) {
    // For 16 April 2025 a start day of 1 gives 1 to 30 April and a start day of 10 gives 10 April
    // to 9 May. The two overlap, which is how the tests get two cycles that both hold today.
    return BudgetCycleService::cycleContaining(day.startOfDay(), startDay);
}

// A budget read can answer in three ways: with a budget, with a success that holds none, or with a
// failure. The resolver has to turn each of them into a cycle or no cycle.
Result<std::optional<BudgetEntity>> budgetOn(int startDay) {
    return Success<std::optional<BudgetEntity>>{budgetStartingOn(startDay)};
}
Result<std::optional<BudgetEntity>> noBudget() { return Success<std::optional<BudgetEntity>>{std::nullopt}; }
Result<std::optional<BudgetEntity>> unreadableBudget() { return Failure(QStringLiteral("Failed to read budget")); }

class CyclePickerTest : public ::testing::Test {
protected:
    CyclePickerTest() { AppTheme::apply(*qApp, false); }

    // The sheet over `host`, once its list has been read.
    std::unique_ptr<CyclePickerBottomSheet> loadedSheet(QDateTime shownStart, CyclePickerBottomSheet::OnSelected onSelected = {}) {
        // The sheet has `host` as parent but the unique_ptr as owner, so it must be destroyed
        // before `host`. That holds for a local in a test body, since the fixture goes later.
        auto sheet = std::make_unique<CyclePickerBottomSheet>(budgets, std::move(shownStart), std::move(onSelected), &host);
        sheet->open();
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this
        // function has to return the sheet.
        EXPECT_TRUE(processEventsUntil([&] { return !sheet->state().loading(); }));
        return sheet;
    }
    // The row of each badge and of the selected look, by view key.
    static QStringList keysWith(const CyclePickerListModel& model, int role) {
        QStringList keys;
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.index(row).data(role).toBool()) keys << model.index(row).data(CyclePickerListModel::ViewKeyRole).toString();
        return keys;
    }

    ScopedLanguage english{AppLanguage::English};
    FakeClock clock{QDateTime(QDate(2025, 4, 16), QTime(14, 30))};
    std::shared_ptr<ScriptedBudgetRepository> budgets = std::make_shared<ScriptedBudgetRepository>();
    QWidget host;
};

TEST_F(CyclePickerTest, TheCurrentCycleIsTheOneHoldingNowOrTheOneTheSettingsGive) {
    const QDate today(2025, 4, 16);
    const BudgetCycle march = cycleOn({2025, 3, 10}, 1), april = cycleOn(today, 1);
    // The start day moved from the 1st to the 10th in April: both hold today.
    const BudgetCycle fromTheTenth = cycleOn(today, 10);
    const BudgetCycle january = cycleOn({2025, 1, 10}, 1), february = cycleOn({2025, 2, 10}, 1);
    struct Case {
        const char* what;
        QList<BudgetCycle> cycles;
        Result<std::optional<BudgetEntity>> budget;
        std::optional<BudgetCycle> want;
    };
    // A single holder of now wins whatever the budget says. Among several, the cycle computed from
    // the budget's start day wins if it is in the list. Start day 25 gives 25 March to 24 April,
    // which is not, so the first holder in list order is taken; the unreadable case puts the later
    // cycle first to show that order decides and not the date. With no holder the computed cycle
    // is returned although the list lacks it, and without a budget there is none.
    const Case cases[] = {
        {"one holds now", {march, april}, unreadableBudget(), april},
        {"two hold now, settings give the later", {march, april, fromTheTenth}, budgetOn(10), fromTheTenth},
        {"two hold now, settings give the earlier", {march, april, fromTheTenth}, budgetOn(1), april},
        {"two hold now, settings give neither", {march, april, fromTheTenth}, budgetOn(25), april},
        {"none holds now, a budget: the computed cycle", {january, february}, budgetOn(1), april},
        {"none holds now, no budget", {january, february}, noBudget(), std::nullopt},
        {"two hold now, the budget unreadable", {march, fromTheTenth, april}, unreadableBudget(), fromTheTenth},
        {"none holds now, the budget unreadable", {january}, unreadableBudget(), std::nullopt},
        {"no cycles, no budget", {}, noBudget(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        budgets->current = c.budget;
        EXPECT_EQ(CyclePickerState::resolveCurrentCycle(*budgets, c.cycles, clock.now()), c.want);
    }
}

TEST_F(CyclePickerTest, TheComputedCycleBadgesNoTileWhenNoneIsIdentical) {
    budgets->cycles = Success<QList<BudgetCycle>>{{cycleOn({2025, 1, 10}, 1), cycleOn({2025, 2, 10}, 1)}};
    budgets->current = budgetOn(1);
    auto sheet = loadedSheet(QDate(2025, 2, 1).startOfDay());
    // January and February are over, so the current cycle is April, computed from the budget. It
    // is not forced onto the nearest tile: the badge needs an equal cycle in the list.
    EXPECT_EQ(sheet->state().currentCycle(), cycleOn({2025, 4, 16}, 1));
    EXPECT_EQ(sheet->model().rowCount(), 2);
    EXPECT_EQ(keysWith(sheet->model(), CyclePickerListModel::InProgressRole), QStringList());
}

TEST_F(CyclePickerTest, TheListRunsNewestFirstWithTheBadgeAndTheSelectedLook) {
    const BudgetCycle march = cycleOn({2025, 3, 10}, 1), april = cycleOn({2025, 4, 16}, 1);
    const BudgetCycle fromTheTenth = cycleOn({2025, 4, 16}, 10);
    // Handed over oldest first, so the order checked below is the work of the sheet.
    budgets->cycles = Success<QList<BudgetCycle>>{{march, april, fromTheTenth}};
    budgets->current = budgetOn(10);
    struct Case {
        const char* what;
        QDateTime shownStart;
        QStringList selected;
    };
    // A tile that starts on the shown day goes before one that only holds it, and just the date is
    // compared. 12 April starts no tile and lies in both April cycles, so the upper row is taken,
    // which is the newer one. 5 April comes before the 10th and leaves only the cycle from the
    // 1st.
    const Case cases[] = {
        // April 1-30 also holds the 10th; the cycle starting on it wins.
        {"a tile starts on the shown day", QDateTime(QDate(2025, 4, 10), QTime(0, 0)), {"cycle_picker_tile_2025-04-10"}},
        {"the start's time does not matter", QDateTime(QDate(2025, 3, 1), QTime(9, 0)), {"cycle_picker_tile_2025-03-01"}},
        {"no tile starts on it: the first that holds it", QDate(2025, 4, 12).startOfDay(), {"cycle_picker_tile_2025-04-10"}},
        {"only one holds it", QDate(2025, 4, 5).startOfDay(), {"cycle_picker_tile_2025-04-01"}},
        {"none holds it", QDate(2024, 12, 5).startOfDay(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sheet = loadedSheet(c.shownStart);
        const CyclePickerListModel& model = sheet->model();
        ASSERT_EQ(model.rowCount(), 3);
        EXPECT_EQ(model.index(0).data(CyclePickerListModel::ViewKeyRole).toString(), "cycle_picker_tile_2025-04-10");
        EXPECT_EQ(model.index(2).data().toString(), "3/1 ~ 3/31");
        // The badge depends on the clock and the budget, the selected look on the shown start, so
        // the badge stays on one row while the selection moves.
        EXPECT_EQ(keysWith(model, CyclePickerListModel::InProgressRole), QStringList{"cycle_picker_tile_2025-04-10"});
        EXPECT_EQ(keysWith(model, CyclePickerListModel::SelectedRole), c.selected);
    }
}

TEST_F(CyclePickerTest, ATapOrEnterCallsBackOnceWithTheCycleThenCloses) {
    const BudgetCycle march = cycleOn({2025, 3, 10}, 1), april = cycleOn({2025, 4, 16}, 1);
    // The rows run April, March, February. February lies below March so that a Down that moves too
    // far would pick another cycle and be noticed.
    budgets->cycles = Success<QList<BudgetCycle>>{{cycleOn({2025, 2, 10}, 1), march, april}};
    QList<BudgetCycle> picked;
    bool openWhenHeard = false;
    // The callback is made before the sheet exists, so it looks through this pointer, which is
    // filled in afterwards. It is null until then and again once the sheet is deleted.
    QPointer<CyclePickerBottomSheet> heardFrom;
    auto sheet = loadedSheet(april.start, [&](const BudgetCycle& cycle) {
        picked << cycle;
        openWhenHeard = heardFrom && heardFrom->isVisible();  // heard before the sheet goes
    });
    heardFrom = sheet.get();
    QListView* list = sheet->list();
    ASSERT_TRUE(list->isVisible());
    // Taken while the list is still visible, and by key, so the row number does not matter.
    // visualRect is in viewport coordinates, which is why the clicks go to the viewport.
    const QRect tile = list->visualRect(sheet->model().index(sheet->model().rowOf("cycle_picker_tile_2025-03-01")));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, tile.center());
    // Lands where the tile was, on a sheet that has already answered, and must not report a second
    // pick.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, tile.center());
    EXPECT_EQ(picked, QList<BudgetCycle>{march});
    EXPECT_TRUE(openWhenHeard);
    EXPECT_FALSE(sheet->isVisible());

    // The keyboard starts on the shown cycle; Down and Enter pick the one before.
    picked.clear();
    auto again = loadedSheet(april.start, [&](const BudgetCycle& cycle) { picked << cycle; });
    again->list()->setFocus();
    QTest::keyClick(again->list(), Qt::Key_Down);
    QTest::keyClick(again->list(), Qt::Key_Return);
    EXPECT_EQ(picked, QList<BudgetCycle>{march});
    EXPECT_FALSE(again->isVisible());
}

TEST_F(CyclePickerTest, ClosingBeforeTheListArrivesChangesNothingAndAFailedListShowsTheEmptyText) {
    budgets->cycles = Success<QList<BudgetCycle>>{{cycleOn({2025, 4, 16}, 1)}};
    int calls = 0;
    {
        CyclePickerBottomSheet sheet(budgets, cycleOn({2025, 4, 16}, 1).start, [&](const BudgetCycle&) { ++calls; }, &host);
        sheet.open();
        // Closed before any event has run, so the read has not begun. That is why listCalls is
        // still 0 at the end: a closed sheet no longer asks the repository.
        sheet.reject();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_TRUE(sheet.state().loading());
        // No value at all, unlike the empty list that a finished read leaves below. This keeps
        // "not read yet" apart from "nothing found".
        EXPECT_FALSE(sheet.state().cycles());
        EXPECT_EQ(sheet.model().rowCount(), 0);
    }
    // Nor after the sheet is gone.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(budgets->listCalls, 0);

    // A failed read and an empty one must look alike: loading ends, the list is hidden and the
    // text takes its place.
    for (const Result<QList<BudgetCycle>>& answer :
         {Result<QList<BudgetCycle>>(Failure(QStringLiteral("Failed to list cycles"))), Result<QList<BudgetCycle>>(Success<QList<BudgetCycle>>{{}})}) {
        budgets->cycles = answer;
        auto sheet = loadedSheet(QDate(2025, 4, 1).startOfDay());
        EXPECT_EQ(sheet->state().cycles(), QList<BudgetCycle>());
        EXPECT_FALSE(sheet->state().currentCycle());
        auto* empty = sheet->findChild<QLabel*>("cycle_picker_empty");
        // findChild returns null when no child has the name, so the test stops here before the
        // pointer is used.
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->isVisible());
        EXPECT_EQ(empty->text(), "No data available");
        EXPECT_FALSE(sheet->list()->isVisible());
        EXPECT_FALSE(sheet->findChild<QWidget*>("cycle_picker_loading")->isVisible());
    }
}

}  // namespace
}  // namespace quillet::test
