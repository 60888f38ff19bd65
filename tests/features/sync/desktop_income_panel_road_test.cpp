/*
 * Takes one income through creation, edit and delete in the main window and compares what the
 * screen shows, what the local database holds and what reached the backend. Keys and clicks start
 * the work, and polling follows, since forms, list and pushes settle while events are processed.
 * The cloud id read after the first save ties the later steps to one backend row. The income panel
 * of the expenses tab is opened once and then used for both later steps, so its total also shows
 * whether a change made in the form comes back to the list.
 */
#include "app/main_window.h"
#include "app/navigator/desktop_navigator.h"
#include "core/shell/shell_providers.h"
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"
#include "features/expense_search/presentation/desktop/desktop_expense_wrapper.h"
#include "features/expense_search/presentation/desktop/expense_tab_income_panel.h"
#include "features/expense_search/presentation/desktop/expense_tab_income_row_delegate.h"
#include "features/expense_search/presentation/expense_tab_income_rows_model.h"
#include "features/income/presentation/desktop/desktop_income_entry_screen.h"
#include "features/income/presentation/income_entry_view_model.h"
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

// The road of an income in the main window, with the push to the development
// backend that start-up installs: Ctrl+N and the income tab open the income
// form, a save reaches `sync_incomes` and the expenses tab's income rows; a
// row opens the form again for an update and then for the delete.
class DesktopIncomePanelRoadTest : public test::MainWindowRoadTest {
protected:
    void SetUp() override {
        MainWindowRoadTest::SetUp();
        // No categories are written here, so the test relies on those the database already has,
        // `income_salary` among them.
        openWindow();
    }

    // The income form in the panel on top, once it is ready (and loaded, for an edit).
    DesktopIncomeEntryScreen* incomeScreen() {
        DesktopIncomeEntryScreen* screen = nullptr;
        processEventsUntil([&] {
            // Searched again on each round, because the income form takes the place of another
            // screen while events run, and a pointer kept from an earlier round could be out of
            // date.
            screen = navigator->topScreen() ? navigator->topScreen()->findChild<DesktopIncomeEntryScreen*>() : nullptr;
            if (!screen) return false;
            const auto* form = std::get_if<IncomeEntryReady>(&screen->state());
            // A new income is ready with its categories alone. In edit mode editingIncomeId must
            // be set as well, which marks the stored income as loaded.
            return form && !form->categories.isEmpty() && (!screen->isEditMode() || form->editingIncomeId);
        });
        // Four more rounds let work queued by the state change run before the form is handed out.
        // The edit step depends on it: it compares the amount field at once, without polling.
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        return screen;
    }
    // Fixes the table for this test; the qualified name is needed because this version hides the
    // base class one.
    std::optional<Json> pushedRow(const QString& cloudId) { return MainWindowRoadTest::pushedRow(QStringLiteral("sync_incomes"), cloudId); }
    // Clicks the first income row of the expenses tab, beside its delete button.
    static void openFirstRow(ExpenseTabIncomePanel* panel) {
        QListView* rows = panel->rowsView();
        // Row 0 must exist. On an empty list the index is invalid and the rectangle empty, so the
        // click would land on no row; the test therefore waits for a row before its first call.
        const QRect rect = rows->visualRect(rows->model()->index(0, 0));
        // The click lands 40 pixels from the left edge at half the row's height, not in the centre
        // as a plain row click would.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 40, rect.center().y()));
    }
    static void clickSave(QWidget* screen) {
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("desktop_income_save_button")), Qt::LeftButton);
    }

};

TEST_F(DesktopIncomePanelRoadTest, NewUpdateAndDeleteFromTheMainWindowReachTheBackendAndTheIncomeRows) {
    test::ScopedLanguage korean(AppLanguage::Korean);

    // Ctrl+N opens the expense form; its income tab takes its place.
    shortcut(Qt::Key_N);
    DesktopExpenseEntryScreen* expense = nullptr;
    // It is enough that the expense form exists. Its categories need not be loaded, since nothing
    // is typed into it before the switch to income.
    ASSERT_TRUE(processEventsUntil([&] {
        expense = navigator->topScreen() ? navigator->topScreen()->findChild<DesktopExpenseEntryScreen*>() : nullptr;
        return expense != nullptr;
    }));
    auto* incomeTab = expense->findChild<QPushButton*>(QStringLiteral("entry_type_income_tab"));
    ASSERT_TRUE(incomeTab);
    QTest::mouseClick(incomeTab, Qt::LeftButton);
    DesktopIncomeEntryScreen* entry = incomeScreen();
    ASSERT_TRUE(entry);
    // The window's own screen and one panel make 2. If the income form were stacked on the expense
    // form instead of replacing it, the depth would be 3.
    EXPECT_EQ(navigator->depth(), 2);
    test::typeText(entry->findChild<QLineEdit*>(QStringLiteral("desktop_income_amount_field")), QStringLiteral("3,000,000"));
    auto* category = entry->findChild<QComboBox*>(QStringLiteral("desktop_income_category_dropdown"));
    // The seed names follow the language the database was created in.
    const int salary = category->findData(QStringLiteral("income_salary"));
    // findData() compares the stored ids and not the shown text, so the lookup works in either
    // language. It gives -1 when nothing matches, and setCurrentIndex(-1) would clear the choice
    // instead of failing.
    ASSERT_GE(salary, 0);
    EXPECT_TRUE(category->itemText(salary) == QStringLiteral("월급") || category->itemText(salary) == QStringLiteral("Salary"));
    category->setCurrentIndex(salary);
    // Sent by hand because setCurrentIndex() alone does not emit activated().
    Q_EMIT category->activated(salary);
    clickSave(entry);
    ASSERT_TRUE(panelClosedTo(1));
    EXPECT_EQ(snack(), QStringLiteral("수입이 저장되었습니다"));
    // The income just saved is the one row without deleted_at, so the query needs no further
    // filter.
    const QString cloudId = db->queryValue("SELECT cloud_id FROM incomes WHERE deleted_at IS NULL").toString();
    ASSERT_FALSE(cloudId.isEmpty());
    std::optional<Json> pushed = pushedRow(cloudId);
    ASSERT_TRUE(pushed) << "the new income never reached sync_incomes";
    // `3,000,000` was typed, so the separators must be gone by the time the amount is stored and
    // pushed.
    EXPECT_EQ(pushed->value("amount", Json()), 3000000);
    EXPECT_EQ(pushed->value("category_id", Json()), "income_salary");

    // The expenses tab lists it under its income segment.
    shortcut(Qt::Key_3);
    DesktopExpenseWrapper* tab = nullptr;
    // The wrapper can exist before it is shown, so the wait also asks for a visible segment
    // switch; the click that follows needs a button on screen.
    ASSERT_TRUE(processEventsUntil([&] {
        tab = window->findChild<DesktopExpenseWrapper*>();
        return tab && tab->segmentSwitch()->isVisible();
    }));
    QTest::mouseClick(tab->findChild<QAbstractButton*>(QStringLiteral("expense_tab_segment_income")), Qt::LeftButton);
    ExpenseTabIncomePanel* panel = tab->incomePanel();
    auto* total = panel->findChild<QLabel*>(QStringLiteral("expense_tab_income_total"));
    // Count and total are awaited together, as one may be updated before the other. The total adds
    // a sign, separators and the currency: 3000000 is shown as `+3,000,000원`. On failure the text
    // last shown is printed.
    ASSERT_TRUE(processEventsUntil([&] { return panel->rowsModel()->rowCount() == 1 && total->text() == QStringLiteral("+3,000,000원"); }))
        << total->text().toStdString();

    // Opened from its row and changed.
    openFirstRow(panel);
    DesktopIncomeEntryScreen* edit = incomeScreen();
    ASSERT_TRUE(edit && edit->isEditMode());
    QLineEdit* amount = edit->findChild<QLineEdit*>(QStringLiteral("desktop_income_amount_field"));
    // Unlike the total in the list, the field holds bare digits.
    EXPECT_EQ(amount->text(), QStringLiteral("3000000"));
    amount->selectAll();
    // Entered without separators this time, while the new income was typed with them; the field
    // has to take both.
    test::typeText(amount, QStringLiteral("3200000"));
    clickSave(edit);
    ASSERT_TRUE(panelClosedTo(1));
    EXPECT_EQ(snack(), QStringLiteral("수입이 수정되었습니다"));
    // The row has been at the backend since the first save, so finding it proves nothing. The wait
    // ends when its amount is 3200000.
    ASSERT_TRUE(processEventsUntil([&] {
        const std::optional<Json> row = pushedRow(cloudId);
        return row && row->value("amount", Json()) == 3200000;
    }));
    // One row means that the edit was written to the existing income and not added as a second
    // one.
    EXPECT_EQ(cloudRows(QStringLiteral("sync_incomes")).size(), 1u);
    ASSERT_TRUE(processEventsUntil([&] { return total->text() == QStringLiteral("+3,200,000원"); })) << total->text().toStdString();

    // Deleted from the opened row.
    openFirstRow(panel);
    // The form used for the edit was closed, so the pointer is replaced by the newly opened one.
    edit = incomeScreen();
    ASSERT_TRUE(edit);
    QTest::mouseClick(edit->findChild<QPushButton*>(QStringLiteral("desktop_income_delete_button")), Qt::LeftButton);
    // Filled in by the poll below. The cast gives null if the widget of that name is no QDialog,
    // and the wait then goes on.
    QDialog* asked = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("incomeDeleteDialog") && top->isVisible()) asked = qobject_cast<QDialog*>(top);
        return asked != nullptr;
    }));
    QTest::mouseClick(asked->findChild<QPushButton*>(QStringLiteral("deleteButton")), Qt::LeftButton);
    ASSERT_TRUE(panelClosedTo(1));
    EXPECT_EQ(snack(), QStringLiteral("수입이 삭제되었습니다"));
    EXPECT_EQ(db->queryValue("SELECT COUNT(*) FROM incomes WHERE deleted_at IS NULL").toInt(), 0);
    // Ends on either a row with a string in deleted_at or no row at all. The row was seen there
    // before, so its absence also counts as a delete that arrived.
    ASSERT_TRUE(processEventsUntil([&] {
        const std::optional<Json> row = pushedRow(cloudId);
        return !row || row->value("deleted_at", Json()).is_string();
    })) << "the delete never reached sync_incomes";
}

}  // namespace
}  // namespace quillet
