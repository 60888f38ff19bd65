/*
 * Checks the desktop calendar from its bare grid layout up to the whole screen with its header,
 * day panel, delete dialog and routes. Most screen tests write expenses to the database, open the
 * screen, act through clicks or the controller, let events run and then read the grid cells and
 * labels. The last suite replaces the month data with a scripted source whose answers wait until
 * the test releases them, so the order in which loads finish is under its control. Across the
 * suites, the selected month and the expense data version live in the container, and the screen
 * follows them.
 */
#include "calendar_screen_env.h"
#include "scripted_calendar_source.h"

#include "app/navigator/desktop_navigator.h"
#include "features/dashboard/domain/calendar_data_provider.h"
#include "features/dashboard/domain/calendar_month_builder.h"
#include "features/dashboard/domain/selected_month_provider.h"
#include "features/calendar/presentation/calendar_day_list_model.h"
#include "features/calendar/presentation/calendar_tab_controller.h"
#include "features/calendar/presentation/desktop/calendar_day_card.h"
#include "features/calendar/presentation/desktop/calendar_month_grid.h"
#include "features/calendar/presentation/desktop/desktop_calendar_screen.h"
#include "features/main/presentation/desktop_tab_refresh.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "core/shell/shell_providers.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace quillet::test {
namespace {

// The list holds the days of the month without the leading blanks, so day 1 is at index 0. The
// reference points into the grid's own list: fetch it again after a reload, or copy the cell to
// keep it.
const CalendarCell& cellOf(const CalendarMonthGrid& grid, int dayNumber) { return grid.cells().at(dayNumber - 1); }

// Weeks start on Sunday, and the rows are the blanks plus the days, divided by seven and rounded
// up. March 2025 has 6 + 31 = 37 places and needs six rows; April 2025 has 2 + 30 = 32 and needs
// five.
TEST(CalendarGridLayout, BlanksAndRowsFollowTheFirstWeekday) {
    const struct {
        QDate month;
        int blanks;
        int rows;
    } cases[] = {
        {{2025, 6, 1}, 0, 5},   // starts on a Sunday
        {{2025, 3, 1}, 6, 6},   // starts on a Saturday
        {{2026, 2, 1}, 0, 4},   // a non-leap February from a Sunday fills four rows
        {{2025, 4, 1}, 2, 5},   // a Tuesday
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        CalendarMonthGrid grid;
        grid.setContent(CalendarMonthGrid::View::cells, calendarLeadingBlanks(c.month),
                        calendarCellsOf(c.month, nullptr, {}, std::nullopt, QDate(2025, 4, 15)));
        EXPECT_EQ(grid.leadingBlanks(), c.blanks);
        EXPECT_EQ(grid.rowCount(), c.rows);
        EXPECT_EQ(grid.cells().size(), c.month.daysInMonth());
    }
}

class DesktopCalendarScreenTest : public CalendarScreenTest {
protected:
    // The screen reads the container as it is now, so overrides must be in place before this call.
    // Showing and settling let the first load finish and give the widgets the geometry that
    // simulated clicks rely on.
    std::unique_ptr<DesktopCalendarScreen> open() {
        auto screen = std::make_unique<DesktopCalendarScreen>(*container);
        screen->resize(1100, 720);
        screen->show();
        settle();
        return screen;
    }
    static DeleteConfirmDialog* waitForDialog(QWidget& in) {
        DeleteConfirmDialog* dialog = nullptr;
        // The dialog is opened by a running task, so it may not exist yet when this is called.
        // Waiting for visibility as well keeps a test from clicking a dialog that has not been
        // shown.
        processEventsUntil([&] {
            dialog = in.findChild<DeleteConfirmDialog*>();
            return dialog && dialog->isVisible();
        });
        return dialog;
    }
};

// A day's limit is the budget left before that day, divided by the days from it to the end of the
// month. For 7 April that is 30000 / 24 = 1250: the excluded 4000 of 3 April takes nothing away,
// otherwise it would be 26000 / 24, about 1083.
TEST_P(DesktopCalendarScreenTest, CellsShowSpendingAgainstTheLimitStarsAndIncomes) {
    setMonthlyBudget(30000);
    addExpense(4000, QDateTime(QDate(2025, 4, 3), QTime(9, 0)), "Parking", "food", /*excluded=*/true);
    addExpense(900, QDateTime(QDate(2025, 4, 7), QTime(9, 0)));  // under that day's 1250
    // Today's limit: 30000 - 900 over the 16 days left = 1819 (1818.75).
    addExpense(1819, QDateTime(QDate(2025, 4, 15), QTime(8, 0)));
    incomes->incomes = {incomeOn("i1", 300000, {2025, 4, 25}, "Company")};
    auto screen = open();
    CalendarMonthGrid& grid = *screen->grid();
    ASSERT_EQ(grid.view(), CalendarMonthGrid::View::cells);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("calendar_month_title"))->text(), QStringLiteral("2025년 4월"));

    EXPECT_EQ(cellOf(grid, 3).mark, CalendarCell::Mark::star);  // only excluded spending
    EXPECT_EQ(cellOf(grid, 3).dot, CalendarCell::Dot::none);
    EXPECT_EQ(cellOf(grid, 7).mark, CalendarCell::Mark::amount);
    EXPECT_EQ(cellOf(grid, 7).dot, CalendarCell::Dot::withinBudget);
    // This is a copy, so it keeps the values from before the reload further down. Spending exactly
    // the limit, 1819 of 1819, still counts as within the budget.
    const CalendarCell atTheLimit = cellOf(grid, 15);
    EXPECT_TRUE(atTheLimit.isToday);
    EXPECT_EQ(atTheLimit.amount, 1819);
    EXPECT_FALSE(atTheLimit.amountOverBudget);
    EXPECT_EQ(atTheLimit.dot, CalendarCell::Dot::withinBudget);
    // An income shows even on a day that has not come yet, while the star and the dot are withheld
    // from it.
    const CalendarCell future = cellOf(grid, 25);
    EXPECT_TRUE(future.isFuture);
    EXPECT_EQ(future.income, 300000);
    EXPECT_EQ(future.mark, CalendarCell::Mark::none);
    EXPECT_EQ(future.dot, CalendarCell::Dot::none);
    EXPECT_TRUE(screen->findChild<CalendarLegend*>()->showsBudget());

    // One unit more turns today red, once the save signals the change.
    addExpense(1, QDateTime(QDate(2025, 4, 15), QTime(9, 0)));
    // addExpense writes straight to the database and signals nothing, so the test sends the
    // notification a save would send. The day's total is then 1820 against a limit that stays
    // 1819, as today's own spending does not lower it.
    notifyExpenseDataChanged(*container);
    settle();
    EXPECT_TRUE(cellOf(grid, 15).amountOverBudget);
    EXPECT_EQ(cellOf(grid, 15).dot, CalendarCell::Dot::overBudget);
}

// With no budget there is no limit to compare with, so the amount still shows but is neither over
// nor within anything.
TEST_P(DesktopCalendarScreenTest, WithoutABudgetAmountsStayMutedWithoutDotsOrBudgetLegend) {
    addExpense(2500, QDateTime(QDate(2025, 4, 7), QTime(9, 0)));
    auto screen = open();
    EXPECT_EQ(cellOf(*screen->grid(), 7).mark, CalendarCell::Mark::amount);
    EXPECT_FALSE(cellOf(*screen->grid(), 7).amountOverBudget);
    EXPECT_EQ(cellOf(*screen->grid(), 7).dot, CalendarCell::Dot::none);
    EXPECT_FALSE(screen->findChild<CalendarLegend*>()->showsBudget());
}

TEST_P(DesktopCalendarScreenTest, ADayPanelDeleteRefreshesTheCellAndThePanel) {
    setMonthlyBudget(30000);
    const qint64 id = addExpense(5000, QDateTime(QDate(2025, 4, 10), QTime(13, 5)), "Bakery");
    auto screen = open();
    CalendarMonthGrid& grid = *screen->grid();
    CalendarDayCard& card = *screen->dayCard();
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("calendar_day_hint"))->text(),
              QStringLiteral("날짜를 선택하면\n지출 내역을 볼 수 있어요"));

    // Clicking the middle of the cell checks the path from mouse position to day number as well as
    // the selection itself.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellRect(10).center());
    settle();
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("calendar_day_title"))->text(), QStringLiteral("4월 10일 (목)"));
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("calendar_day_summary"))->text(), QStringLiteral("1건"));
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("calendar_day_sum"))->text(), QStringLiteral("5,000원"));
    ASSERT_EQ(card.model()->rowCount(), 1);
    EXPECT_TRUE(cellOf(grid, 10).isSelected);
    EXPECT_EQ(cellOf(grid, 10).mark, CalendarCell::Mark::amount);

    // The task waits for the dialog's answer, so it is started and left running. Awaiting it here
    // would block before the test could press the button.
    auto deletion = startTask(screen->confirmDeleteExpense(id));
    DeleteConfirmDialog* dialog = waitForDialog(*screen);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("delete_confirm_message"))->text(),
              QStringLiteral("이 지출을 삭제하시겠습니까?\n삭제된 내역은 복구할 수 없습니다."));
    dialog->findChild<QPushButton*>(QStringLiteral("delete_confirm_delete"))->click();
    // The task must finish before the checks, and the settle after it lets the reload reach both
    // the grid and the panel.
    ASSERT_TRUE(processEventsUntil([&] { return deletion->done; }));
    settle();
    // 10 April lies before the clock's today and now has no spending, so it earns a star.
    EXPECT_EQ(cellOf(grid, 10).mark, CalendarCell::Mark::star);
    EXPECT_EQ(card.model()->rowCount(), 0);
    EXPECT_TRUE(card.findChild<QLabel*>(QStringLiteral("calendar_day_no_spend"))->isVisible());
    // The version counts change signals. The direct insert at the start gave none, so the single
    // step comes from the delete.
    EXPECT_EQ(container->read(expenseDataVersionProvider), 1);

    // A failed delete reloads nothing and keeps the row.
    const qint64 other = addExpense(700, QDateTime(QDate(2025, 4, 10), QTime(14, 0)));
    notifyExpenseDataChanged(*container);
    settle();
    ASSERT_EQ(card.model()->rowCount(), 1);
    // No row has this id, so the delete reports false. The version stays at 2, one for the delete
    // and one for the notification just sent, which shows that nothing was asked to reload.
    EXPECT_FALSE(screen->controller().deleteExpense(other + 100));
    EXPECT_EQ(container->read(expenseDataVersionProvider), 2);
    EXPECT_EQ(card.model()->rowCount(), 1);
}

TEST_P(DesktopCalendarScreenTest, TheDayPanelListsExpensesThenIncomesAndOpensThemByRoute) {
    const qint64 id = addExpense(12000.7, QDateTime(QDate(2025, 4, 12), QTime(19, 30)), "Dinner");
    // The first income has an empty source and takes the default category, which the container
    // names; the second has no category and falls back to the general label.
    incomes->incomes = {incomeOn("pay-1", 250000.4, {2025, 4, 12}, ""), incomeOn("gift", 1000, {2025, 4, 12}, "Aunt", std::nullopt)};
    // The tab lives in the scaffold under the navigator; here every page is an empty widget.
    DesktopNavigator navigator(*container, [this](const PageContext& context) -> QWidget* {
        // The factory builds the real tab for the scaffold page alone, so routes can be followed
        // without the data that the expense and income pages would need.
        if (context.page.screen == QStringLiteral("DesktopScaffold")) return new DesktopCalendarScreen(*container);
        return new QWidget;
    });
    navigator.resize(1100, 720);
    navigator.show();
    navigator.go(QStringLiteral("/"));
    settle();
    auto* screen = dynamic_cast<DesktopCalendarScreen*>(navigator.topScreen());
    ASSERT_TRUE(screen);
    screen->controller().selectDay(QDate(2025, 4, 12));
    settle();
    CalendarDayCard& card = *screen->dayCard();
    CalendarDayListModel& rows = *card.model();
    // One expense, the income heading and two incomes make four rows, so the incomes sit at rows 2
    // and 3.
    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_EQ(rows.kindAt(0), CalendarDayListModel::RowKind::expense);
    EXPECT_EQ(rows.kindAt(1), CalendarDayListModel::RowKind::incomeHeading);
    EXPECT_EQ(rows.incomeCategoryName(rows.incomeAt(2)), QStringLiteral("월급"));
    EXPECT_EQ(rows.incomeCategoryName(rows.incomeAt(3)), QStringLiteral("기타"));
    // Fractions are dropped rather than rounded: 12000.7 shows as 12,000, and 250000.4 + 1000
    // shows as 251,000.
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("calendar_day_sum"))->text(), QStringLiteral("12,000원"));
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("calendar_day_income_summary"))->text(), QStringLiteral("수입 +251,000원"));

    QListView* list = card.list();
    // The item's rectangle is in viewport coordinates, so the click has to go to the viewport and
    // not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows.index(0)).center());
    settle();
    EXPECT_EQ(navigator.currentLocation(), QStringLiteral("/expense/") + QString::number(id));
    // The list and its model are used again after the pop, so the tab has to stay alive while
    // another page lies over it.
    navigator.pop();
    settle();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows.index(2)).center());
    settle();
    EXPECT_EQ(navigator.currentLocation(), QStringLiteral("/income/edit/pay-1"));
}

// A month change from outside keeps the selected day, even when that day is not in the month
// shown. The header's arrows clear the day and write the new month back to the shared provider.
TEST_P(DesktopCalendarScreenTest, TheMonthFollowsTheExpensesTabAndTheHeaderClearsTheDay) {
    addExpense(3000, QDateTime(QDate(2025, 5, 2), QTime(9, 0)));
    auto screen = open();
    CalendarTabController& controller = screen->controller();
    controller.selectDay(QDate(2025, 4, 10));
    settle();

    // The expenses tab's month selector writes the shared month.
    container->setState(selectedMonthProvider, QDate(2025, 5, 1).startOfDay());
    settle();
    EXPECT_EQ(controller.displayedMonth(), QDate(2025, 5, 1));
    EXPECT_EQ(controller.selectedDay(), QDate(2025, 4, 10));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("calendar_month_title"))->text(), QStringLiteral("2025년 5월"));
    EXPECT_EQ(cellOf(*screen->grid(), 2).mark, CalendarCell::Mark::none);  // a future day shows no spending
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("calendar_day_title"))->text(), QStringLiteral("4월 10일 (목)"));

    screen->findChild<QToolButton*>(QStringLiteral("calendar_next_month"))->click();
    settle();
    EXPECT_EQ(controller.displayedMonth(), QDate(2025, 6, 1));
    EXPECT_FALSE(controller.selectedDay());
    EXPECT_EQ(container->read(selectedMonthProvider), QDate(2025, 6, 1).startOfDay());
    // Seven steps back from June 2025 lead to November 2024. No events run between the clicks, so
    // each click must build on the month left by the one before.
    for (int i = 0; i < 7; ++i) screen->findChild<QToolButton*>(QStringLiteral("calendar_previous_month"))->click();
    settle();
    EXPECT_EQ(controller.displayedMonth(), QDate(2024, 11, 1));  // across the year
}

// The month data over a source the test holds, to see what the grid shows
// while a month loads, after a refresh and after a failure.
class HeldCalendarScreenTest : public DesktopCalendarScreenTest {
protected:
    void SetUp() override {
        // The base setup comes first, as it opens the database and fills the category cache.
        DesktopCalendarScreenTest::SetUp();
        source->held = true;
        source->cycles = Success<QList<BudgetCycle>>{{cycleOf({2025, 4, 1}, {2025, 4, 30})}};
        source->budgetOf = [](const BudgetCycle&) -> Result<qint64> { return Success<qint64>{30000}; };
        std::vector<Override> given = overrides();
        // The provider's function holds its own share of the source, so a load still waiting does
        // not depend on the fixture member.
        std::shared_ptr<ScriptedCalendarSource> held = source;
        given.push_back(calendarDataProvider.overrideWith([held](Ref& ref) -> QCoro::Task<CalendarMonthData> {
            // Watching the month makes the provider load again when it changes. The read happens
            // before the coroutine starts, so each load keeps the month it was begun for.
            const QDate month = ref.watch(selectedMonthProvider).date();
            // The source and month are passed as parameters because a coroutine keeps its
            // parameters in its own frame. Captures would belong to the temporary lambda, which is
            // gone by the time a held load resumes.
            return [](std::shared_ptr<ScriptedCalendarSource> source, QDate month) -> QCoro::Task<CalendarMonthData> {
                CalendarMonthData data = co_await buildCalendarMonthData(month, *source);
                co_return data;
            }(held, month);
        }));
        // Replaces the container built with the fixture, so this has to happen before a test opens
        // the screen.
        container = std::make_unique<ProviderContainer>(given);
    }
    std::shared_ptr<ScriptedCalendarSource> source = std::make_shared<ScriptedCalendarSource>();
};

TEST_P(HeldCalendarScreenTest, ARefreshKeepsTheMonthAndAnOlderLoadNeverOverwritesANewerOne) {
    auto screen = open();
    CalendarMonthGrid& grid = *screen->grid();
    EXPECT_EQ(grid.view(), CalendarMonthGrid::View::loading);
    source->releaseAll();
    settle();
    ASSERT_EQ(grid.view(), CalendarMonthGrid::View::cells);
    // The source has no expenses yet, so 1 April is a past day without spending and shows a star.
    EXPECT_EQ(cellOf(grid, 1).mark, CalendarCell::Mark::star);

    // Two refreshes of the same month (the tab's refresh hook, then another):
    // the grid keeps its data meanwhile, and the first one's late answer,
    // read after the second finished, is dropped.
    const int listed = source->calls.value("listCycles");
    container->read(desktopTabRefreshHooksProvider)->run(DesktopNavTab::calendar, *container);
    // Checked without settling: the hook starts the new load at once and not on a later event.
    EXPECT_EQ(source->calls.value("listCycles"), listed + 1);
    source->releaseOldest();  // the first refresh reads its cycles, then waits again
    container->invalidate(calendarDataProvider);
    EXPECT_EQ(grid.view(), CalendarMonthGrid::View::cells);
    // The newer load is to answer 2000 and the older one 1000, so the amount on 1 April tells
    // whose answer the grid kept. Releasing the latest request until one is left runs the newer
    // load to its end while the older one still waits.
    source->expenses = {spent(2000, {2025, 4, 1})};
    while (source->pending() > 1) source->releaseLatest();
    settle();
    EXPECT_EQ(cellOf(grid, 1).amount, 2000);
    source->expenses = {spent(1000, {2025, 4, 1})};
    source->releaseAll();
    settle();
    EXPECT_EQ(cellOf(grid, 1).amount, 2000);

    // Unlike a refresh, a change of month may not keep the old cells, since they would stand under
    // the wrong title.
    screen->findChild<QToolButton*>(QStringLiteral("calendar_next_month"))->click();
    settle();
    EXPECT_EQ(grid.view(), CalendarMonthGrid::View::loading);  // a newly chosen month
    source->failAll("listCycles", "cycles unreadable");
    source->strict = true;
    source->releaseAll();
    settle();
    EXPECT_EQ(grid.view(), CalendarMonthGrid::View::failed);
    EXPECT_FALSE(screen->findChild<CalendarLegend*>()->showsBudget());
}

// Tests belong to the suite they are written for, so the held suite does not repeat its base's
// tests and needs an instantiation of its own.
INSTANTIATE_TEST_SUITE_P(Zones, DesktopCalendarScreenTest, ::testing::ValuesIn(kCalendarZones), zoneName);
INSTANTIATE_TEST_SUITE_P(Zones, HeldCalendarScreenTest, ::testing::ValuesIn(kCalendarZones), zoneName);

}  // namespace
}  // namespace quillet::test
