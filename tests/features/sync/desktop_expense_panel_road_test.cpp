/*
 * Drives the main window with simulated keys and clicks and checks the outcome in the widgets, in
 * the local database and in the rows held by the backend. The test is one chain: the first save
 * yields the cloud id by which the later update and delete are looked up, so an early failure ends
 * the run through the ASSERT macros. Panels, searches and pushes finish while events are
 * processed, so the helpers and the test poll for a condition instead of checking once. Pointers
 * to screens and expenses are fetched again after such waits, as the widgets and rows behind them
 * can be replaced.
 */
#include "app/main_window.h"
#include "app/navigator/desktop_navigator.h"
#include "core/shell/shell_providers.h"
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"
#include "features/expense/presentation/desktop/desktop_expense_form_panel.h"
#include "features/expense_search/presentation/desktop/expense_search_screen.h"
#include "features/expense_search/presentation/expense_search_results_model.h"
#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"
#include "features/sync/data/sync_push_service.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/scoped_language.h"
#include "support/scratch_preferences.h"
#include "support/scripted_session_view_models.h"
#include "support/typed_text.h"
#include "main_window_road_test_env.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::processEventsUntil;

// The road a new user takes in the main window, with the push to the
// development backend that start-up installs: Ctrl+N opens the side panel,
// a save reaches `sync_expenses`, Ctrl+F finds the expense, its row opens
// the panel again for an update and then for the delete.
class DesktopExpensePanelRoadTest : public test::MainWindowRoadTest {
protected:
    void SetUp() override {
        MainWindowRoadTest::SetUp();
        // Emptying the table leaves `food` as the single category, which lets the test pick index
        // 0 of the dropdown and expect `food` as the pushed category_id. It has to happen before
        // openWindow(), so that the window starts with this set.
        db->execute(QStringLiteral("DELETE FROM categories"));
        db->insert(QStringLiteral("categories"),
                   Row{{"id", "food"}, {"name", "식비"}, {"emoji", "restaurant"}, {"sortOrder", 0}, {"isDefault", 1}});
        openWindow();
    }

    // The entry screen in the panel on top, once its form is ready.
    DesktopExpenseEntryScreen* panelScreen() {
        // The result of the wait is not passed on: if it runs out, the last screen found is still
        // returned. Null means that the panel is not there, while a non-null pointer alone does
        // not prove that the form became ready.
        DesktopExpenseEntryScreen* screen = nullptr;
        processEventsUntil([&] {
            screen = navigator->topScreen() ? navigator->topScreen()->findChild<DesktopExpenseEntryScreen*>() : nullptr;
            if (!screen) return false;
            const auto* form = std::get_if<ExpenseEntryReady>(&screen->state());
            // A fresh form needs just its categories. In the other modes editingExpenseId must be
            // set too, so that a caller does not read fields before the expense is loaded into
            // them.
            return form && !form->categories.isEmpty() && (screen->mode() == DesktopEntryMode::fresh || form->editingExpenseId);
        });
        return screen;
    }
    static void clickSave(DesktopExpenseEntryScreen* screen) {
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("desktop_expense_save_button")), Qt::LeftButton);
    }
    // This one-argument version hides the one of the base class, so the call inside has to be
    // qualified to reach it.
    std::optional<Json> pushedRow(const QString& cloudId) { return MainWindowRoadTest::pushedRow(QStringLiteral("sync_expenses"), cloudId); }
    // The expenses among the search results (which have day headers between them).
    static QList<const Expense*> foundExpenses(ExpenseSearchScreen* search) {
        // expenseAt() gives null for a row that holds no expense. A day header followed by one
        // expense is two rows in the model but a list of one here.
        QList<const Expense*> found;
        for (int row = 0; row < search->resultsModel()->rowCount(); ++row)
            if (const Expense* expense = search->resultsModel()->expenseAt(row)) found << expense;
        return found;
    }
    // Clicks the first expense row of the search results, as the user does.
    static void openFirstResult(ExpenseSearchScreen* search) {
        QListView* list = search->resultsView();
        for (int row = 0; row < search->resultsModel()->rowCount(); ++row) {
            if (!search->resultsModel()->expenseAt(row)) continue;
            // visualRect() answers in viewport coordinates, so the click goes to the viewport and
            // not to the list. The row number comes from resultsModel() but is used as an index of
            // the view's own model, so both must number their rows alike.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
            return;
        }
        // ADD_FAILURE records the failure without leaving the test, so the caller goes on to its
        // next check.
        ADD_FAILURE() << "no expense row to open";
    }

};

TEST_F(DesktopExpensePanelRoadTest, NewFindUpdateAndDeleteFromTheMainWindowReachTheBackend) {
    // The snack text is compared in Korean below, so the language is held for the whole test.
    test::ScopedLanguage korean(AppLanguage::Korean);

    // New, from the shortcut.
    shortcut(Qt::Key_N);
    DesktopExpenseEntryScreen* entry = panelScreen();
    ASSERT_TRUE(entry);
    ASSERT_EQ(navigator->topScreen()->objectName(), QStringLiteral("desktop_expense_overlay"));
    // Typed with a separator and a currency sign: `12,000원` has to arrive as the number 12000 in
    // the pushed row.
    test::typeText(entry->formPanel()->amountField(), QStringLiteral("12,000원"));
    QTest::keyClicks(entry->formPanel()->storeField(), QStringLiteral("Road Bakery"));
    QComboBox* category = entry->formPanel()->categoryDropdown();
    category->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand to imitate one.
    Q_EMIT category->activated(0);
    clickSave(entry);
    ASSERT_TRUE(panelClosedTo(1));
    EXPECT_EQ(snack(), QStringLiteral("지출이 저장되었습니다"));
    // The id is read from the local row and then serves as the key into the backend's table.
    // Update and delete must keep it, which is how the later checks find the same expense again.
    const QString cloudId = db->queryValue("SELECT cloud_id FROM expenses WHERE store = 'Road Bakery'").toString();
    ASSERT_FALSE(cloudId.isEmpty());
    std::optional<Json> pushed = pushedRow(cloudId);
    ASSERT_TRUE(pushed) << "the new expense never reached sync_expenses";
    // value() with a null default makes an absent column fail the comparison instead of throwing.
    EXPECT_EQ(pushed->value("amount", Json()), 12000);
    EXPECT_EQ(pushed->value("category_id", Json()), "food");

    // Found by the search of Ctrl+F, and opened from its row.
    shortcut(Qt::Key_F);
    // The cast gives null if another kind of screen is on top, so the assertion covers both that a
    // screen opened and that it is the search.
    auto* search = qobject_cast<ExpenseSearchScreen*>(navigator->topScreen());
    ASSERT_TRUE(search);
    // A lower-case fragment has to find `Road Bakery`, so the search must ignore case and accept
    // part of a name.
    QTest::keyClicks(search->findChild<QLineEdit*>(QStringLiteral("searchQueryField")), QStringLiteral("road bak"));
    ASSERT_TRUE(processEventsUntil([&] {
        const QList<const Expense*> found = foundExpenses(search);
        return found.size() == 1 && found[0]->store == QStringLiteral("Road Bakery");
    }));
    openFirstResult(search);
    DesktopExpenseEntryScreen* detail = panelScreen();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->mode(), DesktopEntryMode::detail);
    QLineEdit* amount = detail->formPanel()->amountField();
    // The field shows plain digits, 12000 and not 12,000. Waiting for them keeps the edit below
    // from starting before the stored amount is in place.
    ASSERT_TRUE(processEventsUntil([&] { return amount->text() == QStringLiteral("12000"); }));

    // Updated: the first click switches to editing.
    QTest::mouseClick(amount, Qt::LeftButton);
    ASSERT_FALSE(amount->isReadOnly());
    // Without the selection the typed characters would be added to the 12000 already in the field.
    amount->selectAll();
    test::typeText(amount, QStringLiteral("15,500"));
    clickSave(detail);
    // 2 and not 1 as after the first save, because the search screen stays beneath the panel; the
    // next check makes sure it is the same screen object.
    ASSERT_TRUE(panelClosedTo(2));
    EXPECT_EQ(navigator->topScreen(), search);
    pushed = pushedRow(cloudId);
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->value("amount", Json()), 15500);
    EXPECT_EQ(cloudRows(QStringLiteral("sync_expenses")).size(), 1u);  // the same row, not a second one
    // The search shows the new amount.
    ASSERT_TRUE(processEventsUntil([&] {
        const QList<const Expense*> found = foundExpenses(search);
        return found.size() == 1 && found[0]->amount == 15500;
    }));

    // Deleted from the opened row.
    openFirstResult(search);
    detail = panelScreen();
    ASSERT_TRUE(detail);
    QTest::mouseClick(detail->findChild<QPushButton*>(QStringLiteral("desktop_expense_delete_button")), Qt::LeftButton);
    // The dialog is looked for among the application's top-level widgets, so it does not matter
    // which widget is its parent. The click on the delete button must return before this runs, so
    // the dialog may not block in an event loop of its own.
    ExpenseEntryDialogFrame* asked = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("deleteExpenseDialog") && top->isVisible())
                asked = qobject_cast<ExpenseEntryDialogFrame*>(top);
        return asked != nullptr;
    }));
    QTest::mouseClick(asked->findChild<QPushButton*>(QStringLiteral("desktop_expense_delete_confirm_button")), Qt::LeftButton);
    ASSERT_TRUE(panelClosedTo(2));
    EXPECT_EQ(db->queryValue("SELECT COUNT(*) FROM expenses WHERE deleted_at IS NULL").toInt(), 0);
    // The backend has to keep the row and carry a string in deleted_at; an absent row does not end
    // this wait.
    ASSERT_TRUE(processEventsUntil([&] {
        const std::optional<Json> row = pushedRow(cloudId);
        return row && row->value("deleted_at", Json()).is_string();
    })) << "the delete never reached sync_expenses";
    EXPECT_TRUE(processEventsUntil([&] { return foundExpenses(search).isEmpty(); }));
}

}  // namespace
}  // namespace quillet
