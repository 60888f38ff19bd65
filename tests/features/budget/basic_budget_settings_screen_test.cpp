/*
 * Drives the basic budget settings screen with clicks, keys and direct calls, then checks the
 * form, its labels and what reaches the fake personal or shared store. Where a test needs a stored
 * budget, it sets the store's snapshot before open, because the form is filled from what was
 * loaded. Handlers that may wait on a sheet or dialog are launched with start; waitFor then finds
 * the widget and the test answers it. Saves and reloads finish through the event loop, so their
 * checks come after processEventsUntil, and an earlier check could read the old state.
 */
#include "basic_budget_screen_env.h"

#include "app/navigator/desktop_navigator.h"
#include "features/budget/presentation/desktop/budget_amount_input_bottom_sheet.h"
#include "features/budget/presentation/desktop/budget_calculator_bottom_sheet.h"
#include "features/budget/presentation/desktop/budget_category_filter_sheet.h"
#include "features/budget/presentation/desktop/budget_cycle_confirm_dialog.h"
#include "features/budget/presentation/desktop/budget_guide_sheet.h"
#include "features/budget/presentation/desktop/budget_mode_segment.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "support/recorded_analytics.h"
#include "widgets/category_icon.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace quillet {
namespace {

using test::FakeBasicBudgetStore;
using test::processEventsUntil;

// An ASSERT inside click or typeAmount returns from that helper alone: the failure is recorded,
// but the calling test runs on.
class BasicBudgetSettingsScreenTest : public test::BasicBudgetScreenTest {
protected:
    // A missing label and a hidden one both give an empty string, so comparing with QString()
    // checks that a line is not shown. Visibility is taken relative to root, so the answer does
    // not depend on root itself being on screen.
    static QString labelText(QWidget& root, const QString& name) {
        QApplication::processEvents();  // rows added to a shown form show on the next turn
        auto* label = root.findChild<QLabel*>(name);
        return label && label->isVisibleTo(&root) ? label->text() : QString();
    }
    // The button often comes straight from findChild, so a null one must stop here before
    // mouseClick uses it. The event turn after the click lets queued work run before the next
    // check.
    static void click(QPushButton* button) {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Types the amount on the keypad sheet and saves it.
    void typeAmount(BasicBudgetSettingsScreen& screen, const QString& digits) {
        // The handler is left running, because the sheet it opens is answered only by the keys
        // sent below.
        start(screen.onAmountTapped());
        auto* sheet = waitFor<BudgetAmountInputBottomSheet>(screen);
        ASSERT_TRUE(sheet);
        while (sheet->amount() > 0) sheet->pressKey(QStringLiteral("backspace"));
        // The loop above has brought the sheet down to 0, so these digits make up the whole amount
        // and are not mixed with one entered earlier.
        for (const QChar digit : digits) QTest::keyClick(sheet, digit.toLatin1());
        // Return accepts the sheet. Waiting until it is hidden keeps the caller from reading the
        // form while the sheet is still open.
        QTest::keyClick(sheet, Qt::Key_Return);
        ASSERT_TRUE(processEventsUntil([&] { return !sheet->isVisible(); }));
    }
};

TEST_F(BasicBudgetSettingsScreenTest, AFixedDailyAmountIsSavedAsTheCycleTotalAndTheFormStartsCleanAgain) {
    test::RecordedAnalytics analytics;
    auto screen = open();
    // Save needs a changed form and an amount above 0. This test meets the two conditions one
    // after the other: first neither, then only the change, then both.
    EXPECT_FALSE(screen->saveButton()->isEnabled());  // clean
    EXPECT_FALSE(screen->clearLink()->isVisibleTo(screen.get()));  // no budget stored
    click(screen->modeSegment()->segment(BudgetAmountInputMode::daily));
    EXPECT_EQ(screen->form().inputMode, BudgetAmountInputMode::daily);
    EXPECT_EQ(screen->modeSegment()->description()->text(), "Every day starts with the same amount");
    EXPECT_FALSE(screen->saveButton()->isEnabled());  // dirty, but the amount is 0
    // The calculator produces a monthly amount, so its button is not offered in daily mode.
    EXPECT_FALSE(screen->calculatorButton()->isVisibleTo(screen.get()));

    typeAmount(*screen, QStringLiteral("10000"));
    EXPECT_EQ(screen->form().dailyAmount, 10000);
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    // The cycle has 30 days, so 10,000 a day gives 10,000 × 30 = 300,000 as the total, both here
    // and in the summary below.
    EXPECT_EQ(labelText(*screen, "basic_budget_preview_amount"), "Fixed daily 10,000원 (cycle total 300,000원 · 30 days)");
    EXPECT_EQ(labelText(*screen, "budget_summary_daily_amount"), "10,000원");
    EXPECT_EQ(labelText(*screen, "budget_summary_total_amount"), "300,000원");

    // Monthly keeps its own amount (none), and switching back keeps the daily one.
    click(screen->modeSegment()->segment(BudgetAmountInputMode::monthly));
    // Save looks at the amount of the chosen mode. The monthly amount is still 0, so the 10,000
    // held for daily mode does not enable the button.
    EXPECT_FALSE(screen->saveButton()->isEnabled());
    EXPECT_EQ(labelText(*screen, "basic_budget_amount_value"), "Tap to set a budget");
    click(screen->modeSegment()->segment(BudgetAmountInputMode::daily));
    EXPECT_EQ(screen->form().dailyAmount, 10000);

    click(screen->saveButton());
    ASSERT_TRUE(processEventsUntil([&] { return !personalStore->saves.empty(); }));
    // The store is given the cycle total as the amount and the daily figure beside it. The second
    // value is what lets the form show 10,000 again after the reload.
    EXPECT_EQ(personalStore->saves[0].amount, 300000);
    EXPECT_EQ(personalStore->saves[0].dailySeedAmount, 10000);
    EXPECT_EQ(personalStore->saves[0].mode, BudgetMode::dailyFixed);
    // The store records the save before the screen has loaded the result, so the test also waits
    // for the new total to appear in the loaded state. The checks on the form below depend on that
    // reload.
    ASSERT_TRUE(processEventsUntil([&] { return loaded(*screen) && loaded(*screen)->monthlyBudget == 300000; }));
    EXPECT_EQ(snackText(*screen), "Budget saved");
    EXPECT_GE(container().read(expenseDataVersionProvider), 2);  // the listener and the save path each signal
    EXPECT_FALSE(screen->isDirty());  // filled again from the stored values
    EXPECT_EQ(screen->form().dailyAmount, 10000);
    EXPECT_TRUE(screen->clearLink()->isVisibleTo(screen.get()));
    EXPECT_EQ(analytics.count("budget_set"), 1);
    // A personal budget plans the morning reminder again.
    EXPECT_TRUE(processEventsUntil([&] { return reminders->calls == QStringList{QStringLiteral("daily 4002 09:00")}; }));
}

TEST_F(BasicBudgetSettingsScreenTest, TheCycleDialogOnlyForAStoredBudgetWithAChangedStart) {
    // Both conditions for the dialog are set up here: a stored amount above 0, and a start day of
    // 1 for the edit to differ from.
    personalStore->snapshot = {.monthlyBudget = 500000, .startDay = 1};
    // Only "a" and "c" have an amount; "b" has none and is not counted, so the dialog speaks of 2
    // category budgets.
    personalStore->categoryBudgets = {CategoryBudgetEntity::of("a", "A", {}, 10000, 0),
                                      CategoryBudgetEntity::of("b", "B", {}, std::nullopt, 0),
                                      CategoryBudgetEntity::of("c", "C", {}, 30000, 0)};
    auto screen = open();
    screen->setStartDay(25, false);
    // The save stays pending while the dialog is open and goes on only with its answer, so the
    // test cannot wait for it to finish here.
    start(screen->onSavePressed());
    auto* dialog = waitFor<BudgetCycleConfirmDialog>(*screen);
    ASSERT_TRUE(dialog);
    // Both ranges are cut by the new start day, 25: the cycle in progress runs from 25 March to 24
    // April, and the next begins the day after it ends.
    EXPECT_EQ(labelText(*dialog, "budget_cycle_confirm_current"), "2025.03.25 ~ 2025.04.24");
    EXPECT_EQ(labelText(*dialog, "budget_cycle_confirm_next"), "2025.04.25 ~ 2025.05.24");
    EXPECT_EQ(labelText(*dialog, "budget_cycle_confirm_categories"), "2 category budgets will follow the same cycle");
    click(dialog->findChild<QPushButton*>("budget_cycle_confirm_cancel"));
    QApplication::processEvents();
    EXPECT_TRUE(personalStore->saves.empty());  // Cancel saves nothing
    EXPECT_TRUE(screen->isDirty());

    // The last-day switch asks too; OK saves.
    screen->setStartDay(1, true);
    start(screen->onSavePressed());
    dialog = waitFor<BudgetCycleConfirmDialog>(*screen);
    ASSERT_TRUE(dialog);
    click(dialog->findChild<QPushButton*>("budget_cycle_confirm_ok"));
    ASSERT_TRUE(processEventsUntil([&] { return !personalStore->saves.empty(); }));
    EXPECT_TRUE(personalStore->saves[0].useLastDayOfMonth);

    // An amount change with the same start asks nothing.
    ASSERT_TRUE(processEventsUntil([&] { return loaded(*screen) && !screen->isDirty(); }));
    // The reload awaited above has made the saved start the stored one. Editing before it would
    // still compare with the old start, and the refill could overwrite the new amount.
    screen->setCurrentAmount(400000);
    start(screen->onSavePressed());
    // The first save is still in the list, so the new one is the second entry. An unexpected
    // dialog would hold the save back and make this wait fail.
    ASSERT_TRUE(processEventsUntil([&] { return personalStore->saves.size() == 2; }));
    EXPECT_EQ(personalStore->saves[1].amount, 400000);
}

TEST_F(BasicBudgetSettingsScreenTest, WithoutAStoredBudgetAStartChangeSavesWithoutAsking) {
    auto screen = open();
    screen->setStartDay(25, false);
    screen->setCurrentAmount(300000);
    // No dialog is answered in this test: if one opened, the save would stay pending and the wait
    // below would fail.
    start(screen->onSavePressed());
    ASSERT_TRUE(processEventsUntil([&] { return !personalStore->saves.empty(); }));
    EXPECT_EQ(personalStore->saves[0].startDay, 25);
}

TEST_F(BasicBudgetSettingsScreenTest, ASaveAcrossMidnightDividesByTheCycleItIsSavedIn) {
    // 31 January, a minute before a 31-day cycle ends; February's has 28 days.
    clock.setNow(QDateTime(QDate(2025, 1, 31), QTime(23, 59)));
    // The stored values agree with each other: from 15 January to 14 February is 31 days, and 31 ×
    // 10,000 = 310,000.
    personalStore->snapshot = {.monthlyBudget = 310000, .startDay = 15, .mode = BudgetMode::dailyFixed, .dailySeedAmount = 10000};
    auto screen = open();
    screen->setStartDay(1, false);
    EXPECT_EQ(labelText(*screen, "basic_budget_preview_cycle"), "This cycle: 2025.01.01 ~ 2025.01.31 (31 days)");
    start(screen->onSavePressed());
    auto* dialog = waitFor<BudgetCycleConfirmDialog>(*screen);
    ASSERT_TRUE(dialog);
    // Midnight passes while the save waits on the dialog, so the cycle shown in the preview is no
    // longer the one in progress when OK is clicked.
    clock.setNow(QDateTime(QDate(2025, 2, 1), QTime(0, 1)));
    click(dialog->findChild<QPushButton*>("budget_cycle_confirm_ok"));
    ASSERT_TRUE(processEventsUntil([&] { return !personalStore->saves.empty(); }));
    // The total is worked out after the answer: 28 days × 10,000 = 280,000. A day count taken when
    // Save was pressed would give 31 × 10,000 = 310,000.
    EXPECT_EQ(personalStore->saves[0].amount, 280000);
    EXPECT_EQ(personalStore->saves[0].dailySeedAmount, 10000);
}

TEST_F(BasicBudgetSettingsScreenTest, AFailedSaveKeepsTheEditsThroughARetry) {
    personalStore->snapshot = {.monthlyBudget = 300000};
    auto screen = open();
    screen->setCurrentAmount(450000);
    // The fake store fails with this text while saveFailure is set. The start day is unchanged, so
    // no dialog comes before the attempt.
    personalStore->saveFailure = QStringLiteral("Failed to save budget: database is locked");
    start(screen->onSavePressed());
    ASSERT_TRUE(processEventsUntil([&] { return std::holds_alternative<BudgetSettingsError>(screen->viewModel()->state()); }));
    EXPECT_EQ(snackText(*screen), "Failed to save budget: database is locked");
    EXPECT_EQ(labelText(*screen, "basic_budget_error_text"), "Failed to save budget: database is locked");
    // In the error state the message and the retry button are shown and Save is hidden, so the way
    // on is through retry.
    EXPECT_FALSE(screen->saveButton()->isVisibleTo(screen.get()));
    personalStore->saveFailure.reset();
    click(screen->findChild<QPushButton*>("basic_budget_retry"));
    ASSERT_TRUE(processEventsUntil([&] { return loaded(*screen) != nullptr; }));
    // Retry loads again but does not refill the form from the stored 300,000. The edit of 450,000
    // survives and still counts as a change, so it can be saved without typing it again.
    EXPECT_EQ(screen->form().monthlyAmount, 450000);
    EXPECT_TRUE(screen->isDirty());
    EXPECT_TRUE(screen->saveButton()->isEnabled());
}

TEST_F(BasicBudgetSettingsScreenTest, AReadOnlySharedScreenEditsTheFormButSavesNothing) {
    sharedStore->snapshot = {.monthlyBudget = 300000};
    sharedStore->categories = {test::category("a", "Food")};
    auto screen = open(LedgerRef::shared("g1"), /*readOnly=*/true);
    EXPECT_EQ(labelText(*screen, "ledger_group_header_title"), "Current separate ledger: Family");
    EXPECT_EQ(labelText(*screen, "ledger_group_header_description"), "Only the owner and admins can change the budget.");
    // A budget of 300,000 is stored, so it is the read-only flag, not a missing budget, that hides
    // the link.
    EXPECT_FALSE(screen->clearLink()->isVisibleTo(screen.get()));
    EXPECT_FALSE(screen->categoryTile()->isEnabled());
    // The direct call goes past the disabled tile and shows that the handler itself also declines
    // to open the sheet.
    start(screen->onCategoryFilterTapped());
    EXPECT_EQ(screen->findChild<BudgetCategoryFilterSheet*>(), nullptr);
    click(screen->modeSegment()->segment(BudgetAmountInputMode::dailyCumulative));
    screen->setCurrentAmount(5000);
    screen->setStartDay(10, false);
    // The edits do reach the form and make it dirty with an amount above 0, which leaves read-only
    // as the reason Save stays disabled.
    EXPECT_TRUE(screen->isDirty());
    EXPECT_FALSE(screen->saveButton()->isEnabled());
    EXPECT_EQ(labelText(*screen, "basic_budget_preview_today"), QString());  // shared: no today line
}

TEST_F(BasicBudgetSettingsScreenTest, RefusalsOfASharedLedgerAreWordedForTheUser) {
    sharedStore->snapshot = {.monthlyBudget = 300000};
    // Both failures end in the same words, so the part before the colon decides the text. The two
    // expected texts differ, so the second wait cannot be met by the first round's message.
    const std::pair<const char*, const char*> cases[] = {
        {"not_authorized: Failed to save shared budget", "Only the owner and admins can change the budget."},
        {"duplicate_unique: Failed to save shared budget", "Could not save the ledger budget."},
    };
    auto screen = open(LedgerRef::shared("g1"));
    EXPECT_EQ(labelText(*screen, "ledger_group_header_description"),
              "This budget is fully separate from your personal budget. Invite members to use it together.");
    for (const auto& [failure, text] : cases) {
        SCOPED_TRACE(failure);
        sharedStore->saveFailure = QString::fromLatin1(failure);
        // Each round adds to the amount kept through the last retry, 301,000 and then 302,000, so
        // the form is dirty at every attempt.
        screen->setCurrentAmount(screen->form().monthlyAmount + 1000);
        start(screen->onSavePressed());
        ASSERT_TRUE(processEventsUntil([&] { return snackText(*screen) == QString::fromUtf8(text); }));
        click(screen->findChild<QPushButton*>("basic_budget_retry"));
        ASSERT_TRUE(processEventsUntil([&] { return loaded(*screen) != nullptr; }));
    }
    sharedStore->saveFailure.reset();
    // No new edit is needed: the 302,000 from the last failed round is still in the form.
    start(screen->onSavePressed());
    ASSERT_TRUE(processEventsUntil([&] { return snackText(*screen) == "Ledger budget saved."; }));
    EXPECT_TRUE(reminders->calls.isEmpty());  // a separate ledger's budget has no reminder
}

TEST_F(BasicBudgetSettingsScreenTest, TheCategoryTileAndPreviewFollowTheFilterSheet) {
    personalStore->categories = {test::category("a", "Food"), test::category("b", "Cafe"), test::category("c", "Bus"),
                                 test::category("d", "Books")};
    // The fixed expense belongs to "c", the category unticked later, so its preview line should
    // come and go with that choice.
    personalStore->fixedExpenses = {FixedExpense{.id = "f", .amount = 70000, .categoryId = QString("c")}};
    auto screen = open();
    EXPECT_EQ(labelText(*screen, "basic_budget_category_label"), "All categories");
    EXPECT_EQ(labelText(*screen, "basic_budget_preview_fixed"), "Fixed expenses 70,000원 are deducted from today's budget on the day they occur");
    start(screen->onCategoryFilterTapped());
    auto* sheet = waitFor<BudgetCategoryFilterSheet>(*screen);
    ASSERT_TRUE(sheet);
    click(sheet->cancelButton());
    ASSERT_TRUE(processEventsUntil([&] { return !sheet->isVisible(); }));
    QApplication::processEvents();
    // An unset selection means all categories. It differs from a set that lists every id, so
    // cancelling must leave it unset.
    EXPECT_EQ(screen->form().includedCategoryIds, std::nullopt);  // cancel keeps the old selection

    start(screen->onCategoryFilterTapped());
    sheet = waitFor<BudgetCategoryFilterSheet>(*screen);
    ASSERT_TRUE(sheet);
    // With no selection stored the sheet starts with the categories ticked, so one click on "c"
    // takes it out and leaves the other three.
    sheet->checkBox("c")->click();
    click(sheet->confirmButton());
    ASSERT_TRUE(processEventsUntil([&] { return screen->form().includedCategoryIds.has_value(); }));
    EXPECT_EQ(screen->form().includedCategoryIds, (QSet<QString>{"a", "b", "d"}));
    EXPECT_EQ(labelText(*screen, "basic_budget_category_label"), "3");
    EXPECT_EQ(screen->findChild<QWidget*>("basic_budget_category_icons")->findChildren<CategoryIconSmall*>().size(), 3);
    EXPECT_EQ(labelText(*screen, "basic_budget_preview_categories"), "Categories: Food, Cafe, Books (3)");
    EXPECT_EQ(labelText(*screen, "basic_budget_preview_fixed"), QString());  // its category is left out
}

TEST_F(BasicBudgetSettingsScreenTest, TheCalculatorSetsAMonthlyAmount) {
    auto screen = open();
    screen->setInputMode(BudgetAmountInputMode::daily);
    // An amount goes to the mode chosen at that moment. This 9,000 is stored as the daily amount
    // and must still be there after the calculator fills in the monthly one.
    screen->setCurrentAmount(9000);
    screen->setInputMode(BudgetAmountInputMode::monthly);
    start(screen->onCalculatorTapped());
    auto* sheet = waitFor<BudgetCalculatorBottomSheet>(*screen);
    ASSERT_TRUE(sheet);
    sheet->selectIncomeRange(2);  // 300~400만원
    click(sheet->applyButton());
    ASSERT_TRUE(processEventsUntil([&] { return screen->form().monthlyAmount == 1750000; }));
    EXPECT_EQ(screen->form().inputMode, BudgetAmountInputMode::monthly);
    EXPECT_EQ(screen->form().dailyAmount, 9000);
}

TEST_F(BasicBudgetSettingsScreenTest, ClosingAndTurningOffAskFirst) {
    personalStore->snapshot = {.monthlyBudget = 300000};
    auto screen = open();
    int left = 0;
    // onLeave stands in for really leaving the screen; its count tells a close that went through
    // from one held back by the question.
    screen->onLeave = [&left] { ++left; };
    start(screen->handleClose());
    EXPECT_EQ(left, 1);  // clean: no question

    screen->setCurrentAmount(1);
    // Escape takes the same path as handleClose: with unsaved edits it opens the question and does
    // not leave at once.
    QTest::keyClick(screen.get(), Qt::Key_Escape);
    auto* question = waitFor<DeleteConfirmDialog>(*screen);
    ASSERT_TRUE(question);
    EXPECT_EQ(labelText(*question, "delete_confirm_title"), "Discard changes?");
    click(question->findChild<QPushButton*>("delete_confirm_cancel"));
    QApplication::processEvents();
    EXPECT_EQ(left, 1);
    start(screen->handleClose());
    question = waitFor<DeleteConfirmDialog>(*screen);
    ASSERT_TRUE(question);
    click(question->findChild<QPushButton*>("delete_confirm_delete"));
    ASSERT_TRUE(processEventsUntil([&] { return left == 2; }));

    // Turning off: Escape on the question changes nothing; "Turn off" clears and
    // reloads, the cycles with it: a cycle chosen among the old ones is let go.
    container().setState(selectedCycleStartProvider, std::optional<QDateTime>(QDateTime(QDate(2025, 2, 25), QTime(0, 0))));
    // The listener keeps the list of cycles in use, so that clearing the budget has it worked out
    // again and cycleListings goes up.
    container().listen(allCyclesProvider, screen.get(), [](const AsyncValue<QList<BudgetCycle>>&) {});
    const int listedBefore = cycleListings;
    // This puts the stored amount back in place of the 1 typed above, so the part on turning off
    // does not begin with an edit.
    screen->setCurrentAmount(300000);
    start(screen->onClearBudgetTapped());
    question = waitFor<DeleteConfirmDialog>(*screen);
    ASSERT_TRUE(question);
    EXPECT_EQ(labelText(*question, "delete_confirm_title"), "Turn off budget?");
    QTest::keyClick(question, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(personalStore->clears, 0);
    start(screen->onClearBudgetTapped());
    question = waitFor<DeleteConfirmDialog>(*screen);
    ASSERT_TRUE(question);
    click(question->findChild<QPushButton*>("delete_confirm_delete"));
    // A budget that is turned off loads as an amount of 0, and the same value hides the link
    // again.
    ASSERT_TRUE(processEventsUntil([&] { return loaded(*screen) && loaded(*screen)->monthlyBudget == 0; }));
    EXPECT_EQ(personalStore->clears, 1);
    EXPECT_FALSE(screen->clearLink()->isVisibleTo(screen.get()));
    EXPECT_FALSE(screen->isDirty());
    EXPECT_FALSE(container().read(selectedCycleStartProvider).has_value());
    EXPECT_GT(cycleListings, listedBefore);
}

TEST_F(BasicBudgetSettingsScreenTest, InANavigatorEscapeAsksBeforeDiscardingAndThenPops) {
    // The shared-ledger route screen will build it; here every location does.
    DesktopNavigator navigator(container(), [this](const PageContext& context) -> QWidget* {
        if (context.page.screen == QStringLiteral("SharedBasicBudgetSettingsScreen"))
            return new BasicBudgetSettingsScreen(context.container, LedgerRef::shared("g1"), QStringLiteral("Family"));
        return new QWidget;
    });
    navigator.resize(800, 900);
    navigator.show();
    navigator.go(QStringLiteral("/"));
    // The page is pushed on top of "/", so the stack holds two entries and a successful pop brings
    // the depth back to 1.
    navigator.push(QStringLiteral("/settings/shared-ledger/budget/basic?groupId=g1"));
    BasicBudgetSettingsScreen* screen = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        // The cast gives null until the settings screen is on top, so the wait covers both the
        // page change and its first load. The pointer found here is used by the rest of the test.
        screen = dynamic_cast<BasicBudgetSettingsScreen*>(navigator.topScreen());
        return screen && loaded(*screen);
    }));
    screen->setCurrentAmount(120000);
    EXPECT_FALSE(navigator.maybePop());  // held back: the question opens
    auto* question = waitFor<DeleteConfirmDialog>(*screen);
    ASSERT_TRUE(question);
    click(question->findChild<QPushButton*>("delete_confirm_delete"));
    ASSERT_TRUE(processEventsUntil([&] { return navigator.depth() == 1; }));
}

TEST_F(BasicBudgetSettingsScreenTest, TheGuideOpensByItselfOnceForThePersonalLedgerWithoutABudget) {
    // With the flag set the guide would stay shut, so it is removed to make the checks below
    // depend on the ledger and the budget alone.
    preferences->remove(QStringLiteral("budget_guide_seen_v1"));
    {
        // Each of the two screens meets only one condition: the shared one has no budget but is
        // not personal, and the personal one has a budget. Both close at the end of this block,
        // before the disposals are flushed.
        sharedStore->snapshot = {};
        auto shared = open(LedgerRef::shared("g1"));
        QApplication::processEvents();
        EXPECT_EQ(shared->findChild<BudgetGuideSheet*>(), nullptr);
        personalStore->snapshot = {.monthlyBudget = 100000};
        auto budgeted = open();
        QApplication::processEvents();
        EXPECT_EQ(budgeted->findChild<BudgetGuideSheet*>(), nullptr);
    }
    // The flag is set by showing the guide, not by opening a screen; otherwise the visits above
    // would have used up the one automatic opening.
    EXPECT_FALSE(preferences->boolValue(QStringLiteral("budget_guide_seen_v1")));
    container().flushDisposals();  // the next screen gets a fresh view model
    personalStore->snapshot = {};
    auto screen = open();
    auto* guide = waitFor<BudgetGuideSheet>(*screen);
    ASSERT_TRUE(guide);
    // The flag is already set while the guide is still open, so it does not matter how the guide
    // is closed.
    EXPECT_TRUE(preferences->boolValue(QStringLiteral("budget_guide_seen_v1")));
    guide->reject();
    QApplication::processEvents();
    auto again = open();
    QApplication::processEvents();
    EXPECT_EQ(again->findChild<BudgetGuideSheet*>(), nullptr);
    // The help button opens it at any time.
    click(again->findChild<QPushButton*>("basic_budget_help"));
    EXPECT_TRUE(waitFor<BudgetGuideSheet>(*again));
}

}  // namespace
}  // namespace quillet
