/*
 * Drives the desktop expense panel through a navigator, a provider container and a database, and
 * checks what is shown, what is stored and what the page hands back. A test opens a location with
 * open(), acts by clicks, keys or sent events, looks for dialogs among the top-level windows, and
 * waits in closed() until the page is gone and its result is in. Fixture and container share one
 * repository object, so a test can make it fail while a screen is live. Plain table tests cover
 * the panel width and the queue edit result. The purchase item editor runs at the end in a small
 * harness, without a navigator.
 */
#include "expense_store_test_env.h"

#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/shell/shell_providers.h"
#include "features/batch/domain/duplicate_detection_service.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/domain/fixed_expense_service_provider.h"
#include "features/expense/domain/fixed_expense_service.h"
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"
#include "features/expense/presentation/desktop/desktop_expense_form_panel.h"
#include "features/expense/presentation/desktop/desktop_expense_overlay.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"
#include "features/expense/presentation/widgets/purchase_item_editor.h"
#include "features/expense/presentation/widgets/purchase_item_tile.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "support/await_task.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "theme/app_theme.h"
#include "support/typed_text.h"
#include "widgets/desktop_entry_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using namespace expense_entry;

// A personal store whose reads of a day or deletes can be made to fail.
class FailingRepository : public ExpenseRepositoryImpl {
public:
    using ExpenseRepositoryImpl::ExpenseRepositoryImpl;
    // Both flags are read at the time of each call, so a test may switch them at any point, even
    // with a screen open.
    bool failDayReads = false;
    bool failRemoves = false;
    // The flag fails every range read, whatever its dates. The duplicate check is the reader the
    // tests aim at, but other readers of this method would see the failure too.
    Result<QList<Expense>> getByDateRange(const QDateTime& start, const QDateTime& end) override {
        if (failDayReads) return Failure(QStringLiteral("database is locked"));
        return ExpenseRepositoryImpl::getByDateRange(start, end);
    }
    // A failure returns before the base class runs, so the row stays exactly as it was. The delete
    // cases rely on that when they still count one live row.
    Result<void> remove(qint64 id) override {
        if (failRemoves) return Failure(QStringLiteral("disk I/O error"));
        return ExpenseRepositoryImpl::remove(id);
    }
};

// Each test starts with /help at the bottom of the navigator. A depth of 1 therefore means that
// the expense page is gone, and 2 that it is still open.
class DesktopExpenseEntryScreenTest : public ExpenseStoreTest {
protected:
    void SetUp() override {
        ExpenseStoreTest::SetUp();
        // The replacing insert works whether or not the base set-up has already stored rows with
        // these ids.
        database->execute("INSERT OR REPLACE INTO categories (id, name, emoji, sortOrder, isDefault) VALUES ('food', '식비', 'restaurant', 0, 1)");
        database->execute("INSERT OR REPLACE INTO categories (id, name, emoji, sortOrder, isDefault) VALUES ('other', '기타', 'more_horiz', 1, 1)");
        // Preferences go to a file in the test's own temporary folder. The repository provider
        // returns the fixture's object and not a fresh one; otherwise the failure flags would
        // never reach the screen.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")))),
            expenseRepositoryProvider.overrideWith([this](Ref&) { return std::static_pointer_cast<ExpenseRepository>(repository); })});
        window.resize(1200, 800);
        navigator = new DesktopNavigator(*container, DesktopScreenRegistry().factory(), nullptr, &window);
        navigator->resize(1200, 800);
        navigator->go(QStringLiteral("/help"));
        window.show();
    }
    // The order matters: dialogs are rejected first, then the navigator and its pages go, and last
    // the container they were built with. The window outlives this method, so leaving the
    // navigator to it would destroy the pages after their container.
    void TearDown() override {
        closeDialogs();
        delete navigator;
        container.reset();
    }

    // Rejecting is the same as cancelling, so a task that waits for an answer gets one and can
    // end. The event pass afterwards lets that happen before anything is torn down.
    static void closeDialogs() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
        QApplication::processEvents();
    }
    // Work done in one pass can post more events, so a single pass is not enough for a chain of
    // steps. No time is waited for, so running animations need processEventsUntil or a real wait.
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    // Opens a location and waits for its form.
    DesktopExpenseEntryScreen* open(const QString& location) {
        // Each opening gets its own result slot. A page from an earlier opening that reports late
        // then writes into its old slot and cannot be mistaken for the new page.
        result = std::make_shared<std::optional<QVariant>>();
        // The lambda captures nothing on purpose. Its closure dies at the end of this statement
        // while the coroutine lives on, so captures would dangle; parameters are copied into the
        // coroutine's own frame.
        fireAndForget(
            [](DesktopNavigator* navigator, QString where, std::shared_ptr<std::optional<QVariant>> into) -> QCoro::Task<> {
                const QVariant popped = co_await navigator->pushForResult(where);
                *into = popped;
            }(navigator, location, result));
        // No event is processed between the push and this lookup, so the page has to be on top as
        // soon as the task first suspends.
        auto* screen = navigator->topScreen()->findChild<DesktopExpenseEntryScreen*>();
        if (!screen) return nullptr;
        // The state is tested before form() reads it, because reading a state that is not ready
        // throws. A wait that runs out is not reported: the screen comes back all the same. For a
        // stored expense the row may still be loading here, so those tests also wait for
        // editingExpenseId.
        processEventsUntil([&] { return std::holds_alternative<ExpenseEntryReady>(screen->state()) && !form(*screen).categories.isEmpty(); });
        settle();
        return screen;
    }
    // Throws std::bad_variant_access when the screen is not ready, so it belongs after open() has
    // done its waiting.
    static const ExpenseEntryReady& form(const DesktopExpenseEntryScreen& screen) { return std::get<ExpenseEntryReady>(screen.state()); }
    // Polls until a visible top-level widget with this object name turns up, and returns null if
    // none does in time. Hidden ones are passed over, since an answered dialog may still exist
    // while it awaits deletion.
    ExpenseEntryDialogFrame* dialog(const QString& name) {
        ExpenseEntryDialogFrame* found = nullptr;
        processEventsUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == name && top->isVisible()) found = qobject_cast<ExpenseEntryDialogFrame*>(top);
            return found != nullptr;
        }, 1000);
        return found;
    }
    // The assertion ends only this helper and not the calling test, which runs on after the
    // failure is recorded. A null frame is therefore reported here without a crash, and callers
    // may pass the result of dialog() directly.
    static void press(ExpenseEntryDialogFrame* frame, const QString& button) {
        ASSERT_TRUE(frame);
        QTest::mouseClick(frame->findChild<QPushButton*>(button), Qt::LeftButton);
        QApplication::processEvents();
    }
    // The search starts at the parent of the top screen, so the barrier need not be a child of the
    // screen itself.
    QWidget* barrier() const { return navigator->topScreen()->parentWidget()->findChild<QWidget*>(QStringLiteral("page_barrier")); }
    // The page went and its result (which arrives a turn later) is in.
    bool closed() {
        // Both conditions are needed, as the navigator drops the page before the waiting task has
        // stored its result. If nothing was opened there is no slot, and the depth alone decides.
        const bool done = processEventsUntil([&] { return navigator->depth() == 1 && (!result || result->has_value()); }, 1000);
        // Plain event processing does not deliver deferred deletions at this level, so they are
        // sent by hand. Once this has run for a closed page, pointers to its screen must not be
        // used again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return done;
    }
    // The amount argument replaces an amount in `extra`, which is there for further columns such
    // as the instalment or fixed-expense ones. The returned id is what tests put into a location
    // like /expense/%1.
    qint64 storedExpense(const QString& store, double amount, QDateTime when, Row extra = {}) {
        extra.set(QStringLiteral("amount"), amount);
        return insertRow(store, when.toMSecsSinceEpoch(), extra);
    }
    // A row with a deleted_at value counts as deleted even though it is still in the table.
    int liveRows() { return database->queryValue("SELECT COUNT(*) FROM expenses WHERE deleted_at IS NULL").toInt(); }

    // Today is fixed at 12 March 2026, so the expenses stored for 5 and 10 March always lie in the
    // past of the same month.
    FakeClock clock{QDateTime(QDate(2026, 3, 12), QTime(10, 0))};
    TempDir folder;
    RecordedAnalytics analytics;
    // Kept under its concrete type, because the failure flags are not part of the
    // ExpenseRepository interface that the container sees.
    std::shared_ptr<FailingRepository> repository = std::make_shared<FailingRepository>();
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    DesktopNavigator* navigator = nullptr;
    std::shared_ptr<std::optional<QVariant>> result;  // outlives the test: a page may report late
};

TEST(DesktopExpenseOverlayTest, ThePanelKeepsItsMarginAndWidensOnce) {
    // The wanted width is 560, or 980 when expanded, but at most the window less 96: 800 gives 704
    // and 600 gives 504. At 97 one pixel is left. From 96 down the margin would leave nothing, so
    // the panel takes the whole window, 96 or 90.
    struct Case { int window; bool expanded; int width; };
    for (const Case c : {Case{1200, false, 560}, Case{1200, true, 980}, Case{800, false, 560}, Case{800, true, 704},
                         Case{600, false, 504}, Case{97, true, 1}, Case{96, false, 96}, Case{90, true, 90}}) {
        EXPECT_EQ(DesktopExpenseOverlay::panelWidth(c.window, c.expanded), c.width) << c.window << " " << c.expanded;
    }
}

TEST_F(DesktopExpenseEntryScreenTest, ThePanelIsRightAlignedAndAnimatesToTheWideWidth) {
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
    ASSERT_TRUE(screen);
    auto* overlay = qobject_cast<DesktopExpenseOverlay*>(navigator->topScreen());
    ASSERT_TRUE(overlay);
    // The panel runs from x = 640 to the right edge over the full height, while the barrier spans
    // the whole window. A click at (50, 50), as later tests make, thus lies outside the panel.
    EXPECT_EQ(overlay->surface()->geometry(), QRect(1200 - 560, 0, 560, 800));
    EXPECT_EQ(barrier()->geometry(), QRect(0, 0, 1200, 800));
    EXPECT_FALSE(barrier()->accessibleName().isEmpty());
    overlay->controller().expand();
    // The width passes through values between 560 and 980 on its way, so it is compared only after
    // the animation has ended.
    ASSERT_TRUE(processEventsUntil([&] { return !overlay->isAnimatingWidth(); }));
    EXPECT_EQ(overlay->surface()->width(), 980);
    // The panel stays expanded through the resize, but 980 no longer fits and the margin caps it
    // at 800 - 96 = 704. The width is checked after settle() alone, with no wait for an animation.
    navigator->resize(800, 800);
    settle();
    EXPECT_EQ(overlay->surface()->width(), 704);
}

TEST_F(DesktopExpenseEntryScreenTest, AnUntouchedEntryClosesAtOnceAndATypedOneAsksFirst) {
    ASSERT_TRUE(open(QStringLiteral("/expense/add")));
    QTest::mouseClick(barrier(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(closed());

    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
    // The amount field has the focus of a new entry.
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == screen->formPanel()->amountField() || window.focusWidget() == screen->formPanel()->amountField(); }, 1000));
    typeText(screen->formPanel()->amountField(), QStringLiteral("1,200원"));
    // The separator and the currency sign are ignored for the value, yet the field keeps the text
    // as typed: the form holds 1200 while the field still shows "1,200원".
    EXPECT_EQ(form(*screen).amount, 1200);
    EXPECT_EQ(screen->formPanel()->amountField()->text(), QStringLiteral("1,200원"));
    // Enter in a one-line field does not save.
    QTest::keyClick(screen->formPanel()->amountField(), Qt::Key_Return);
    EXPECT_EQ(liveRows(), 0);

    QTest::mouseClick(barrier(), Qt::LeftButton, {}, QPoint(50, 50));
    ExpenseEntryDialogFrame* asked = dialog(QStringLiteral("discardChangesDialog"));
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->findChild<QLabel*>() != nullptr);
    press(asked, QStringLiteral("cancelButton"));
    // Cancelling the question leaves the page in place, so the depth is still 2 and the typed
    // amount is there for the Escape steps below.
    EXPECT_EQ(navigator->depth(), 2);

    // Escape: the open item form closes first, then the close is asked.
    screen->formPanel()->itemEditor()->showAddForm();
    QTest::keyClick(screen->formPanel()->amountField(), Qt::Key_Escape);
    EXPECT_FALSE(screen->formPanel()->itemEditor()->isFormOpen());
    EXPECT_EQ(navigator->depth(), 2);
    // With the item form closed, this Escape reaches the page. The typed amount is still unsaved,
    // so the page asks before it goes.
    QTest::keyClick(screen->formPanel()->amountField(), Qt::Key_Escape);
    press(dialog(QStringLiteral("discardChangesDialog")), QStringLiteral("discardButton"));
    EXPECT_TRUE(closed());
    // `*result` is the optional and tells whether the page has reported at all; `**result` is the
    // value it reported. The assertion keeps the next check from reading an empty optional.
    ASSERT_TRUE(*result);
    // Opening the item form counts as having started editing.
    EXPECT_EQ(**result, QVariant(true));
}

TEST_F(DesktopExpenseEntryScreenTest, ADetailIsReadOnlyUntilAFieldIsClicked) {
    ScopedLanguage korean(AppLanguage::Korean);
    const qint64 id = storedExpense("Cafe", 4500, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/%1").arg(id));
    ASSERT_TRUE(screen);
    // The form can be ready before the stored row has been filled in, so the id of the edited
    // expense is the sign that loading is over.
    ASSERT_TRUE(processEventsUntil([&] { return form(*screen).editingExpenseId.has_value(); }));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("desktop_expense_title"))->text(), QStringLiteral("지출 상세"));
    QLineEdit* amount = screen->formPanel()->amountField();
    EXPECT_EQ(amount->text(), QStringLiteral("4500"));
    EXPECT_TRUE(amount->isReadOnly());
    // Without the read-only state these keys would turn 4500 into 45009.
    QTest::keyClicks(amount, QStringLiteral("9"));
    EXPECT_EQ(form(*screen).amount, 4500);
    // A changed payment method is unsaved input; changed back, it is not.
    screen->send(SelectPaymentMethod{QStringLiteral("card")});
    EXPECT_TRUE(screen->hasUnsavedInput());
    // The stored row has no payment method, so going back to none matches it again. Unsaved input
    // is thus a comparison with the loaded values and not a mark that stays once something was
    // touched.
    screen->send(SelectPaymentMethod{std::nullopt});
    EXPECT_FALSE(screen->hasUnsavedInput());

    // A click on a field is what turns the detail into an editable form; settle() gives the change
    // time to reach the widgets.
    QTest::mouseClick(amount, Qt::LeftButton);
    settle();
    EXPECT_FALSE(amount->isReadOnly());
    EXPECT_TRUE(screen->hasStartedEditing());
    EXPECT_TRUE(screen->findChild<QPushButton*>(QStringLiteral("desktop_expense_delete_button"))->isVisible());

    // Nothing differs from the stored row, so the page closes without a question. The result is
    // true because editing was started, although no save took place.
    QTest::mouseClick(screen->findChild<QToolButton*>(QStringLiteral("desktop_expense_close_button")), Qt::LeftButton);
    EXPECT_TRUE(closed());
    EXPECT_EQ(**result, QVariant(true));

    screen = open(QStringLiteral("/expense/%1").arg(id));
    processEventsUntil([&] { return form(*screen).editingExpenseId.has_value(); });
    QTest::mouseClick(screen->findChild<QToolButton*>(QStringLiteral("desktop_expense_close_button")), Qt::LeftButton);
    EXPECT_TRUE(closed());
    // The same expense opened and closed without a click on a field reports false, since editing
    // never started.
    EXPECT_EQ(**result, QVariant(false));
}

TEST_F(DesktopExpenseEntryScreenTest, ANewEntryIsSavedAndTheDataVersionRisesByOne) {
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
    ASSERT_TRUE(screen);
    // Read before the save, because only the difference matters: the check below wants exactly one
    // step, so a save that raised the version twice would fail.
    const int version = container->read(expenseDataVersionProvider);
    typeText(screen->formPanel()->amountField(), QStringLiteral("12,000원"));
    QTest::keyClicks(screen->formPanel()->storeField(), QStringLiteral("Mart"));
    screen->formPanel()->categoryDropdown()->setCurrentIndex(0);
    // Setting the index from code does not emit activated(), which Qt keeps for a choice made by
    // the user. It is emitted by hand so that the choice reaches the form.
    Q_EMIT screen->formPanel()->categoryDropdown()->activated(0);
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("desktop_expense_save_button")), Qt::LeftButton);
    ASSERT_TRUE(closed());
    EXPECT_EQ(**result, QVariant(true));
    EXPECT_EQ(container->read(expenseDataVersionProvider), version + 1);
    // The text "12,000원" has to arrive in the table as the plain number 12000.
    EXPECT_EQ(database->queryValue("SELECT amount FROM expenses WHERE store = 'Mart'").toDouble(), 12000.0);
    EXPECT_EQ(analytics.count("add_transaction"), 1);
}

TEST_F(DesktopExpenseEntryScreenTest, CtrlSSavesAsTheSaveButtonDoesAndEnterInTheMemoLeadsToIt) {
    // A widget has the focus only in the active window, and shortcuts depend on that window as
    // well. Without this line the focus check on the Save button could fail for reasons that have
    // nothing to do with the panel.
    QApplication::setActiveWindow(&window);
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
    ASSERT_TRUE(screen);
    typeText(screen->formPanel()->amountField(), QStringLiteral("12000"));
    QTest::keyClicks(screen->formPanel()->storeField(), QStringLiteral("Mart"));
    screen->formPanel()->categoryDropdown()->setCurrentIndex(0);
    Q_EMIT screen->formPanel()->categoryDropdown()->activated(0);

    // The memo is the last field: Shift+Enter breaks its line, Enter moves on to Save.
    QPlainTextEdit* memo = screen->formPanel()->memoField();
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(memo, QStringLiteral("b"));
    QTest::keyClick(memo, Qt::Key_Return);
    // Only the Shift+Enter left a line break. The plain Enter was used up by the move to Save and
    // added nothing, and moving there did not save either.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_TRUE(screen->saveButton()->hasFocus());
    EXPECT_EQ(liveRows(), 0);

    // Ctrl+S (Cmd+S on macOS) from any field saves and closes, as a click on Save.
    const QKeyCombination save = QKeySequence(QKeySequence::Save)[0];
    // The key goes to the store field although Save has the focus, which shows that the shortcut
    // does not depend on the button.
    QTest::keyClick(screen->formPanel()->storeField(), save.key(), save.keyboardModifiers());
    ASSERT_TRUE(closed());
    EXPECT_EQ(**result, QVariant(true));
    EXPECT_EQ(database->queryValue("SELECT memo FROM expenses WHERE store = 'Mart'").toString(), QStringLiteral("a\nb"));
}

TEST_F(DesktopExpenseEntryScreenTest, TheDuplicateWarningComesOnlyForTheSameDayAndAFailingCheckStillSaves) {
    // Stored at 08:00, while the new entry is dated 12:00 on the same day. The warning must come
    // all the same, since days are compared and not times.
    storedExpense("Mart", 12000, QDateTime(QDate(2026, 3, 12), QTime(8, 0)));
    // Sends the values straight to the form and leaves the widgets out, as only the duplicate
    // check matters here. Store and amount equal the stored row in each call, so the day alone
    // decides.
    auto fill = [&](DesktopExpenseEntryScreen* screen, QDate day) {
        screen->send(UpdateAmount{12000});
        screen->send(UpdateStore{QStringLiteral("Mart")});
        screen->send(SelectCategory{QStringLiteral("food")});
        screen->send(SelectDate{QDateTime(day, QTime(12, 0))});
    };
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
    fill(screen, QDate(2026, 3, 12));
    // The save waits for the answer to the warning. Waiting for the save here would block the test
    // before it could press a button, so the task is started and left to run.
    fireAndForget(screen->onSaveTapped());
    ExpenseEntryDialogFrame* warning = dialog(QStringLiteral("duplicateWarningDialog"));
    ASSERT_TRUE(warning);
    // The reason names the earlier expense in the user's currency.
    bool namesWon = false;
    // Which label holds the reason is not fixed, so one match among them is enough.
    for (QLabel* label : warning->findChildren<QLabel*>()) namesWon |= label->text().contains(QStringLiteral("12,000원"));
    EXPECT_TRUE(namesWon);
    press(warning, QStringLiteral("cancelButton"));
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_EQ(form(*screen).amount, 12000);
    // Dismissed without a button (Escape, the close box): no save either.
    fireAndForget(screen->onSaveTapped());
    static_cast<QDialog*>(dialog(QStringLiteral("duplicateWarningDialog")))->reject();
    settle();
    // Still only the row stored at the start: neither the cancel button nor the rejected dialog
    // has saved anything.
    EXPECT_EQ(liveRows(), 1);

    // Another day: no warning.
    fill(screen, QDate(2026, 3, 11));
    // This is the same page as before, with the values it kept through both refusals; only its
    // date has moved to 11 March.
    fireAndForget(screen->onSaveTapped());
    ASSERT_TRUE(closed());
    EXPECT_EQ(liveRows(), 2);

    // A check that cannot read the day does not stop the save.
    repository->failDayReads = true;
    screen = open(QStringLiteral("/expense/add"));
    // Store, amount and day match an existing row again, so a working check would warn and hold
    // the page open. That it closes shows that the failed read was passed over.
    fill(screen, QDate(2026, 3, 12));
    fireAndForget(screen->onSaveTapped());
    ASSERT_TRUE(closed());
    EXPECT_EQ(liveRows(), 3);
}

TEST_F(DesktopExpenseEntryScreenTest, DeleteFlows) {
    const auto fixedService = container->read(fixedExpenseServiceProvider);
    // One way through the delete button. `arrange` is a function because its rows may be created
    // only after the tables have been emptied for that case.
    struct Case {
        const char* name;
        std::function<qint64()> arrange;
        QString dialogName;
        QString button;
        bool failRemove;
        int liveAfter;  // rows left
        bool closes;
    };
    const QDateTime march(QDate(2026, 3, 5), QTime(9, 0));
    // Stores an expense that points to a fixed-expense template for 202603. The template is
    // deleted, where wanted, before the expense row exists, so that deletion cannot touch the row;
    // the row then keeps an id that leads to no live template.
    auto fixedRow = [&](bool templateLives) {
        const FixedExpense fixed = fixedService->addFixedExpense(30000, QStringLiteral("food"), 202603, QStringLiteral("Gym"), 5).value();
        if (!templateLives) {
            EXPECT_TRUE(fixedService->deleteFixedExpense(fixed.id).isSuccess());
        }
        return storedExpense("Gym", 30000, march,
                             Row{{QStringLiteral("is_fixed_expense"), 1}, {QStringLiteral("fixed_expense_id"), fixed.id}});
    };
    // The plain, single-entry and complete deletes each come in two forms, one that succeeds and
    // one whose row delete fails, which leaves one live row and an open page. A fixed expense
    // without its template must get the plain dialog.
    const std::vector<Case> cases{
        {"plain", [&] { return storedExpense("Cafe", 4500, march); }, "deleteExpenseDialog", "desktop_expense_delete_confirm_button", false, 0, true},
        {"plain, the store fails", [&] { return storedExpense("Cafe", 4500, march); }, "deleteExpenseDialog",
         "desktop_expense_delete_confirm_button", true, 1, false},
        {"a fixed expense whose template is gone", [&] { return fixedRow(false); }, "deleteExpenseDialog",
         "desktop_expense_delete_confirm_button", false, 0, true},
        {"this entry only", [&] { return fixedRow(true); }, "fixedExpenseDeleteDialog", "deleteThisOnlyButton", false, 0, true},
        {"this entry only, the row delete fails after the skip", [&] { return fixedRow(true); }, "fixedExpenseDeleteDialog",
         "deleteThisOnlyButton", true, 1, false},
        {"complete delete", [&] { return fixedRow(true); }, "fixedExpenseDeleteDialog", "deleteCompletelyButton", false, 0, true},
        {"complete delete, the row delete fails", [&] { return fixedRow(true); }, "fixedExpenseDeleteDialog", "deleteCompletelyButton",
         true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows are really removed here and not just marked, so earlier cases cannot affect the
        // counts or the single template row read further down.
        database->execute("DELETE FROM expenses");
        database->execute("DELETE FROM fixed_expenses");
        const qint64 id = c.arrange();
        // Set on every pass, or the failure of one case would carry over into the next. It comes
        // after arrange(), so the set-up itself does not run into it.
        repository->failRemoves = c.failRemove;
        DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/%1").arg(id));
        ASSERT_TRUE(processEventsUntil([&] { return form(*screen).editingExpenseId.has_value(); }));
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("desktop_expense_delete_button")), Qt::LeftButton);
        ExpenseEntryDialogFrame* asked = dialog(c.dialogName);
        ASSERT_TRUE(asked);
        QPushButton* action = asked->findChild<QPushButton*>(c.button);
        ASSERT_TRUE(action) << c.button.toStdString();
        QTest::mouseClick(action, Qt::LeftButton);
        settle();
        EXPECT_EQ(liveRows(), c.liveAfter);
        // For the failing cases closed() runs to its limit and returns false. The page is then
        // still alive, which is why `screen` may be used below.
        EXPECT_EQ(closed(), c.closes);
        // After a failure the page has to be usable again: no longer busy, its delete button
        // enabled, and a message telling the user.
        if (!c.closes) {
            EXPECT_FALSE(screen->isProcessing());
            EXPECT_TRUE(screen->findChild<QPushButton*>(QStringLiteral("desktop_expense_delete_button"))->isEnabled());
            auto* snack = window.findChild<QLabel*>(QStringLiteral("snack_message"));
            ASSERT_TRUE(snack);
            EXPECT_TRUE(snack->isVisible());
            // The page is taken away by hand so that the next case again starts at depth 1. The
            // second closed() is called for its waiting and clean-up, and its answer is not
            // needed.
            navigator->pop();
            closed();
        }
        // The prefix matches both single-entry cases, the failing one included. The check hangs on
        // the case name, so a renamed case would skip it without notice.
        if (QString(c.name).startsWith("this entry only")) {
            // March is recorded as skipped before the row goes (and stays so when it cannot go).
            EXPECT_TRUE(database->queryValue("SELECT skipped_months FROM fixed_expenses").toString().contains("202603"));
        }
        // An exact match, so the case with the failing row delete is left out and nothing is
        // claimed about its template.
        if (QString(c.name) == "complete delete") {
            EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM fixed_expenses WHERE deleted_at IS NULL").toInt(), 0);
        }
    }
}

TEST_F(DesktopExpenseEntryScreenTest, AWholeInstalmentSeriesIsDeletedAndCounted) {
    const QDateTime march(QDate(2026, 3, 5), QTime(9, 0));
    qint64 third = 0;
    for (int n = 1; n <= 6; ++n) {
        // Payment 3 falls on 5 March, so n = 1 gives 5 January and n = 6 gives 5 June. All six
        // share one group id, which ties them into a series.
        const qint64 id = storedExpense("Laptop", 100000, march.addMonths(n - 3),
                                        Row{{QStringLiteral("is_installment"), 1}, {QStringLiteral("installment_months"), 6},
                                            {QStringLiteral("installment_current"), n}, {QStringLiteral("installment_group_id"), "g-1"}});
        if (n == 3) third = id;
    }
    // Opened from the middle of the series, so the delete has to reach back to payments 1 and 2 as
    // well as forward to 4, 5 and 6.
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/%1").arg(third));
    ASSERT_TRUE(processEventsUntil([&] { return form(*screen).editingExpenseId.has_value(); }));
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("desktop_expense_delete_button")), Qt::LeftButton);
    press(dialog(QStringLiteral("installmentDeleteDialog")), QStringLiteral("confirmButton"));
    EXPECT_TRUE(closed());
    EXPECT_EQ(liveRows(), 0);
    // The message must give the number of deleted payments, 6, and not just speak of one expense.
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("snack_message"))->text().contains(QStringLiteral("6")));
}

// The panel over the page in its three states and three languages, for a
// person to look at under the build folder.
TEST_F(DesktopExpenseEntryScreenTest, ScreenshotsOfTheNewDetailAndEditStatesInEachLanguage) {
    // The path hangs on the directory the test is run from, and the folder is created if it is not
    // there.
    const QString folderPath = QDir::current().absoluteFilePath(QStringLiteral("screenshots/expense_panel"));
    ASSERT_TRUE(QDir().mkpath(folderPath));
    database->insert(QStringLiteral("payment_methods"), Row{{"id", "card"}, {"name", "Shinhan Card"}, {"sort_order", 0}});
    const qint64 id = storedExpense("Blue Bottle Seongsu", 6800, QDateTime(QDate(2026, 3, 10), QTime(9, 5)),
                                    Row{{QStringLiteral("memo"), QStringLiteral("Flat white and a scone")},
                                        {QStringLiteral("payment_method_id"), QStringLiteral("card")}});
    AppTheme::apply(*qApp, false);  // the application's style sheet, as start-up installs it
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        // The language holds for one pass of the outer loop and is put back when this object goes
        // out of scope.
        ScopedLanguage scoped(language);
        struct Shot { const char* name; QString location; };
        for (const Shot& shot : {Shot{"new", QStringLiteral("/expense/add")}, Shot{"detail", QStringLiteral("/expense/%1").arg(id)},
                                 Shot{"edit", QStringLiteral("/expense/edit/%1").arg(id)}}) {
            DesktopExpenseEntryScreen* screen = open(shot.location);
            ASSERT_TRUE(screen) << shot.name;
            auto* payment = screen->findChild<DesktopFieldButton*>(QStringLiteral("desktop_expense_payment_method_field"));
            ASSERT_TRUE(payment);
            // The detail and edit pages both load the stored row, so their checks wait until its
            // amount is in the field. The new page has no row to wait for.
            if (screen->mode() != DesktopEntryMode::fresh) {
                ASSERT_TRUE(processEventsUntil([&] { return screen->formPanel()->amountField()->text() == QStringLiteral("6800"); }));
                // The method's own type gives the glyph.
                EXPECT_EQ(payment->iconName(), QStringLiteral("credit_card"));
                EXPECT_FALSE(payment->isMuted());
            } else {
                typeText(screen->formPanel()->amountField(), QStringLiteral("12,000"));
                // "None" is a grey word without a glyph; the expense segment shows as chosen, not greyed out.
                EXPECT_TRUE(payment->iconName().isEmpty());
                EXPECT_TRUE(payment->isMuted());
                auto* expenseTab = screen->findChild<QPushButton*>(QStringLiteral("entry_type_expense_tab"));
                ASSERT_TRUE(expenseTab);
                EXPECT_TRUE(expenseTab->isEnabled() && expenseTab->isChecked());
            }
            // This lets real time pass while events run, which settle() does not do. Without it
            // the picture could catch a panel halfway in.
            QTest::qWait(400);  // the slide in (and the last panel's slide out) is over
            const QString file = QStringLiteral("%1/%2_%3.png").arg(folderPath, QString::fromLatin1(shot.name), QString::fromLatin1(code));
            EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
            // pop() removes the page without the close question, even though the new entry has a
            // typed amount. The next shot needs a depth of 1 again, so closed() has to succeed
            // before the loop goes on.
            navigator->pop();
            closeDialogs();
            ASSERT_TRUE(closed());
        }
    }
}

TEST(DesktopExpenseEntryRulesTest, TheQueueEditResultNamesTheCategoryByLanguage) {
    ExpenseEntryReady form;
    form.amount = 12000;
    form.store = QStringLiteral("Mart");
    form.date = QDateTime(QDate(2026, 3, 12), QTime(14, 5));
    // One category has a Korean name and the other a Japanese one, so a search for the word
    // "other" in the current language finds a match only in Japanese.
    form.categories = {Category{.id = "food", .name = "식비"}, Category{.id = "etc", .name = "その他"}};
    struct Case { AppLanguage language; QString categoryId; QString name; };
    // An empty id gives the language's own word, "기타" or "Other", though neither is in the list. A
    // known id gives that category's name. For the unknown id "gone", Japanese finds "その他" in the
    // list, while English has no "Other" there and falls back to the first category, "식비".
    for (const Case& c : {Case{AppLanguage::Korean, "", "기타"}, Case{AppLanguage::English, "", "Other"},
                          Case{AppLanguage::Korean, "food", "식비"}, Case{AppLanguage::Japanese, "gone", "その他"},
                          Case{AppLanguage::English, "gone", "식비"}}) {
        ScopedLanguage language(c.language);
        form.categoryId = c.categoryId;
        EXPECT_EQ(queueEditCategoryName(form, LedgerRef::personal(), std::nullopt), c.name) << c.categoryId.toStdString();
    }
    form.categoryId.clear();
    // The form's single date is split into two strings here: 12 March 2026, 14:05 becomes
    // "2026-03-12" and "14:05". Without a chosen category the id stays unset, even though a name
    // can still be worked out.
    const ParsedExpenseData data = queueEditData(form, LedgerRef::personal(), std::nullopt);
    EXPECT_EQ(data.date, "2026-03-12");
    EXPECT_EQ(data.time, "14:05");
    EXPECT_FALSE(data.memo);  // an empty memo gives none
    EXPECT_FALSE(data.categoryId);
    EXPECT_EQ(data.ledgerKind, "personal");
    // A shared ledger passes its own category list, empty here but present, where the personal
    // calls pass none. The ledger's id has to come out again next to its kind.
    const ParsedExpenseData shared = queueEditData(form, LedgerRef::shared("g1"), QList<SharedCategory>{});
    EXPECT_EQ(shared.ledgerKind, "shared");
    EXPECT_EQ(shared.sharedLedgerId, "g1");
    const QVariantMap map = queueEditResult(QStringLiteral("item-1"), data);
    // A QVariantMap returns its keys sorted, so this comparison does not depend on the order in
    // which they were put in.
    EXPECT_EQ(map.keys(), (QStringList{"batchItemId", "updatedData"}));
    EXPECT_EQ(map.value("updatedData").value<ParsedExpenseData>().store, "Mart");
}

// ---- the purchase item editor ----

PurchaseItem item(const QString& name, double unitPrice, int quantity = 1) {
    // The values are name, quantity, unit price and total. item("C", 12.5) therefore gives a
    // quantity of 1 and a total of 12.5.
    return PurchaseItem{name, quantity, unitPrice, unitPrice * quantity};
}

// Plays the part of the editor's owner: it holds the item list, takes each change and hands the
// list back. The callbacks keep a pointer to this object, so it must stay where it was created.
struct EditorHarness {
    QList<PurchaseItem> items;
    std::unique_ptr<PurchaseItemEditor> editor;
    int interactions = 0;
    explicit EditorHarness(QList<PurchaseItem> start, double amount = 0) : items(std::move(start)) {
        PurchaseItemEditor::Inputs inputs;
        inputs.onItemsChanged = [this](QList<PurchaseItem> changed) {
            items = changed;
            // The changed list is given back to the editor so that both sides agree. The amount
            // passed is 0, so the amount given at the start applies only until the first change.
            // `editor` is set by the time the user acts, but not yet while it is being
            // constructed.
            editor->setItems(items, 0);
        };
        inputs.onInteraction = [this] { ++interactions; };
        inputs.isDesktop = true;
        editor = std::make_unique<PurchaseItemEditor>(std::move(inputs));
        editor->setItems(items, amount);
        editor->show();
    }
};

TEST(PurchaseItemEditorTest, RulesAsATable) {
    // No items means nothing to compare, whatever the amount. With items, a difference of 1 is
    // still accepted (101 against 100), and 2 is a mismatch.
    EXPECT_FALSE(purchase_items::hasAmountMismatch({}, 500));
    EXPECT_FALSE(purchase_items::hasAmountMismatch({item("a", 101)}, 100));
    EXPECT_TRUE(purchase_items::hasAmountMismatch({item("a", 102)}, 100));
    struct Price { const char* text; qint64 price; };
    // Spaces around the number are dropped, but a separator, a fraction, a minus sign or an empty
    // text gives 0. The form treats such a price as not yet valid.
    for (const Price p : {Price{" 1200 ", 1200}, Price{"1,000", 0}, Price{"12.5", 0}, Price{"", 0}, Price{"-5", 0}})
        EXPECT_EQ(purchase_items::unitPriceFromText(QString::fromUtf8(p.text)), p.price) << p.text;
    // A half is rounded up, so 1234567.5 shows as 1,234,568.
    EXPECT_EQ(purchase_items::formatAmount(1234567.5), "1,234,568");
    struct Delete { std::optional<int> edited; int deleted; bool closes; std::optional<int> after; };
    // With row 2 open, deleting row 0 moves the open index down to 1, and deleting row 2 itself
    // closes the form. A delete behind the open row changes nothing, and with no row open there is
    // none afterwards either.
    for (const Delete d : {Delete{2, 0, false, 1}, Delete{2, 2, true, std::nullopt}, Delete{0, 2, false, 0},
                           Delete{std::nullopt, 1, false, std::nullopt}}) {
        const auto after = purchase_items::editedIndexAfterDelete(d.edited, d.deleted);
        EXPECT_EQ(after.closeForm, d.closes);
        EXPECT_EQ(after.editedIndex, d.after);
    }
}

TEST(PurchaseItemEditorTest, TheFormAddsEditsStepsAndFollowsDeletes) {
    FakeClock clock;
    // The amount equals the sum of the three items, 100 + 200 + 12.5, so the editor starts without
    // a mismatch.
    EditorHarness h({item("A", 100), item("B", 200), item("C", 12.5)}, 312.5);
    PurchaseItemEditor& editor = *h.editor;
    // A row with a unit price of 12.5 opens as 13 and commits 13 × quantity.
    editor.showEditForm(2);
    EXPECT_EQ(editor.unitPriceField()->text(), "13");
    editor.stepQuantity(1);
    editor.completeItem();
    // The commit takes the rounded price from the field: 2 × 13 = 26, and not 2 × 12.5 = 25.
    // Changing only the quantity is enough to lose the fraction.
    EXPECT_EQ(h.items[2], (PurchaseItem{"C", 2, 13, 26}));
    EXPECT_TRUE(editor.isFormOpen());
    EXPECT_FALSE(editor.editedIndex());  // an empty add form again

    // The stepper stops at 1 and at 99.
    EXPECT_FALSE(editor.minusButton()->isEnabled());
    // 120 steps up from 1 would reach 121, so the run goes well past the limit and must stop at
    // 99.
    for (int i = 0; i < 120; ++i) editor.stepQuantity(1);
    EXPECT_EQ(editor.quantity(), 99);
    EXPECT_FALSE(editor.plusButton()->isEnabled());

    // A price with a separator or a fraction keeps the button disabled.
    editor.nameField()->setText("D");
    // The name is already filled in, so the price is the only thing that can hold the button back.
    for (const char* text : {"1,000", "12.5"}) {
        editor.unitPriceField()->setText(text);
        EXPECT_FALSE(editor.completeButton()->isEnabled()) << text;
    }
    editor.unitPriceField()->setText("50");
    EXPECT_TRUE(editor.completeButton()->isEnabled());
    editor.completeItem();
    EXPECT_EQ(h.items.size(), 4);
    EXPECT_EQ(h.items.last().name, "D");

    // With C open, deleting A keeps the form on C; deleting C closes it.
    editor.showEditForm(2);
    // C was at index 2 and moves to 1 once A is gone. If the form kept the old index, its next
    // commit would overwrite D.
    editor.deleteItem(0);
    EXPECT_EQ(editor.editedIndex(), 1);
    EXPECT_EQ(h.items[1].name, "C");
    editor.deleteItem(1);
    EXPECT_FALSE(editor.isFormOpen());
    EXPECT_GT(h.interactions, 0);
}

TEST(PurchaseItemEditorTest, ARowsDeleteButtonIsInertWhileInvisible) {
    EditorHarness h({item("A", 100), item("B", 200)});
    PurchaseItemTile* tile = h.editor->tileAt(1);
    ASSERT_TRUE(tile);
    EXPECT_FALSE(tile->deleteButtonActive());
    EXPECT_FALSE(tile->deleteButton()->isEnabled());
    // The click is sent straight to the button, past the question of whether a user could see it.
    // Only its disabled state keeps B from being deleted.
    QTest::mouseClick(tile->deleteButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(h.items.size(), 2);
}

}  // namespace
}  // namespace quillet::test
