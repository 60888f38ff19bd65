/*
 * Drives the income entry page the way a user would, through clicks, typed keys and dialogs, and
 * checks the form state, the visible widgets and what reaches the stores. The fixture adds two
 * shared ledgers and helpers that settle both the Qt event queue and the fake clock, because the
 * page's delays run on that clock. A typical test opens a page, acts on it, settles, then reads
 * the form again. Steps that load or save are awaited by polling a condition, since they finish
 * after an unknown number of event turns.
 */
#include "income_entry_page_test_env.h"

#include "features/expense/presentation/entry/expense_entry_ledger_selector.h"
#include "features/expense/presentation/entry/expense_entry_rows.h"
#include "features/expense/presentation/entry_step_controller.h"
#include "features/income/presentation/desktop/income_entry_screen.h"
#include "features/income/presentation/income_entry_view_model.h"
#include "support/scoped_language.h"
#include "support/scoped_time_zone.h"
#include "widgets/calculator_keypad.h"
#include "widgets/category_select_button.h"
#include "widgets/entry_suggestion_anchor.h"
#include "widgets/entry_type_tab_bar.h"
#include "widgets/snack_message.h"

#include <QCalendarWidget>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace quillet::test {
namespace {

using Steps = EntryStepController;

// The routed income page of a shared ledger, with the fake clock driving
// every delay.
class IncomeEntryScreenTest : public IncomeEntryPageTest {
protected:
    void SetUp() override {
        IncomeEntryPageTest::SetUp();
        groups = {{QStringLiteral("g1"), QStringLiteral("Home")}, {QStringLiteral("g2"), QStringLiteral("Trip")}};
        // The base SetUp already started the navigator, so access computed with the empty list
        // must be dropped for the new groups to be seen.
        container->invalidate(sharedLedgerAccessProvider);
    }
    // Alternates the two because an event may start a clock delay and a due delay may post an
    // event. Advancing by 0 passes no time, so a test can settle at 99 ms without reaching 100.
    void settleAll() {
        for (int i = 0; i < 6; ++i) {
            QApplication::processEvents();
            clock.advance(0);
        }
    }
    // Opens in ledger g1 unless told otherwise. Null means the wrong page came up; a form that
    // never gets ready still returns the screen, and form() then throws.
    IncomeEntryScreen* open(const QString& location, QVariantMap extra = {{QStringLiteral("sharedGroupId"), QStringLiteral("g1")}}) {
        auto* screen = pushPage<IncomeEntryScreen>(location, extra);
        if (!screen) return nullptr;
        processEventsUntil([&] {
            clock.advance(0);
            const auto* form = std::get_if<IncomeEntryReady>(&screen->state());
            // A new entry is usable once its categories are loaded, as tests pick the first one.
            // An edit is already recognisable by its income id.
            return form && (!form->categories.isEmpty() || form->editingIncomeId);
        });
        settleAll();
        return screen;
    }
    // Throws std::bad_variant_access if the page is loading or in error. Call it again after each
    // action instead of keeping the reference, since the state may have been replaced.
    static const IncomeEntryReady& form(const IncomeEntryScreen* screen) { return std::get<IncomeEntryReady>(screen->state()); }
    template <typename W = QWidget>
    static W* child(const IncomeEntryScreen* screen, const QString& name) {
        return screen->findChild<W*>(name);
    }
    // Asks about visibility relative to the screen, so the state of the window doesn't matter. A
    // widget that doesn't exist counts as not shown, so a false result covers both hidden and
    // absent.
    static bool shows(const IncomeEntryScreen* screen, const QString& name) {
        const QWidget* widget = child(screen, name);
        return widget && widget->isVisibleTo(const_cast<IncomeEntryScreen*>(screen));
    }
    // Clicks the middle of the widget, so a container with several click targets needs its inner
    // widget clicked instead. A missing widget fails the test, but the caller continues.
    void tap(IncomeEntryScreen* screen, const QString& name) {
        QWidget* widget = child(screen, name);
        ASSERT_TRUE(widget) << name.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton);
        settleAll();
    }
    // Keys as typed: "9x17" stands for seventeen nines.
    void pressKeys(IncomeEntryScreen* screen, const QString& keys) {
        // The greedy first group takes everything up to the last x followed by digits: "9x17"
        // gives "9" and 17. Tokens such as "00" or "backspace" don't match and are pressed once.
        static const QRegularExpression repeated(QStringLiteral("^(.+)x(\\d+)$"));
        for (const QString& token : keys.split(u' ', Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch match = repeated.match(token);
            const int times = match.hasMatch() ? match.captured(2).toInt() : 1;
            // Goes straight to the screen's key handler, not through the keypad buttons, so it
            // works without the keypad being laid out.
            for (int i = 0; i < times; ++i) screen->pressAmountKey(match.hasMatch() ? match.captured(1) : token);
        }
        settleAll();
    }
    // Bypasses the widgets, which lets a test set values the user interface wouldn't offer, such
    // as a date beyond the picker's range.
    void sendIntent(IncomeEntryScreen* screen, IncomeEntryIntent intent) {
        awaitTask(screen->viewModel().onIntent(std::move(intent)));
        settleAll();
    }
    // A shared income of g1, for editing by its cloud id.
    QString storedShared(double amount) {
        SharedIncome income;
        income.groupId = QStringLiteral("g1");
        income.createdByUserId = QStringLiteral("someone");
        income.amount = amount;
        income.date = QDateTime(QDate(2025, 3, 5), QTime(8, 15)).toMSecsSinceEpoch();
        income.source = QStringLiteral("Rent");
        income.sharedIncomeCategoryId = QStringLiteral("income_salary");
        const qint64 id = sharedIncomes->add(income);
        // The store hands out the cloud id when the row is added, so it is read back from there.
        return *sharedIncomes->rows[id].cloudId;
    }
};

// One page serves all the cases, so each case must first reset what the previous one left behind.
// The cases pin the two length limits from both sides, and what "fresh" means: the next digit
// replaces the amount instead of extending it.
TEST_F(IncomeEntryScreenTest, KeypadKeysBuildTheAmountAndTheExpression) {
    IncomeEntryScreen* screen = open(QStringLiteral("/income/add"));
    ASSERT_TRUE(screen);
    const QString category = form(screen).categories.first().id;
    struct Case {
        const char* name;
        qint64 opening;  // the form's amount when the category is chosen
        const char* keys;
        qint64 wantAmount;
        bool wantFresh;
        QString wantExpression;
    };
    // An amount holds ten digits: eight plus "00" fits, eight plus "000" would be eleven. An
    // expression holds 21 characters: "1+" and 17 nines are 19, so "00" fits and "000" does not.
    // Too long a key is refused whole, not cut. While an expression is open the form keeps its
    // earlier amount, hence 1 in those rows. On "=", 10 ÷ 4 gives 2.5, stored as 3, and 2 - 5
    // gives -3, also stored as 3.
    const Case cases[] = {
        {"the first digit replaces the form's amount", 5000, "7", 7, false, ""},
        {"backspace first shortens it and leaves fresh", 5000, "backspace", 500, true, ""},
        {"a digit after that backspace still replaces", 5000, "backspace 7", 7, false, ""},
        {"a digit past ten is ignored", 0, "1 2 3 4 5 6 7 8 9 0 1", 1234567890, false, ""},
        {"eight digits take 00", 0, "1 2 3 4 5 6 7 8 00", 1234567800, false, ""},
        {"eight digits refuse 000", 0, "1 2 3 4 5 6 7 8 000", 12345678, false, ""},
        {"00 while fresh is ignored", 500, "00", 500, true, ""},
        {"00 on 0 is ignored", 0, "1 backspace 00", 0, false, ""},
        {"+ on 0 does nothing", 0, "+", 0, true, ""},
        {"+ then - ends the expression in -", 300, "+ -", 300, false, "300-"},
        {"= evaluates and sets fresh", 0, "1 0 0 0 + 5 0 0 =", 1500, true, ""},
        {"backspace over the operator leaves the expression", 0, "1 2 + backspace", 12, false, ""},
        {"backspace over the digit after the operator", 0, "1 2 + 3 backspace", 12, false, "12+"},
        {"done at 0 does nothing", 0, "done", 0, true, ""},
        {"a negative result is stored as its absolute value", 0, "2 - 5 =", 3, true, ""},
        {"a fraction is rounded half away from zero", 0, "1 0 ÷ 4 =", 3, true, ""},
        {"an expression of 19 takes 00", 0, "1 + 9x17 00", 1, false, "1+" + QString(17, u'9') + "00"},
        {"an expression of 20 refuses 00", 0, "1 + 9x18 00", 1, false, "1+" + QString(18, u'9')},
        {"an expression of 18 takes 000", 0, "1 + 9x16 000", 1, false, "1+" + QString(16, u'9') + "000"},
        {"an expression of 19 refuses 000", 0, "1 + 9x17 000", 1, false, "1+" + QString(17, u'9')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pressKeys(screen, QStringLiteral("close"));  // commits what the last case left
        // The amount must be set before the category is picked, because picking opens the keypad
        // on the amount the form has then.
        sendIntent(screen, UpdateIncomeAmount{c.opening});
        screen->pickCategory(category);
        settleAll();
        // If the keypad isn't the active input, the keys below would prove nothing, so the test
        // stops here.
        ASSERT_EQ(screen->steps().activeStep(), Steps::kAmount);
        // The division sign isn't ASCII, so the keys are decoded as UTF-8.
        pressKeys(screen, QString::fromUtf8(c.keys));
        EXPECT_EQ(form(screen).amount, c.wantAmount);
        EXPECT_EQ(screen->amountKeypad().replaceOnNextDigit, c.wantFresh);
        EXPECT_EQ(screen->amountKeypad().expression, c.wantExpression);
    }
    // "done" at 0 kept the keypad; the row shows an expression with its value.
    pressKeys(screen, QStringLiteral("close"));
    sendIntent(screen, UpdateIncomeAmount{0});
    screen->pickCategory(category);
    pressKeys(screen, QStringLiteral("done"));
    EXPECT_EQ(screen->steps().activeStep(), Steps::kAmount);
    pressKeys(screen, QStringLiteral("1 2 0 0 0 + 3 0 0 0"));
    // Each operand is grouped by itself. Just the start and the end are compared, because the
    // value of the expression stands between them.
    EXPECT_TRUE(screen->amountDisplayText().startsWith(QStringLiteral("12,000 + 3,000"))) << screen->amountDisplayText().toStdString();
    EXPECT_TRUE(screen->amountDisplayText().endsWith(QStringLiteral("원")));
    // Tapping another row and coming back keeps the expression going.
    tap(screen, QStringLiteral("income_entry_category_field"));
    tap(screen, QStringLiteral("income_entry_amount_field"));
    // Appends to the 3000 typed earlier, giving 30000. Had the return made the keypad fresh, the 0
    // would have replaced something instead.
    pressKeys(screen, QStringLiteral("0"));
    EXPECT_EQ(screen->amountKeypad().expression, QStringLiteral("12000+30000"));
}

// Follows one page through its inputs in order, so each block depends on the state the block
// before it left. Delays are checked on both sides, one millisecond early and then exactly on
// time.
TEST_F(IncomeEntryScreenTest, TheActiveInputMovesAsTheUserGoesThroughTheForm) {
    IncomeEntryScreen* screen = open(QStringLiteral("/income/add"));
    ASSERT_TRUE(screen);
    // A new entry starts at its category.
    EXPECT_EQ(screen->steps().activeStep(), Steps::kCategory);
    EXPECT_TRUE(shows(screen, QStringLiteral("income_entry_category_panel")));
    EXPECT_TRUE(child<EntryFieldRow>(screen, QStringLiteral("income_entry_category_field"))->isActive());
    tap(screen, QStringLiteral("income_entry_category_") + form(screen).categories.first().id);
    EXPECT_EQ(screen->steps().activeStep(), Steps::kAmount);
    EXPECT_TRUE(shows(screen, QStringLiteral("income_entry_amount_keypad")));
    EXPECT_TRUE(child<EntryFieldRow>(screen, QStringLiteral("income_entry_amount_field"))->isActive());

    // "done" with an amount: the source field 100 ms later, the placeholder for 350.
    tap(screen, QStringLiteral("calc_key_5"));
    tap(screen, QStringLiteral("calc_key_done"));
    auto* source = child<QLineEdit>(screen, QStringLiteral("income_entry_source_field"));
    // The step changes at once although the field has no focus yet; the placeholder fills the
    // space until the keyboard is there.
    EXPECT_EQ(screen->steps().activeStep(), Steps::kTextInput);
    EXPECT_TRUE(shows(screen, QStringLiteral("income_entry_keyboard_transition")));
    // 99 ms is one short of the focus delay. The 1 ms and 250 ms below bring the total to 350,
    // when the placeholder goes.
    clock.advance(99);
    settleAll();
    EXPECT_FALSE(source->hasFocus());
    clock.advance(1);
    settleAll();
    EXPECT_TRUE(source->hasFocus());
    clock.advance(250);
    settleAll();
    EXPECT_FALSE(shows(screen, QStringLiteral("income_entry_keyboard_transition")));

    // "next" goes to the memo; its "done" closes the input.
    QTest::keyClick(source, Qt::Key_Return);
    auto* memo = child<QPlainTextEdit>(screen, QStringLiteral("income_entry_memo_field"));
    EXPECT_TRUE(memo->hasFocus());
    // Return finishes the memo and adds no line break, which is why the memo has its own new-line
    // button, tested further down.
    QTest::keyClick(memo, Qt::Key_Return);
    settleAll();
    EXPECT_EQ(screen->steps().activeStep(), Steps::kNone);
    EXPECT_FALSE(memo->hasFocus());

    // The keypad's close key closes it.
    tap(screen, QStringLiteral("income_entry_amount_field"));
    EXPECT_EQ(screen->steps().activeStep(), Steps::kAmount);
    tap(screen, QStringLiteral("calc_key_close"));
    EXPECT_EQ(screen->steps().activeStep(), Steps::kNone);

    // With the keyboard up a panel waits 320 ms for it to go.
    keyboard->inset = 300;
    source->setFocus();
    settleAll();
    EXPECT_EQ(screen->steps().activeStep(), Steps::kTextInput);
    tap(screen, QStringLiteral("income_entry_category_field"));
    // The old step stays active during the wait, so the panel and the keyboard don't compete for
    // the same space.
    EXPECT_EQ(screen->steps().activeStep(), Steps::kTextInput);
    ASSERT_TRUE(shows(screen, QStringLiteral("income_entry_keyboard_transition")));
    EXPECT_EQ(child(screen, QStringLiteral("income_entry_bottom_slot"))->height(), 0);  // 280 less the keyboard's 300
    clock.advance(319);
    settleAll();
    EXPECT_EQ(screen->steps().activeStep(), Steps::kTextInput);
    clock.advance(1);
    settleAll();
    EXPECT_EQ(screen->steps().activeStep(), Steps::kCategory);
    EXPECT_TRUE(shows(screen, QStringLiteral("income_entry_category_panel")));
    // Without this the row taps below would go through the 320 ms wait again.
    keyboard->inset = 0;

    // A focused text field from a panel is text input; a date chip closes everything.
    memo->setFocus();
    settleAll();
    EXPECT_EQ(screen->steps().activeStep(), Steps::kTextInput);
    EXPECT_FALSE(child<EntryFieldRow>(screen, QStringLiteral("income_entry_category_field"))->isActive());
    // The memo's new-line button breaks the line where the caret is.
    QTest::keyClicks(memo, QStringLiteral("ab"));
    QTextCursor caret = memo->textCursor();
    // Puts the caret between a and b. The break goes in there, giving "a\nb", and the caret moves
    // on to position 2, after the break.
    caret.setPosition(1);
    memo->setTextCursor(caret);
    ASSERT_TRUE(shows(screen, QStringLiteral("income_entry_memo_newline")));
    tap(screen, QStringLiteral("income_entry_memo_newline"));
    EXPECT_EQ(form(screen).memo, QStringLiteral("a\nb"));
    EXPECT_EQ(memo->textCursor().position(), 2);
    tap(screen, QStringLiteral("income_entry_amount_field"));
    tap(screen, QStringLiteral("income_entry_date_field"));
    // The tap has already returned while the picker is open, so the picker doesn't block the
    // caller and can be looked up and rejected from here.
    QDialog* picker = topDialog(QStringLiteral("entryDatePicker"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(screen->steps().activeStep(), Steps::kNone);
    picker->reject();
    settleAll();
}

// Choosing the current ledger must cost nothing, while choosing another must load that ledger's
// categories and ask for a new category.
TEST_F(IncomeEntryScreenTest, TheLedgerPanelClosesOnTheSameLedgerAndReloadsOnAnother) {
    IncomeEntryScreen* screen = open(QStringLiteral("/income/add"));
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->knownGroups().size(), 2);
    ASSERT_TRUE(shows(screen, QStringLiteral("income_entry_ledger_field")));
    // The field widget contains more than its row, so the row itself is clicked.
    QTest::mouseClick(child<EntryLedgerField>(screen, QStringLiteral("income_entry_ledger_field"))->row(), Qt::LeftButton);
    settleAll();
    ASSERT_TRUE(shows(screen, QStringLiteral("income_entry_ledger_panel")));
    for (const char* key : {"ledger_dropdown_item_personal", "ledger_dropdown_item_g1", "ledger_dropdown_item_g2"})
        EXPECT_TRUE(shows(screen, QString::fromLatin1(key))) << key;
    // Loading a shared ledger's categories leaves a trace in this list. An unchanged length after
    // the tap shows that nothing was reloaded.
    const int seedingsBefore = int(sharedCategories->seedings.size());
    tap(screen, QStringLiteral("ledger_dropdown_item_g1"));
    EXPECT_EQ(screen->steps().activeStep(), Steps::kNone);
    EXPECT_EQ(screen->ledger(), LedgerRef::shared(QStringLiteral("g1")));
    EXPECT_EQ(sharedCategories->seedings.size(), seedingsBefore);

    // Added before the switch, so that g2 comes up with exactly this one category and can't be
    // confused with g1's.
    sharedCategories->addNamed(QStringLiteral("g2"), QStringLiteral("trip_pay"), QStringLiteral("Trip pay"));
    screen->startEditing(Steps::kLedger);
    settleAll();
    tap(screen, QStringLiteral("ledger_dropdown_item_g2"));
    // Waits for the form and not just the selector, because the categories checked below belong to
    // the form's group.
    ASSERT_TRUE(processEventsUntil([&] { return form(screen).sharedGroupId == QStringLiteral("g2"); }));
    settleAll();
    EXPECT_EQ(screen->steps().activeStep(), Steps::kCategory);
    ASSERT_EQ(form(screen).categories.size(), 1);
    EXPECT_TRUE(shows(screen, QStringLiteral("income_entry_category_trip_pay")));
    EXPECT_FALSE(screen->isLedgerMovePending());  // a new entry is only saved elsewhere
}

// Moves a shared income of 45000 to the personal ledger with an unfinished "+ 500" on the keypad.
// The move request has to carry the evaluated 45500, not the amount last stored in the form.
TEST_F(IncomeEntryScreenTest, AnEditOpensOnItsAmountAndAnotherLedgerTurnsSaveIntoAMoveOfTheTypedResult) {
    const ScopedLanguage english(AppLanguage::English);
    const QString cloudId = storedShared(45000);
    IncomeEntryScreen* screen = open(QStringLiteral("/income/edit/") + cloudId);
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->findChild<EntryTypeTabBar*>());
    EXPECT_EQ(child<QLabel>(screen, QStringLiteral("income_entry_title"))->text(), QStringLiteral("Edit Income"));
    EXPECT_EQ(screen->steps().activeStep(), Steps::kAmount);
    // The keypad starts with the stored amount but fresh: a digit would replace 45000, whereas an
    // operator continues from it.
    EXPECT_TRUE(screen->amountKeypad().replaceOnNextDigit);
    EXPECT_EQ(screen->amountKeypad().keypadAmount, 45000);
    EXPECT_EQ(child<QLineEdit>(screen, QStringLiteral("income_entry_source_field"))->text(), QStringLiteral("Rent"));

    screen->startEditing(Steps::kLedger);
    settleAll();
    tap(screen, QStringLiteral("ledger_dropdown_item_personal"));
    // Both conditions are needed, because leaving shared mode alone doesn't mean the personal
    // categories are there to be tapped.
    ASSERT_TRUE(processEventsUntil([&] { return !form(screen).isSharedMode() && !form(screen).categories.isEmpty(); }));
    settleAll();
    EXPECT_TRUE(screen->isLedgerMovePending());
    ASSERT_TRUE(child<QLabel>(screen, QStringLiteral("targetLedgerLabel")));
    EXPECT_EQ(child<QLabel>(screen, QStringLiteral("moveLabel"))->text(), QStringLiteral("Move"));
    EXPECT_EQ(child<QLabel>(screen, QStringLiteral("targetLedgerLabel"))->text(), QStringLiteral("Main ledger"));

    // A category has to be picked again in the new ledger, and picking it also brings the keypad
    // back for the keys below.
    tap(screen, QStringLiteral("income_entry_category_income_salary"));
    pressKeys(screen, QStringLiteral("+ 5 0 0"));  // left uncommitted
    // Without "=" or "done" the form still has the old amount; the save button has to commit the
    // rest.
    EXPECT_EQ(form(screen).amount, 45000);
    tap(screen, QStringLiteral("income_entry_save_button"));
    press(QStringLiteral("incomeLedgerMoveConfirmDialog"), QStringLiteral("income_ledger_move_confirm_button"));
    ASSERT_TRUE(closed());
    // The first star reads the shared slot, the second the optional inside it. The text "moved"
    // sets this outcome apart from the plain true of a save.
    EXPECT_EQ(**result, QVariant(QStringLiteral("moved")));
    ASSERT_EQ(mover->requests.size(), 1);
    EXPECT_EQ(mover->requests[0].fields.amount, 45500.0);
    EXPECT_EQ(mover->requests[0].target, LedgerRef::personal());
}

// The first save is refused by the store and the second goes through, on the same page and without
// retyping anything.
TEST_F(IncomeEntryScreenTest, SaveCommitsTheExpressionAndAFailureShowsTheStoresText) {
    const ScopedLanguage english(AppLanguage::English);
    IncomeEntryScreen* screen = open(QStringLiteral("/income/add"));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->findChild<EntryTypeTabBar*>(QStringLiteral("income_entry_type_tab")));
    tap(screen, QStringLiteral("income_entry_category_") + form(screen).categories.first().id);
    pressKeys(screen, QStringLiteral("1 2 0 0 0 + 3 0 0 0"));

    const QString refusal = QStringLiteral("Failed to save shared income: network is down");
    // The fake store refuses calls registered under this name until the entry is cleared.
    sharedIncomes->failures.insert(QStringLiteral("saveIncome"), refusal);
    tap(screen, QStringLiteral("income_entry_save_button"));
    // Waits for the end of saving as well, since the save button is pressed again later.
    ASSERT_TRUE(processEventsUntil([&] { return form(screen).errorMessage && !form(screen).isSaving; }));
    settleAll();
    EXPECT_EQ(child<QLabel>(screen, QStringLiteral("income_entry_error_line"))->text(), refusal);
    EXPECT_TRUE(shows(screen, QStringLiteral("income_entry_error_line")));
    // 12000 + 3000 was committed before the store refused, so the user keeps the result and can
    // try again.
    EXPECT_EQ(form(screen).amount, 15000);
    // Two means the base page and this one: a failed save must not close the page.
    EXPECT_EQ(navigator->depth(), 2);

    sharedIncomes->failures.clear();
    const int version = dataVersion();
    tap(screen, QStringLiteral("income_entry_save_button"));
    ASSERT_TRUE(closed());
    EXPECT_EQ(**result, QVariant(true));
    // The data version has to rise after a save, as that is how other pages learn to reload.
    EXPECT_GT(dataVersion(), version);
    EXPECT_EQ(SnackMessage::of(&window)->text(), QStringLiteral("Income saved"));
    // Two entries, because the fake also records the attempt it refused. The last one is the
    // successful save.
    ASSERT_EQ(sharedIncomes->saved.size(), 2);
    EXPECT_EQ(sharedIncomes->saved.last().amount, 15000.0);
    EXPECT_EQ(sharedIncomes->saved.last().groupId, QStringLiteral("g1"));
}

// Uses a day of 23 hours to show that "Yesterday" is worked out from calendar dates. Midnight of
// the 10th less 24 hours is 23:00 on the 8th, so counting hours would wrongly call 23:30 on the
// 8th yesterday.
TEST_F(IncomeEntryScreenTest, TheDateChipNamesTodayAndYesterdayByCalendarDayAndThePickerEndsNextMonth) {
    const ScopedLanguage english(AppLanguage::English);
    const ScopedTimeZone newYork("America/New_York");
    // 9 March 2025 had 23 hours there: midnight of the 10th less 24 hours is on the 8th.
    clock.setNow(QDateTime(QDate(2025, 3, 10), QTime(10, 0)));
    IncomeEntryScreen* screen = open(QStringLiteral("/income/add"));
    ASSERT_TRUE(screen);
    struct Case {
        QDateTime date;
        const char* want;
    };
    const Case cases[] = {
        {QDateTime(QDate(2025, 3, 10), QTime(0, 5)), "Today"},
        {QDateTime(QDate(2025, 3, 10), QTime(23, 55)), "Today"},
        {QDateTime(QDate(2025, 3, 9), QTime(0, 30)), "Yesterday"},
        {QDateTime(QDate(2025, 3, 9), QTime(23, 59)), "Yesterday"},
        {QDateTime(QDate(2025, 3, 8), QTime(23, 30)), "2025-03-08"},
    };
    auto* chip = child<QPushButton>(screen, QStringLiteral("income_entry_date_field"));
    for (const Case& c : cases) {
        sendIntent(screen, SelectIncomeDate{c.date});
        EXPECT_EQ(chip->text(), QString::fromLatin1(c.want)) << c.date.toString(Qt::ISODate).toStdString();
    }
    // The last case left 8 March 23:30 in the form, so the time chip shows that.
    EXPECT_EQ(child<QPushButton>(screen, QStringLiteral("income_entry_time_field"))->text(), QStringLiteral("23:30"));

    // A date past the end of next month opens the picker on its last day.
    sendIntent(screen, SelectIncomeDate{QDateTime(QDate(2025, 6, 1), QTime(8, 0))});
    tap(screen, QStringLiteral("income_entry_date_field"));
    QDialog* picker = topDialog(QStringLiteral("entryDatePicker"));
    ASSERT_TRUE(picker);
    auto* calendar = picker->findChild<QCalendarWidget*>();
    EXPECT_EQ(calendar->maximumDate(), QDate(2025, 4, 30));
    EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 4, 30));
    calendar->setSelectedDate(QDate(2025, 4, 2));
    picker->accept();
    settleAll();
    // The picker changes the day and keeps the time: 2 April still has the 08:00 of the June date.
    EXPECT_EQ(form(screen).date, QDateTime(QDate(2025, 4, 2), QTime(8, 0)));
}

// Switching to the expense tab must swap the page in place, finish the income page's result and
// hand over both the ledger and the date.
TEST_F(IncomeEntryScreenTest, TheExpenseTabReplacesThePageAndCarriesTheLedger) {
    const QDateTime day(QDate(2025, 3, 2), QTime(11, 0));
    IncomeEntryScreen* screen =
        open(QStringLiteral("/income/add"), {{QStringLiteral("sharedGroupId"), QStringLiteral("g1")}, {QStringLiteral("date"), day}});
    ASSERT_TRUE(screen);
    EXPECT_EQ(form(screen).date, day);
    auto* tabs = screen->findChild<EntryTypeTabBar*>(QStringLiteral("income_entry_type_tab"));
    ASSERT_TRUE(tabs);
    QTest::mouseClick(tabs->expenseTab(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return navigator->currentLocation() == QStringLiteral("/expense/add"); }));
    // Still two deep: a page pushed on top would make it three.
    EXPECT_EQ(navigator->depth(), 2);
    ASSERT_TRUE(processEventsUntil([&] { return result->has_value(); }, 2000));
    // The replaced page answers false, so whoever opened it knows that no income was saved.
    EXPECT_EQ(**result, QVariant(false));
    const RoutePage* top = navigator->topRoute();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->arguments.value(QStringLiteral("sharedGroupId")).toString(), QStringLiteral("g1"));
    EXPECT_EQ(top->arguments.value(QStringLiteral("date")).toDateTime(), day);
}

// Three separate page visits share this test; each one must be closed, or the next push would
// start from the wrong depth.
TEST_F(IncomeEntryScreenTest, DeleteAsksFirstAMissingIncomeShowsNotFoundAndNoGroupsMeanNoLedgerRow) {
    const ScopedLanguage english(AppLanguage::English);
    const QString cloudId = storedShared(8000);
    IncomeEntryScreen* screen = open(QStringLiteral("/income/edit/") + cloudId);
    ASSERT_TRUE(screen);
    tap(screen, QStringLiteral("income_entry_delete_button"));
    press(QStringLiteral("incomeDeleteDialog"), QStringLiteral("cancelButton"));
    // Cancelling leaves both the income and the page in place, so the delete button can be pressed
    // again.
    EXPECT_EQ(sharedIncomes->liveCount(), 1);
    tap(screen, QStringLiteral("income_entry_delete_button"));
    press(QStringLiteral("incomeDeleteDialog"), QStringLiteral("deleteButton"));
    ASSERT_TRUE(closed());
    EXPECT_EQ(**result, QVariant(true));
    EXPECT_EQ(sharedIncomes->liveCount(), 0);
    EXPECT_EQ(SnackMessage::of(&window)->text(), QStringLiteral("Income deleted"));

    // Uses pushPage because open() waits for a ready form, which a missing income never gives.
    screen = pushPage<IncomeEntryScreen>(QStringLiteral("/income/edit/missing"), {{QStringLiteral("sharedGroupId"), QStringLiteral("g1")}});
    ASSERT_TRUE(screen);
    ASSERT_TRUE(processEventsUntil([&] {
        // The page's delays run on the fake clock, so it has to be nudged while polling.
        clock.advance(0);
        return std::holds_alternative<IncomeEntryError>(screen->state());
    }));
    settleAll();
    EXPECT_EQ(child<QLabel>(screen, QStringLiteral("income_entry_error_text"))->text(), QStringLiteral("Income not found"));
    tap(screen, QStringLiteral("income_entry_close_button"));
    ASSERT_TRUE(closed());
    // Closing from the error state counts as nothing changed.
    EXPECT_EQ(**result, QVariant(false));

    groups.clear();
    // The page opened next computes its ledger access again and finds no groups.
    container->invalidate(sharedLedgerAccessProvider);
    screen = open(QStringLiteral("/income/add"));
    ASSERT_TRUE(screen);
    EXPECT_FALSE(shows(screen, QStringLiteral("income_entry_ledger_field")));
}

// Stores a different source in each ledger, so a suggestion that crosses over from the wrong one
// is noticed.
TEST_F(IncomeEntryScreenTest, SourceSuggestionsComeFromTheChosenLedger) {
    storedShared(1000);  // "Rent" in g1
    storedPersonal(2000, QStringLiteral("Salary"));
    IncomeEntryScreen* screen = open(QStringLiteral("/income/add"));
    ASSERT_TRUE(screen);
    auto* source = child<QLineEdit>(screen, QStringLiteral("income_entry_source_field"));
    auto* anchor = screen->findChild<EntrySuggestionAnchor*>();
    ASSERT_TRUE(anchor);
    // Types from an empty field each time, so the earlier text can't affect the match. The
    // suggestions are read after the debounce delay has passed on the fake clock.
    const auto suggestionsFor = [&](const QString& typed) {
        source->setFocus();
        source->clear();
        QTest::keyClicks(source, typed);
        clock.advance(EntrySuggestionAnchor::kDebounceMs);
        settleAll();
        return anchor->items();
    };
    EXPECT_EQ(suggestionsFor(QStringLiteral("Re")), QStringList{QStringLiteral("Rent")});
    // "Salary" is stored in the personal ledger, so it must not turn up while g1 is chosen.
    EXPECT_TRUE(suggestionsFor(QStringLiteral("Sa")).isEmpty());

    screen->pickLedger(LedgerRef::personal());
    ASSERT_TRUE(processEventsUntil([&] { return !form(screen).isSharedMode(); }));
    EXPECT_EQ(suggestionsFor(QStringLiteral("Sa")), QStringList{QStringLiteral("Salary")});
    // Choosing a suggestion has to reach the form, not just the text field.
    anchor->select(QStringLiteral("Salary"));
    settleAll();
    EXPECT_EQ(form(screen).source, QStringLiteral("Salary"));
}

// Writes pictures of the category panel, the keypad with an expression and
// the ledger panel in the three languages under the build folder.
TEST_F(IncomeEntryScreenTest, ScreenshotsOfThePanels) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/income_entry"));
    ASSERT_TRUE(QDir().mkpath(folder));
    groups = {{QStringLiteral("g1"), QStringLiteral("우리집")}, {QStringLiteral("g2"), QStringLiteral("여행")}};
    // Replaces the names set in SetUp; the panel takes its labels from the recomputed access.
    container->invalidate(sharedLedgerAccessProvider);
    for (const auto& [language, code] : {std::pair{AppLanguage::Korean, "ko"}, {AppLanguage::Japanese, "ja"}, {AppLanguage::English, "en"}}) {
        // Set before the page is opened, so its texts are built in this language, and restored at
        // the end of the round.
        const ScopedLanguage scoped(language);
        const QString lang = QString::fromLatin1(code);
        IncomeEntryScreen* screen = open(QStringLiteral("/income/add"));
        ASSERT_TRUE(screen);
        // The slide runs in real time, not on the fake clock, so this is a real wait.
        QTest::qWait(350);  // the slide in is over
        // The pictures are meant for looking at: the test fails if one can't be written, but
        // compares nothing.
        ASSERT_TRUE(window.grab().toImage().save(folder + QStringLiteral("/category_panel_") + lang + QStringLiteral(".png")));
        tap(screen, QStringLiteral("income_entry_category_") + form(screen).categories.first().id);
        pressKeys(screen, QStringLiteral("1 2 0 0 0 + 3 0 0 0"));
        ASSERT_TRUE(window.grab().toImage().save(folder + QStringLiteral("/keypad_") + lang + QStringLiteral(".png")));
        screen->startEditing(Steps::kLedger);
        settleAll();
        ASSERT_TRUE(window.grab().toImage().save(folder + QStringLiteral("/ledger_panel_") + lang + QStringLiteral(".png")));
        // Returns to the base page, so the next language starts from the same depth; the wait
        // below lets the slide out finish before the next picture.
        navigator->pop();
        settleAll();
        QTest::qWait(350);
    }
}

}  // namespace
}  // namespace quillet::test
