/*
 * Drives the desktop income entry screen as a user would, by typing, clicking and answering
 * dialogs, then checks the result the page closes with, the snack message and the stored rows.
 * Tests push a page through the navigator, wait for the state they need, act, and assert that the
 * page has closed before reading its result. The navigator, window, database and shared-ledger
 * doubles come from the base fixture and are reused by successive pages within a test, so later
 * steps often rely on rows or settings left by earlier ones. The last tests cover the list row
 * that opens this screen, screenshots of its states, and the income/expense tab bar on its own.
 */
#include "income_entry_page_test_env.h"

#include "features/account/data/auth_repository.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"

#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "base/fire_and_forget.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"
#include "features/income/data/income_ledger_move_service_provider.h"
#include "features/income/data/income_repository_provider.h"
#include "features/income/domain/income_ledger_move_service.h"
#include "features/income/presentation/desktop/desktop_income_entry_screen.h"
#include "features/income/presentation/income_entry_view_model.h"
#include "features/income/presentation/widgets/income_list_item.h"
#include "core/currency/currency_formatter.h"
#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "services/device/connectivity_service.h"
#include "support/await_task.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "support/typed_text.h"
#include "widgets/desktop_entry_form.h"
#include "widgets/entry_type_tab_bar.h"
#include "widgets/snack_message.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The income side panel, opened through the router.
class DesktopIncomeEntryScreenTest : public IncomeEntryPageTest {
protected:
    // Gives null when no such page was pushed, so callers assert the pointer first. The outcome of
    // the wait is ignored on purpose of use with pages that end in the error state: the screen is
    // returned even if it never became ready.
    DesktopIncomeEntryScreen* open(const QString& location, const QVariantMap& extra = {}) {
        auto* screen = pushPage<DesktopIncomeEntryScreen>(location, extra);
        if (!screen) return nullptr;
        processEventsUntil([&] { return std::holds_alternative<IncomeEntryReady>(screen->state()); });
        settle();
        return screen;
    }
    // Only for a screen whose state is ready; std::get throws on any other. Waits that may meet a
    // loading or error state use std::get_if or test the alternative first.
    static const IncomeEntryReady& form(const DesktopIncomeEntryScreen* screen) { return std::get<IncomeEntryReady>(screen->state()); }
    // Widgets are found by object name, so renaming one in the screen makes these lookups return
    // null.
    static QLineEdit* amountField(QWidget* screen) { return screen->findChild<QLineEdit*>(QStringLiteral("desktop_income_amount_field")); }
    static QLineEdit* sourceField(QWidget* screen) { return screen->findChild<QLineEdit*>(QStringLiteral("desktop_income_source_field")); }
    static QPushButton* saveButton(QWidget* screen) { return screen->findChild<QPushButton*>(QStringLiteral("desktop_income_save_button")); }
    static QComboBox* categoryBox(QWidget* screen) {
        return screen->findChild<QComboBox*>(QStringLiteral("desktop_income_category_dropdown"));
    }
    static void pickCategory(QWidget* screen, const QString& id) {
        QComboBox* box = categoryBox(screen);
        const int index = box->findData(id);
        // An ASSERT in a helper leaves only the helper. The calling test runs on, without the
        // category it asked for.
        ASSERT_GE(index, 0) << id.toStdString();
        box->setCurrentIndex(index);
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal
        // is sent by hand to reach code that listens for it.
        Q_EMIT box->activated(index);
        settle();
    }
public:
    // Picks the time in the picker the time button opens.
    void pickTime(QWidget* screen, QTime time) {
        // The click has to return while the picker is still open, so that it can be found and
        // filled here. The helper is public because the table of closing cases calls it through a
        // reference to the fixture class, which protected access would not allow from a derived
        // test.
        QTest::mouseClick(screen->findChild<DesktopFieldButton*>(QStringLiteral("desktop_income_time_button")), Qt::LeftButton);
        QDialog* picker = topDialog(QStringLiteral("entryTimePicker"));
        ASSERT_TRUE(picker);
        picker->findChild<QTimeEdit*>(QStringLiteral("entryTimeEdit"))->setTime(time);
        picker->accept();
        settle();
    }
};

// One income goes through its whole life: the edit and delete stages use the id that the first
// stage stored.
TEST_F(DesktopIncomeEntryScreenTest, ANewIncomeIsSavedAnEditUpdatedAndADeleteAskedFirst) {
    // Titles, buttons and messages are compared as English text, so the language has to be set
    // before the screen is built.
    const ScopedLanguage language(AppLanguage::English);
    DesktopIncomeEntryScreen* screen = open(QStringLiteral("/income/add"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("desktop_income_title"))->text(), QStringLiteral("Income Entry"));
    EXPECT_FALSE(screen->findChild<QPushButton*>(QStringLiteral("desktop_income_delete_button"))->isVisible());
    ASSERT_TRUE(screen->findChild<EntryTypeTabBar*>(QStringLiteral("entry_type_tab_bar")));
    EXPECT_FALSE(saveButton(screen)->isEnabled());
    typeText(amountField(screen), QStringLiteral("3000000"));
    pickCategory(screen, QStringLiteral("income_salary"));
    typeText(sourceField(screen), QStringLiteral("월급"));
    settle();
    ASSERT_TRUE(saveButton(screen)->isEnabled());
    // Read before the click, because the check is that saving raises the version, not that it
    // reaches a certain number.
    const int versionBefore = dataVersion();
    QTest::mouseClick(saveButton(screen), Qt::LeftButton);
    ASSERT_TRUE(closed());
    EXPECT_EQ(**result, QVariant(true));
    EXPECT_GT(dataVersion(), versionBefore);
    EXPECT_EQ(SnackMessage::of(&window)->text(), QStringLiteral("Income saved"));
    // Deleting marks a row with deleted_at instead of erasing it, so live incomes are those where
    // it is null.
    const std::optional<Row> saved = database->queryFirst("SELECT * FROM incomes WHERE deleted_at IS NULL", {});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value("amount").toDouble(), 3000000.0);
    EXPECT_EQ(saved->value("source").toString(), QStringLiteral("월급"));
    const QString id = saved->value("id").toString();

    // Edit: the fields are filled once, the change is stored as an update.
    screen = open(QStringLiteral("/income/edit/") + id);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("desktop_income_title"))->text(), QStringLiteral("Edit Income"));
    EXPECT_FALSE(screen->findChild<EntryTypeTabBar*>());
    // The loaded amount is shown as bare digits, without grouping or a decimal part.
    EXPECT_EQ(amountField(screen)->text(), QStringLiteral("3000000"));
    EXPECT_EQ(sourceField(screen)->text(), QStringLiteral("월급"));
    EXPECT_EQ(saveButton(screen)->text(), QStringLiteral("Update"));
    // Typing must replace the old digits. With the cursor at their end, "3100000" would be added
    // to "3000000" and cut at ten digits, giving "3000000310".
    amountField(screen)->selectAll();
    typeText(amountField(screen), QStringLiteral("3100000"));
    settle();
    QTest::mouseClick(saveButton(screen), Qt::LeftButton);
    ASSERT_TRUE(closed());
    EXPECT_EQ(**result, QVariant(true));
    EXPECT_EQ(SnackMessage::of(&window)->text(), QStringLiteral("Income updated"));
    EXPECT_EQ(stored(id).value("amount").toDouble(), 3100000.0);

    // Delete: "Cancel" keeps it, "Delete" removes it and closes with true.
    screen = open(QStringLiteral("/income/edit/") + id);
    ASSERT_TRUE(screen);
    auto* remove = screen->findChild<QPushButton*>(QStringLiteral("desktop_income_delete_button"));
    ASSERT_TRUE(remove->isVisible() && remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    press(QStringLiteral("incomeDeleteDialog"), QStringLiteral("cancelButton"));
    EXPECT_EQ(liveIncomes(), 1);
    // The page underneath and this panel: cancelling the question leaves the panel open, so the
    // same button can be pressed again.
    EXPECT_EQ(navigator->depth(), 2);
    QTest::mouseClick(remove, Qt::LeftButton);
    press(QStringLiteral("incomeDeleteDialog"), QStringLiteral("deleteButton"));
    ASSERT_TRUE(closed());
    EXPECT_EQ(**result, QVariant(true));
    // The count covers live rows only, so it falls to zero although the row itself may remain.
    EXPECT_EQ(liveIncomes(), 0);
    EXPECT_EQ(SnackMessage::of(&window)->text(), QStringLiteral("Income deleted"));
}

TEST_F(DesktopIncomeEntryScreenTest, TheKeyboardAloneEntersAnIncome) {
    DesktopIncomeEntryScreen* screen = open(QStringLiteral("/income/add"));
    ASSERT_TRUE(screen);
    // Focus arrives some time after the page opens, so it is waited for. Without it a user could
    // not start typing straight away.
    ASSERT_TRUE(processEventsUntil([&] { return amountField(screen)->hasFocus(); }));
    pickCategory(screen, QStringLiteral("income_bonus"));
    // Focus is put back on the amount, so the chain below starts there whatever picking the
    // category did to it.
    amountField(screen)->setFocus();
    typeText(amountField(screen), QStringLiteral("12000"));
    // Return walks from amount to source to memo to the Save button and passes over the category.
    // It only moves the focus; nothing is saved until Ctrl+S.
    QTest::keyClick(amountField(screen), Qt::Key_Return);
    EXPECT_TRUE(sourceField(screen)->hasFocus());
    typeText(sourceField(screen), QStringLiteral("Tips"));
    QTest::keyClick(sourceField(screen), Qt::Key_Return);
    QWidget* memo = screen->findChild<QWidget*>(QStringLiteral("desktop_income_memo_field"));
    EXPECT_TRUE(memo->hasFocus());
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_TRUE(saveButton(screen)->hasFocus());
    QTest::keyClick(saveButton(screen), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(closed());
    EXPECT_EQ(**result, QVariant(true));
    EXPECT_EQ(database->queryValue("SELECT source FROM incomes WHERE deleted_at IS NULL").toString(), QStringLiteral("Tips"));
}

TEST_F(DesktopIncomeEntryScreenTest, AnUnknownIncomeShowsNotFoundAndStillCloses) {
    // The ready state that open() waits for does not come for this id, so the error state is
    // awaited separately below.
    DesktopIncomeEntryScreen* screen = open(QStringLiteral("/income/edit/nope"));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(processEventsUntil([&] { return std::holds_alternative<IncomeEntryError>(screen->state()); }));
    settle();
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("desktop_income_error_message"))->text(), QStringLiteral("Income not found"));
    EXPECT_FALSE(screen->findChild<QPushButton*>(QStringLiteral("desktop_income_delete_button"))->isEnabled());
    // Escape closes at once with false: there is no form whose input could be lost, so no question
    // has to be answered.
    QTest::keyClick(screen, Qt::Key_Escape);
    ASSERT_TRUE(closed());
    EXPECT_EQ(**result, QVariant(false));
}

TEST_F(DesktopIncomeEntryScreenTest, ClosingAsksOnlyWhenInputWouldBeLost) {
    // Both edit rows open this one income. No row of the table saves, so it is still unchanged
    // when the second of them loads it.
    const QString id = storedPersonal();
    enum class Answer { none, cancelThenClose };
    struct Case {
        const char* name;
        bool edit;
        // The lambdas capture nothing and so receive the fixture as an argument. An empty function
        // stands for leaving the form alone and must be tested before it is called.
        std::function<void(DesktopIncomeEntryScreenTest&, DesktopIncomeEntryScreen*)> change;
        Answer answer;
    };
    // A lone "5" in the amount counts as input, three blanks in the source do not. For an edit,
    // what counts is a difference from the stored income, so changing nothing but the time is
    // enough.
    const Case cases[] = {
        {"a new entry with nothing typed", false, {}, Answer::none},
        {"a new entry with an amount", false, [](auto&, DesktopIncomeEntryScreen* s) { typeText(amountField(s), QStringLiteral("5")); },
         Answer::cancelThenClose},
        {"a new entry with a blank source", false,
         [](auto&, DesktopIncomeEntryScreen* s) { typeText(sourceField(s), QStringLiteral("   ")); }, Answer::none},
        {"an unchanged edit", true, {}, Answer::none},
        {"an edit with only the time changed", true, [](auto& t, DesktopIncomeEntryScreen* s) { t.pickTime(s, QTime(21, 40)); },
         Answer::cancelThenClose},
    };
    for (const Case& c : cases) {
        // Names the row in every failure message. A failed ASSERT ends the whole test, so the rows
        // after it do not run.
        SCOPED_TRACE(c.name);
        DesktopIncomeEntryScreen* screen = open(c.edit ? QStringLiteral("/income/edit/") + id : QStringLiteral("/income/add"));
        ASSERT_TRUE(screen);
        if (c.change) c.change(*this, screen);
        settle();
        // The key goes to the amount field, so Escape must work from inside an input and not only
        // on the panel itself.
        QTest::keyClick(amountField(screen), Qt::Key_Escape);
        if (c.answer == Answer::cancelThenClose) {
            press(QStringLiteral("discardChangesDialog"), QStringLiteral("cancelButton"));
            EXPECT_EQ(navigator->depth(), 2);
            // A back navigation (the barrier) is held back and asks the same.
            EXPECT_FALSE(navigator->maybePop());
            press(QStringLiteral("discardChangesDialog"), QStringLiteral("discardButton"));
        } else {
            EXPECT_FALSE(topDialog(QStringLiteral("discardChangesDialog"), 50));
        }
        // Both paths end alike: the page is gone and reports false, whether or not the question
        // was asked.
        ASSERT_TRUE(closed());
        EXPECT_EQ(**result, QVariant(false));
    }
}

TEST_F(DesktopIncomeEntryScreenTest, TheAmountFieldHoldsAtMostTenDigits) {
    DesktopIncomeEntryScreen* screen = open(QStringLiteral("/income/add"));
    ASSERT_TRUE(screen);
    QLineEdit* amount = amountField(screen);
    pickCategory(screen, QStringLiteral("income_salary"));
    // Characters that are not digits are dropped one by one and the rest is kept, so "1a2b" leaves
    // "12".
    typeText(amount, QStringLiteral("1a2b"));
    EXPECT_EQ(amount->text(), QStringLiteral("12"));
    amount->clear();
    // Eleven digits are typed and the last is refused; the ten before it stay as they were.
    typeText(amount, QStringLiteral("12345678901"));
    EXPECT_EQ(amount->text(), QStringLiteral("1234567890"));
    // This amount still fits in 32 bits, but the largest ten-digit one, 9999999999, does not.
    // Narrowing the form's type could therefore pass here and lose large amounts.
    EXPECT_EQ(form(screen).amount, 1234567890);
    amount->clear();
    settle();
    EXPECT_EQ(form(screen).amount, 0);
    // Clearing the field sets the form's amount to 0, and that alone switches Save off, since the
    // category is still chosen.
    EXPECT_FALSE(saveButton(screen)->isEnabled());
    // Pasting goes through the same digit filter: the comma is taken out and "12,000" arrives as
    // "12000", where a plain refusal would leave the field empty.
    QApplication::clipboard()->setText(QStringLiteral("12,000"));
    amount->paste();
    settle();
    EXPECT_EQ(amount->text(), QStringLiteral("12000"));
    EXPECT_EQ(form(screen).amount, 12000);
    // An amount and a category are enough for Save; no source has been typed.
    EXPECT_TRUE(saveButton(screen)->isEnabled());
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("desktop_income_amount_suffix"))->text(), QStringLiteral("원"));
    // pop takes the page off without the discard question, although an amount is typed.
    navigator->pop();
    settle();

    // A loaded amount that rounds to nothing shows no digits.
    const QString tiny = storedPersonal(0.4);
    screen = open(QStringLiteral("/income/edit/") + tiny);
    ASSERT_TRUE(screen);
    // 0.4 rounds to 0, which is shown as an empty field and not as "0".
    EXPECT_EQ(amountField(screen)->text(), QString());
    // Shows that the form did load, so the empty amount above is a result of rounding and not of
    // an unfilled form.
    EXPECT_EQ(sourceField(screen)->text(), QStringLiteral("Salary"));
}

TEST_F(DesktopIncomeEntryScreenTest, TheDatePickerEndsNextMonthAndAPickedDayKeepsTheTime) {
    DesktopIncomeEntryScreen* screen = open(QStringLiteral("/income/add"));
    ASSERT_TRUE(screen);
    // Copied before any pick, because the later checks compare against the time of day the form
    // started with.
    const QDateTime before = form(screen).date;
    QTest::mouseClick(screen->findChild<DesktopFieldButton*>(QStringLiteral("desktop_income_date_button")), Qt::LeftButton);
    QDialog* picker = topDialog(QStringLiteral("entryDatePicker"));
    ASSERT_TRUE(picker);
    auto* calendar = picker->findChild<QCalendarWidget*>();
    // The last day of the month after the current one. The fixed date holds only while the test
    // environment's clock stands in March 2025.
    EXPECT_EQ(calendar->maximumDate(), QDate(2025, 4, 30));
    EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
    calendar->setSelectedDate(QDate(2025, 2, 14));
    picker->accept();
    settle();
    EXPECT_EQ(form(screen).date.date(), QDate(2025, 2, 14));
    // Only the day is replaced. Taking the calendar's date alone as the new value would reset the
    // time to midnight.
    EXPECT_EQ(form(screen).date.time(), before.time());
    pickTime(screen, QTime(7, 5));
    EXPECT_EQ(form(screen).date.date(), QDate(2025, 2, 14));
    EXPECT_EQ(form(screen).date.time().hour(), 7);
    EXPECT_EQ(form(screen).date.time().minute(), 5);
    // The time picker sets hour and minute; the milliseconds of the original moment must survive
    // it.
    EXPECT_EQ(form(screen).date.time().msec(), before.time().msec());
}

TEST_F(DesktopIncomeEntryScreenTest, TheExpenseTabAsksFirstThenReplacesThePage) {
    const QDateTime day(QDate(2025, 3, 2), QTime(11, 0));
    // The date travels as a route argument and becomes the form's starting date.
    DesktopIncomeEntryScreen* screen = open(QStringLiteral("/income/add"), {{QStringLiteral("date"), day}});
    ASSERT_TRUE(screen);
    EXPECT_EQ(form(screen).date, day);
    typeText(amountField(screen), QStringLiteral("700"));
    settle();
    auto* tabs = screen->findChild<EntryTypeTabBar*>(QStringLiteral("entry_type_tab_bar"));
    ASSERT_TRUE(tabs);
    // The typed amount makes leaving for the other tab a loss of input, so the same question as on
    // closing comes up.
    QTest::mouseClick(tabs->expenseTab(), Qt::LeftButton);
    press(QStringLiteral("discardChangesDialog"), QStringLiteral("cancelButton"));
    EXPECT_EQ(navigator->currentLocation(), QStringLiteral("/income/add"));
    QTest::mouseClick(tabs->expenseTab(), Qt::LeftButton);
    press(QStringLiteral("discardChangesDialog"), QStringLiteral("discardButton"));
    // The navigation happens after the answer, not within it, so the new location is waited for.
    ASSERT_TRUE(processEventsUntil([&] { return navigator->currentLocation() == QStringLiteral("/expense/add"); }));
    // Still two pages: the expense page takes the income page's place. A push would give three and
    // leave the old form underneath.
    EXPECT_EQ(navigator->depth(), 2);
    // The replaced page completes with false, so whoever opened it is not left waiting.
    EXPECT_EQ(**result, QVariant(false));
    const RoutePage* top = navigator->topRoute();
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->instant);
    // The date the income page was opened with is handed on, so switching tabs keeps the chosen
    // day.
    EXPECT_EQ(top->arguments.value(QStringLiteral("date")).toDateTime(), day);
}

TEST_F(DesktopIncomeEntryScreenTest, TheLedgerChipSavesIntoASharedLedgerOrMovesAnEdit) {
    // Without shared ledgers there is no ledger row.
    DesktopIncomeEntryScreen* screen = open(QStringLiteral("/income/add"));
    ASSERT_TRUE(screen);
    // The row exists but is hidden, while the chip inside it is not created at all.
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("desktop_income_ledger_row"))->isVisible());
    EXPECT_FALSE(screen->findChild<LedgerDropdownChip*>(QStringLiteral("desktop_income_ledger_chip")));
    navigator->pop();
    settle();

    const ScopedLanguage language(AppLanguage::English);
    groups = {{QStringLiteral("g1"), QStringLiteral("Home")}};
    // The first page may already have made the provider read the empty list; without this the next
    // page could still see no shared ledgers.
    container->invalidate(sharedLedgerAccessProvider);
    screen = open(QStringLiteral("/income/add"));
    ASSERT_TRUE(screen);
    LedgerDropdownChip* chip = nullptr;
    // The chip may appear only after the ledgers have loaded. The lambda stores the pointer on
    // each try and stops at the first one that is not null.
    ASSERT_TRUE(processEventsUntil([&] { return (chip = screen->findChild<LedgerDropdownChip*>(QStringLiteral("desktop_income_ledger_chip"))); }));
    chip->choose(LedgerRef::shared(QStringLiteral("g1")));
    // Choosing a ledger reloads the categories, so shared mode alone is not enough:
    // categories.first() below needs a list that is not empty. The pointer form of get_if
    // tolerates states in between that are not ready.
    ASSERT_TRUE(processEventsUntil([&] {
        const auto* ready = std::get_if<IncomeEntryReady>(&screen->state());
        return ready && ready->isSharedMode() && !ready->categories.isEmpty();
    }));
    settle();
    typeText(amountField(screen), QStringLiteral("45000"));
    // The id is taken from the form, since a shared ledger brings its own list of categories.
    pickCategory(screen, form(screen).categories.first().id);
    EXPECT_EQ(saveButton(screen)->text(), QStringLiteral("Save"));
    QTest::mouseClick(saveButton(screen), Qt::LeftButton);
    // If the page stays open, the message tells why. The state is tested first, because form()
    // would throw on one that is not ready.
    ASSERT_TRUE(closed()) << (std::holds_alternative<IncomeEntryReady>(screen->state())
                                  ? form(screen).errorMessage.value_or(QStringLiteral("-")).toStdString() + " enabled=" +
                                        std::to_string(saveButton(screen)->isEnabled())
                                  : std::string("not ready"));
    EXPECT_EQ(**result, QVariant(true));
    ASSERT_EQ(sharedIncomes->saved.size(), 1);
    EXPECT_EQ(sharedIncomes->saved[0].groupId, QStringLiteral("g1"));
    // The income went to the shared ledger alone; no copy is left among the personal ones.
    EXPECT_EQ(liveIncomes(), 0);

    // Editing: a shared ledger turns Save into "Move" and runs the move flow.
    const QString id = storedPersonal();
    screen = open(QStringLiteral("/income/edit/") + id);
    ASSERT_TRUE(screen);
    // The pointer still refers to the page closed above until the first try overwrites it, so it
    // must not be used before this wait.
    ASSERT_TRUE(processEventsUntil([&] { return (chip = screen->findChild<LedgerDropdownChip*>(QStringLiteral("desktop_income_ledger_chip"))); }));
    chip->choose(LedgerRef::shared(QStringLiteral("g1")));
    ASSERT_TRUE(processEventsUntil([&] { return screen->findChild<QLabel*>(QStringLiteral("targetLedgerLabel")) != nullptr; }));
    EXPECT_TRUE(screen->isLedgerMovePending());
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("moveLabel"))->text(), QStringLiteral("Move"));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("targetLedgerLabel"))->text(), QStringLiteral("Home"));
    // The wording is carried by the two labels checked above, so the button's own text is blank
    // while a move is pending.
    EXPECT_TRUE(saveButton(screen)->text().isEmpty());

    // The personal ledger again: an ordinary update.
    chip = screen->findChild<LedgerDropdownChip*>(QStringLiteral("desktop_income_ledger_chip"));
    // The chip is looked up again around each change of ledger, so the test does not count on the
    // widget outliving the update.
    chip->choose(LedgerRef::personal());
    ASSERT_TRUE(processEventsUntil([&] { return !screen->isLedgerMovePending() && saveButton(screen)->text() == QStringLiteral("Update"); }));
    chip = screen->findChild<LedgerDropdownChip*>(QStringLiteral("desktop_income_ledger_chip"));
    // Personal mode has to be reached before the shared ledger is chosen again. Otherwise the next
    // wait could be met by the shared state left from the first choice.
    ASSERT_TRUE(processEventsUntil([&] { return std::holds_alternative<IncomeEntryReady>(screen->state()) && !form(screen).isSharedMode(); }));
    chip->choose(LedgerRef::shared(QStringLiteral("g1")));
    ASSERT_TRUE(processEventsUntil([&] {
        const auto* ready = std::get_if<IncomeEntryReady>(&screen->state());
        return ready && ready->isSharedMode() && !ready->categories.isEmpty();
    }));
    pickCategory(screen, form(screen).categories.first().id);
    QTest::mouseClick(saveButton(screen), Qt::LeftButton);
    // Unlike an ordinary save, a move is confirmed in a dialog before it runs.
    press(QStringLiteral("incomeLedgerMoveConfirmDialog"), QStringLiteral("income_ledger_move_confirm_button"));
    ASSERT_TRUE(closed());
    // A move closes with the text "moved" instead of true, which lets the opener tell it from a
    // plain update.
    EXPECT_EQ(**result, QVariant(QStringLiteral("moved")));
    ASSERT_EQ(mover->requests.size(), 1);
    EXPECT_EQ(mover->requests[0].target, LedgerRef::shared(QStringLiteral("g1")));
    // The amount was never touched in this form, so the request carries the loaded 3000000 along
    // with the new ledger.
    EXPECT_EQ(mover->requests[0].fields.amount, 3000000.0);
}

// A store whose deletes fail.
struct FailingDeleteIncomes : IncomeRepository {
    Result<QString> save(const Income&) override { return Failure(QStringLiteral("Failed to save income: read-only")); }
    // The failure comes back as a value, not as an exception. Its text is what the row must keep
    // to itself in the test below.
    Result<void> remove(const QString&) override { return Failure(QStringLiteral("Failed to delete income: disk is full")); }
};

TEST_F(DesktopIncomeEntryScreenTest, AListRowShowsItsIncomeOpensItsOwnIdAndDeletesBySwipe) {
    const ScopedLanguage language(AppLanguage::English);
    // Rows are written through the data source and not the screen, because the test has to choose
    // their ids.
    IncomeDataSource writer(ExpenseStoreContext{.pushTarget = [this] { return &push; }});
    Income imported;
    imported.id = QStringLiteral("imp/1?#x");  // imported ids are kept as given
    // The fraction tests rounding: the row must show 2501, not 2500.
    imported.amount = 2500.6;
    imported.categoryId = QStringLiteral("income_salary");
    imported.date = QDateTime(QDate(2025, 3, 4), QTime(10, 0)).toMSecsSinceEpoch();
    imported.source = QStringLiteral("Bonus");
    writer.insert(imported);
    Income plain = imported;
    plain.id = QStringLiteral("plain-1");
    // Without a source the row has to fall back on the category name for its title.
    plain.source.reset();
    writer.insert(plain);
    // Read from the table, so the test does not depend on the wording or language of the built-in
    // categories.
    const QString salary = database->queryValue("SELECT name FROM income_categories WHERE id = 'income_salary'").toString();
    ASSERT_FALSE(salary.isEmpty());
    // The category is deleted since: the list hands the row no name for it.
    database->execute("UPDATE income_categories SET deleted_at = '2025-03-09T00:00:00.000' WHERE id = 'income_salary'");

    int changes = 0;
    // The rows become children of the top screen, which deletes them along with itself.
    QWidget* host = navigator->topScreen();
    auto* sourced = new IncomeListItem(*container, imported, QString(), [&changes] { ++changes; }, host);
    auto* unsourced = new IncomeListItem(*container, plain, QString(), [&changes] { ++changes; }, host);
    // Has neither a category nor a callback, and so must show the generic "Other".
    auto* unknown = new IncomeListItem(*container, Income{.id = "x", .amount = 10}, QString(), {}, host);
    sourced->show();
    unsourced->show();
    // The row looks up the missing name by itself after it is built, so the label is polled. It
    // finds the name even though the category is marked as deleted.
    ASSERT_TRUE(processEventsUntil([&] { return sourced->findChild<QLabel*>(QStringLiteral("incomeCategory"))->text() == salary; }));
    EXPECT_EQ(sourced->objectName(), QStringLiteral("income_imp/1?#x"));
    EXPECT_EQ(sourced->findChild<QLabel*>(QStringLiteral("incomeTitle"))->text(), QStringLiteral("Bonus"));
    // A plus sign and the formatted whole amount: 2500.6 is rounded to 2501 before formatting.
    EXPECT_EQ(sourced->findChild<QLabel*>(QStringLiteral("incomeAmount"))->text(),
              QStringLiteral("+") + container->read(currencyFormatterProvider)->format(qint64(2501)));
    ASSERT_TRUE(processEventsUntil([&] { return unsourced->findChild<QLabel*>(QStringLiteral("incomeTitle"))->text() == salary; }));
    EXPECT_EQ(unsourced->findChild<QLabel*>(QStringLiteral("incomeCategory"))->text(), salary);
    EXPECT_EQ(unknown->findChild<QLabel*>(QStringLiteral("incomeCategory"))->text(), QStringLiteral("Other"));

    // A tap opens the income of that very id; a save runs the callback.
    fireAndForget(sourced->openEditor());
    // The editor's task is left running, since the test itself must press Save before the row's
    // callback can run.
    DesktopIncomeEntryScreen* screen = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        screen = navigator->topScreen()->findChild<DesktopIncomeEntryScreen*>();
        return screen && std::holds_alternative<IncomeEntryReady>(screen->state());
    }));
    settle();
    // In a location "/" would split the path, "?" would start a query and "#" a fragment. The form
    // holding "imp/1?#x" unchanged shows that the id reached it whole.
    EXPECT_EQ(form(screen).editingIncomeId, QStringLiteral("imp/1?#x"));
    EXPECT_EQ(sourceField(screen)->text(), QStringLiteral("Bonus"));
    // Nothing is selected here, so the text is added at the end: "Bonus" becomes "Bonus pay".
    typeText(sourceField(screen), QStringLiteral(" pay"));
    // The category stored with this income has been deleted, so a live one is chosen before
    // saving.
    pickCategory(screen, QStringLiteral("income_bonus"));
    QTest::mouseClick(saveButton(screen), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return changes == 1; }));
    EXPECT_EQ(stored(QStringLiteral("imp/1?#x")).value("source").toString(), QStringLiteral("Bonus pay"));

    // The swipe's delete: stored, announced, then the callback.
    const int version = dataVersion();
    // No dialog is answered here: the row's delete runs straight through, unlike the one in the
    // entry screen.
    awaitTask(unsourced->deleteIncome());
    EXPECT_EQ(changes, 2);
    EXPECT_GT(dataVersion(), version);
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM incomes WHERE id = 'plain-1' AND deleted_at IS NULL").toInt(), 0);

    // A failed delete changes nothing and shows nothing.
    ProviderContainer failing(std::vector<Override>{
        sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(prefsDir.path() + QStringLiteral("/prefs.json"))),
        currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
        incomeRepositoryProvider.overrideWithValue(std::static_pointer_cast<IncomeRepository>(std::make_shared<FailingDeleteIncomes>()))});
    // Clears the message left by the earlier save, which would otherwise look like one shown by
    // the failed delete.
    SnackMessage::of(&window)->clear();
    auto* refused = new IncomeListItem(failing, imported, QString(), [&changes] { ++changes; }, host);
    awaitTask(refused->deleteIncome());
    EXPECT_EQ(changes, 2);
    // This container has its own version counter, which starts at 0. Reading the main container
    // instead would give a count already raised by the save and delete above.
    EXPECT_EQ(failing.read(expenseDataVersionProvider), 0);
    EXPECT_TRUE(SnackMessage::of(&window)->text().isEmpty());
    // The edited import is the one left; "plain-1" was deleted before.
    EXPECT_EQ(liveIncomes(), 1);
    // Deleted by hand because its parent outlives the local container this row was built with.
    // Left to the parent, it would still exist after that container is gone.
    delete refused;
}

// Writes pictures of the new, edit and error states in the three languages
// under the build folder, for a person to look at.
TEST_F(DesktopIncomeEntryScreenTest, ScreenshotsOfTheNewEditAndErrorStates) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/income_panel"));
    // mkpath also succeeds when the folder exists, so a later run can write over its pictures.
    ASSERT_TRUE(QDir().mkpath(folder));
    // Set before the first page is opened, so the shared ledgers are there from the start and no
    // provider needs invalidating.
    groups = {{QStringLiteral("g1"), QStringLiteral("우리집")}};
    const QString id = storedPersonal(3000000, QStringLiteral("월급"));
    for (const auto& [language, code] : {std::pair{AppLanguage::Korean, "ko"}, {AppLanguage::Japanese, "ja"}, {AppLanguage::English, "en"}}) {
        // Lives for one pass of the loop, so every page of that pass is built in the same
        // language.
        const ScopedLanguage scoped(language);
        const QString lang = QString::fromLatin1(code);
        DesktopIncomeEntryScreen* screen = open(QStringLiteral("/income/add"));
        ASSERT_TRUE(screen);
        typeText(amountField(screen), QStringLiteral("3000000"));
        settle();
        QTest::qWait(300);  // the slide in is over
        ASSERT_TRUE(window.grab().toImage().save(folder + QStringLiteral("/new_") + lang + QStringLiteral(".png")));
        // The red box of a failed save: a shared ledger refuses the write.
        LedgerDropdownChip* chip = screen->findChild<LedgerDropdownChip*>(QStringLiteral("desktop_income_ledger_chip"));
        ASSERT_TRUE(chip);
        // Armed before Save is pressed, and keyed by the name of the call that is to fail.
        sharedIncomes->failures.insert(QStringLiteral("saveIncome"), QStringLiteral("Failed to save shared income: network"));
        chip->choose(LedgerRef::shared(QStringLiteral("g1")));
        ASSERT_TRUE(processEventsUntil([&] {
            const auto* ready = std::get_if<IncomeEntryReady>(&screen->state());
            return ready && ready->isSharedMode() && !ready->categories.isEmpty();
        }));
        pickCategory(screen, form(screen).categories.first().id);
        QTest::mouseClick(saveButton(screen), Qt::LeftButton);
        // Waits for the message and for the end of saving, so the picture shows the settled error
        // and not a busy form.
        ASSERT_TRUE(processEventsUntil([&] {
            const auto* ready = std::get_if<IncomeEntryReady>(&screen->state());
            return ready && ready->errorMessage && !ready->isSaving;
        }));
        settle();
        ASSERT_TRUE(window.grab().toImage().save(folder + QStringLiteral("/save_error_") + lang + QStringLiteral(".png")));
        // Disarmed once the picture is taken, so the refusal does not reach later saves.
        sharedIncomes->failures.clear();
        navigator->pop();
        settle();
        // Lets the closing page leave the window before the next one is opened and photographed.
        QTest::qWait(300);

        screen = open(QStringLiteral("/income/edit/") + id);
        ASSERT_TRUE(screen);
        QTest::qWait(300);
        ASSERT_TRUE(window.grab().toImage().save(folder + QStringLiteral("/edit_") + lang + QStringLiteral(".png")));
        chip = screen->findChild<LedgerDropdownChip*>(QStringLiteral("desktop_income_ledger_chip"));
        ASSERT_TRUE(chip);
        chip->choose(LedgerRef::shared(QStringLiteral("g1")));
        // The label exists only once the move is pending, so its appearance marks the moment to
        // take the picture.
        ASSERT_TRUE(processEventsUntil([&] { return screen->findChild<QLabel*>(QStringLiteral("targetLedgerLabel")) != nullptr; }));
        settle();
        ASSERT_TRUE(window.grab().toImage().save(folder + QStringLiteral("/edit_move_") + lang + QStringLiteral(".png")));
        navigator->pop();
        settle();
        QTest::qWait(300);

        screen = open(QStringLiteral("/income/edit/missing"));
        ASSERT_TRUE(screen);
        ASSERT_TRUE(processEventsUntil([&] { return std::holds_alternative<IncomeEntryError>(screen->state()); }));
        QTest::qWait(300);
        ASSERT_TRUE(window.grab().toImage().save(folder + QStringLiteral("/not_found_") + lang + QStringLiteral(".png")));
        navigator->pop();
        settle();
        QTest::qWait(300);
    }
}

TEST(EntryTypeTabBarTest, OnlyTheTabNotSelectedReactsAndTheHeightFollowsTheScale) {
    // Runs with either tab selected, because the rule is about the selected tab and not about one
    // of the two.
    for (const bool incomeSelected : {true, false}) {
        int taps = 0;
        EntryTypeTabBar bar(incomeSelected, [&taps] { ++taps; }, 1.5);
        bar.resize(400, bar.sizeHint().height());
        bar.show();
        // The base height of 44 times the scale of 1.5.
        EXPECT_EQ(bar.height(), 66);
        QPushButton* selected = incomeSelected ? bar.incomeTab() : bar.expenseTab();
        QPushButton* other = incomeSelected ? bar.expenseTab() : bar.incomeTab();
        EXPECT_TRUE(selected->isChecked());
        EXPECT_FALSE(other->isChecked());
        QTest::mouseClick(selected, Qt::LeftButton);
        // A tap on the tab already shown must do nothing; otherwise it would replace the page with
        // its own kind.
        EXPECT_EQ(taps, 0);
        QTest::mouseClick(other, Qt::LeftButton);
        EXPECT_EQ(taps, 1);
        EXPECT_EQ(selected->width(), other->width());
    }
    EntryTypeTabBar small(true, {}, 0.5);
    // Half of 44 would be 22, but the height does not go below 44: the scale enlarges the bar and
    // never shrinks it here.
    EXPECT_EQ(small.sizeHint().height(), 44);
}

}  // namespace
}  // namespace quillet::test
