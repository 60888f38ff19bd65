/*
 * Drives the category pages the way a user does, with simulated clicks, keys and a drag on real
 * widgets, and checks what is shown against what the database holds. One fixture seeds the expense
 * categories and opens pages; a second builds on it, empties the income categories and adds
 * helpers for the income tab. Much of the work finishes asynchronously, so tests pump the event
 * loop until a condition holds before they check the outcome. Tests that compare translated texts
 * fix the language first with a scoped object.
 */
#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/database/database.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "features/category/presentation/category_management_view_model.h"
#include "features/category/presentation/desktop/category_delete_overlay.h"
#include "features/category/presentation/desktop/category_edit_overlay.h"
#include "features/category/presentation/desktop/category_icon_choice_grid.h"
#include "features/category/presentation/desktop/category_management_body.h"
#include "features/category/presentation/desktop/category_management_fab.h"
#include "features/category/presentation/desktop/category_management_page.h"
#include "features/category/presentation/income_category_messages.h"
#include "features/category/presentation/widgets/income_category_management_view.h"
#include "features/income/data/income_category_providers.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "support/database_test_env.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "support/scratch_preferences.h"
#include "support/scripted_session_view_models.h"
#include "theme/app_theme.h"
#include "widgets/category_tile_list.h"
#include "widgets/income_category_name_dialog.h"
#include "widgets/snack_message.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::processEventsUntil;

// Pages are locals of the tests and take a reference to the container, so they are destroyed
// before the fixture's container is.
class CategoryScreensTest : public ::testing::Test {
protected:
    // Seeds three custom categories at sortOrder 0 to 2 and two default ones at 100 and 999, five
    // in all. No page is opened here, so a test can still change rows before the first load.
    CategoryScreensTest() {
        CategoryService::resetCacheForTesting();
        test::awaitTask(ExpenseDatabase::instance().database());
        AppTheme::apply(*qApp, false);
        db().execute(QStringLiteral("DELETE FROM categories"));
        const char* names[] = {"Coffee", "Books", "Games"};
        // The ids are the lowercased names: "coffee", "books" and "games".
        for (int i = 0; i < 3; ++i) {
            db().insert(QStringLiteral("categories"),
                        Row{{"id", QString::fromLatin1(names[i]).toLower()}, {"name", QString::fromLatin1(names[i])},
                            {"emoji", "local_cafe"}, {"sortOrder", i}, {"isDefault", 0}});
        }
        db().insert(QStringLiteral("categories"), Row{{"id", "food"}, {"name", "Food"}, {"emoji", "restaurant"},
                                                      {"sortOrder", 100}, {"isDefault", 1}});
        db().insert(QStringLiteral("categories"),
                    Row{{"id", "other"}, {"name", "Other"}, {"emoji", "more_horiz"}, {"sortOrder", 999}, {"isDefault", 1}});
    }
    ~CategoryScreensTest() override { CategoryService::resetCacheForTesting(); }

    Database& db() { return *ExpenseDatabase::instance().openDatabase(); }
    // Returns a page that is already shown. For the expense tab it also waits for the loaded
    // state; a test that opens the income tab has to wait for its list itself, with waitForList.
    std::unique_ptr<CategoryManagementPage> openPage(bool income = false) {
        auto page = std::make_unique<CategoryManagementPage>(container, QVariantMap{{"isIncome", income}});
        page->resize(900, 760);
        // Without this the isVisible() checks on the button, the dialogs and the snack could not
        // succeed, since a child of a hidden window is not visible.
        page->show();
        if (!income) {
            EXPECT_TRUE(processEventsUntil([&] { return loaded(*page) != nullptr; }));
        }
        // Handles events still queued after loading, before a test asks for widget positions.
        QApplication::processEvents();
        return page;
    }
    // Null until the expense list is loaded. The pointer goes into the view model's state, so ask
    // again after the event loop has run.
    const CategoryManagementLoaded* loaded(CategoryManagementPage& page) {
        return std::get_if<CategoryManagementLoaded>(&page.body(false)->viewModel()->state());
    }
    // Reads the order from the database and not from the list widget, so it proves that a reorder
    // was saved. Default categories are left out.
    QStringList customOrder() {
        QStringList ids;
        for (const Row& row : db().query(QStringLiteral("SELECT id FROM categories WHERE isDefault = 0 ORDER BY sortOrder")))
            ids << row.value(QStringLiteral("id")).toString();
        return ids;
    }
    int count(const QString& sql) { return db().queryValue(sql).toInt(); }
    // The search starts at the window, because the snack need not be a child of the page. A
    // missing or hidden snack gives an empty string, so a message that has gone away does not
    // match.
    QString snackText(QWidget& page) {
        auto* snack = page.window()->findChild<SnackMessage*>(QStringLiteral("snack_message"));
        return snack && snack->isVisible() ? snack->text() : QString();
    }

    test::DatabaseTestEnv env;
    test::RecordedAnalytics analytics;
    ProviderContainer container;
};

TEST_F(CategoryScreensTest, TheRouteOpensThePersonalCategoryPage) {
    // A container of its own, with a scripted session and scratch preferences, so that the
    // navigator runs without a real sign-in or the user's settings.
    ProviderContainer shell{{desktopSessionViewModelProvider.overrideWithValue(std::make_shared<test::ScriptedSessionViewModel>()),
                             sharedPreferencesProvider.overrideWithValue(test::scratchPreferences())}};
    DesktopNavigator navigator(shell, DesktopScreenRegistry().factory());
    navigator.resize(900, 700);
    navigator.go(QStringLiteral("/"));
    navigator.push(QStringLiteral("/settings/category"));
    // The cast gives null for another kind of screen, so this waits until the category page is on
    // top.
    ASSERT_TRUE(processEventsUntil([&] { return dynamic_cast<CategoryManagementPage*>(navigator.topScreen()) != nullptr; }));
    navigator.push(QStringLiteral("/settings/category?tab=income"));
    // The page from the first push passes the cast too, so the tab index is needed to tell that
    // the second one has arrived.
    ASSERT_TRUE(processEventsUntil([&] {
        auto* top = dynamic_cast<CategoryManagementPage*>(navigator.topScreen());
        return top && top->tabs()->currentIndex() == 1;
    }));
}

TEST_F(CategoryScreensTest, AddingFollowsTheTappedCaptionUntilTheUserTypes) {
    test::ScopedLanguage english(AppLanguage::English);
    auto page = openPage();
    CategoryManagementFab* fab = page->fab(false);
    ASSERT_TRUE(fab->isVisible());
    QTest::mouseClick(fab, Qt::LeftButton);
    CategoryEditOverlay* dialog = page->body(false)->editOverlay();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(fab->isVisible());  // gone while a dialog is open
    QLineEdit* name = dialog->nameField();
    EXPECT_EQ(name->text(), "");
    // While nothing has been typed, each choice replaces the name with the tapped caption: first
    // the one for savings, then the one for pets.
    dialog->grid()->choose(11);  // savings
    EXPECT_EQ(name->text(), "저축");
    EXPECT_EQ(dialog->grid()->selected(), "savings");
    dialog->grid()->choose(19);  // pets
    EXPECT_EQ(name->text(), "반려동물");
    name->clear();
    // The blank counts as well: "Twelve" is 6 characters, the blank is the 7th, and "cha" fills up
    // the 10.
    QTest::keyClicks(name, "Twelve chars");  // 12 characters: only 10 go in
    EXPECT_EQ(name->text(), "Twelve cha");
    // After typing, a choice changes only the icon. The name stays, and the stored row is checked
    // for this icon below.
    dialog->grid()->choose(0);
    EXPECT_EQ(name->text(), "Twelve cha");

    // Taken before the add, so that the check for version + 1 shows exactly one change was
    // announced in spite of the repeated Enter.
    const int version = container.read(expenseDataVersionProvider);
    // Enter twice (and a click) while the store works adds one category.
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClick(name, Qt::Key_Return);
    // The dialog flag goes down once the add has succeeded, so the row can be counted after this.
    ASSERT_TRUE(processEventsUntil([&] { return loaded(*page) && !loaded(*page)->showAddDialog; }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM categories WHERE name = 'Twelve cha'")), 1);
    // The SQL comparison itself yields 1 or 0, so 1 means the icon chosen last was stored.
    EXPECT_EQ(count(QStringLiteral("SELECT emoji = 'restaurant' FROM categories WHERE name = 'Twelve cha'")), 1);
    EXPECT_EQ(container.read(expenseDataVersionProvider), version + 1);
    EXPECT_EQ(snackText(*page), "Category added");
    // Polled, because the button may come back only after further events have been handled.
    ASSERT_TRUE(processEventsUntil([&] { return fab->isVisible(); }));
}

TEST_F(CategoryScreensTest, EditingKeepsTheNameWhenAnIconIsChosen) {
    test::ScopedLanguage english(AppLanguage::English);
    auto page = openPage();
    CategoryTileList* list = page->body(false)->list();
    // A row below zero would mean that the category is not in the list, so it is checked before a
    // position is derived from it.
    const int row = page->body(false)->rowOf(QStringLiteral("books"));
    ASSERT_GE(row, 0);
    // Item views take mouse input on their viewport, and visualRect() gives viewport coordinates,
    // so both have to be used together.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    CategoryEditOverlay* dialog = page->body(false)->editOverlay();
    // Adding and editing share one overlay class; editing() tells which of the two was opened.
    ASSERT_TRUE(dialog && dialog->editing());
    EXPECT_EQ(dialog->nameField()->text(), "Books");
    dialog->grid()->choose(13);  // school
    // In contrast to adding, the existing name counts as the user's own, so the caption of the
    // chosen icon does not replace it.
    EXPECT_EQ(dialog->nameField()->text(), "Books");
    dialog->nameField()->setText(QStringLiteral("Novels"));
    dialog->confirm();
    ASSERT_TRUE(processEventsUntil([&] { return !page->body(false)->editOverlay(); }));
    // Matching on the old id shows that the row was updated in place, with the new name and icon
    // together.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM categories WHERE id = 'books' AND name = 'Novels' AND emoji = 'school'")), 1);
}

TEST_F(CategoryScreensTest, ReorderingGoesThroughTheHandlerAndALongPressDrag) {
    auto page = openPage();
    // Takes "coffee" out of coffee, books, games and puts it at index 2, which gives books, games,
    // coffee.
    page->body(false)->reorder(0, 2);
    // The store may finish after reorder() returns, so the order is polled. On a timeout the
    // message prints the order that was found.
    ASSERT_TRUE(processEventsUntil([&] { return customOrder() == QStringList{"books", "games", "coffee"}; }))
        << customOrder().join(',').toStdString();

    // A long press picks the tile up; dropping it above the first moves it there.
    CategoryTileList* list = page->body(false)->list();
    // Rows are looked up by id after the first reorder, because the positions have changed since
    // the page was opened.
    const QRect games = list->visualRect(list->model()->index(page->body(false)->rowOf("games"), 0));
    const QRect first = list->visualRect(list->model()->index(page->body(false)->rowOf("books"), 0));
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, games.center());
    // Holding 100 ms beyond the limit makes this a long press and not a click. qWait keeps the
    // event loop running, so a timer can fire meanwhile.
    QTest::qWait(CategoryTileList::kLongPressMs + 100);
    // A point 4 pixels below the top edge of the first tile lies in its upper part, so the drop
    // counts as above it. The move has to come before the release for the tile to be dragged
    // there.
    QTest::mouseMove(list->viewport(), first.topLeft() + QPoint(40, 4));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, first.topLeft() + QPoint(40, 4));
    // Before the drag the order was books, games, coffee; moving "games" to the front gives games,
    // books, coffee.
    ASSERT_TRUE(processEventsUntil([&] { return customOrder() == QStringList{"games", "books", "coffee"}; }))
        << customOrder().join(',').toStdString();
}

TEST_F(CategoryScreensTest, DeletingACategoryWithExpensesPreselectsOtherInJapanese) {
    test::ScopedLanguage japanese(AppLanguage::Japanese);
    // Three expenses in "games" give the count that the Japanese text below must show.
    for (int i = 0; i < 3; ++i) {
        db().insert(QStringLiteral("expenses"),
                    Row{{"store", "s"}, {"amount", 1.0}, {"categoryId", "games"}, {"date", qint64(i + 1)}});
    }
    auto page = openPage();
    CategoryManagementBody* body = page->body(false);
    // Sends the intent directly instead of clicking through the list. The call does not wait for
    // the result, so the overlay is polled for.
    body->viewModel()->send(OpenDeleteDialog{*CategoryService::getCategorySync(QStringLiteral("games"))});
    ASSERT_TRUE(processEventsUntil([&] { return body->deleteOverlay() != nullptr; }));
    CategoryDeleteOverlay* dialog = body->deleteOverlay();
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("category_delete_count"))->text(),
              "このカテゴリーに3件の支出があります。");
    EXPECT_EQ(dialog->targetId(), "other");
    ASSERT_TRUE(dialog->targets());
    // The combo box and the dialog's own target must agree, since one is what the user sees and
    // the other is what the dialog reports.
    EXPECT_EQ(dialog->targets()->currentData().toString(), "other");
    // Five categories are seeded; without "games" that leaves coffee, books, food and other.
    EXPECT_EQ(dialog->targets()->count(), 4);  // every other category
    QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !body->deleteOverlay(); }));
    // All three expenses were moved and none was lost with its category.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE categoryId = 'other'")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM categories WHERE id = 'games'")), 0);
    EXPECT_EQ(snackText(*page), "カテゴリーが削除されました");

    // Without expenses only the question shows, and the target is still sent.
    EXPECT_EQ(CategoryDeleteOverlay::initialTarget({}), std::nullopt);
    // "coffee" has no expenses, so there is nothing to move and no combo box is built.
    body->viewModel()->send(OpenDeleteDialog{*CategoryService::getCategorySync(QStringLiteral("coffee"))});
    ASSERT_TRUE(processEventsUntil([&] { return body->deleteOverlay() != nullptr; }));
    EXPECT_TRUE(body->deleteOverlay()->findChild<QLabel*>(QStringLiteral("category_delete_question")));
    EXPECT_FALSE(body->deleteOverlay()->targets());
    EXPECT_EQ(body->deleteOverlay()->targetId(), "other");
}

TEST_F(CategoryScreensTest, NamesFromSyncedRowsArePlainText) {
    db().execute(QStringLiteral("UPDATE categories SET name = '<b>bold</b> and a very long name indeed' WHERE id = 'coffee'"));
    // The row was changed past CategoryService, so a cached copy could still hold the old name
    // when the page loads.
    CategoryService::resetCacheForTesting();
    auto page = openPage();
    CategoryTileList* list = page->body(false)->list();
    const int row = page->body(false)->rowOf(QStringLiteral("coffee"));
    // The model hands out the whole name with its tags as characters, neither shortened nor
    // stripped.
    EXPECT_EQ(list->model()->index(row, 0).data().toString(), "<b>bold</b> and a very long name indeed");
    page->body(false)->viewModel()->send(OpenDeleteDialog{*CategoryService::getCategorySync(QStringLiteral("coffee"))});
    ASSERT_TRUE(processEventsUntil([&] { return page->body(false)->deleteOverlay() != nullptr; }));
    auto* name = page->body(false)->deleteOverlay()->findChild<QLabel*>(QStringLiteral("category_delete_name"));
    // A QLabel detects rich text by default and would draw the name in bold. Plain text has to be
    // set explicitly for the tags to appear as typed.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
}

// Inherits the seeded expense categories and the page helpers; its own tests work on the income
// tab.
class IncomeCategoryScreensTest : public CategoryScreensTest {
protected:
    // The base constructor has already opened the database. Emptying the table lets tests expect
    // exact row counts.
    IncomeCategoryScreensTest() {
        db().execute(QStringLiteral("DELETE FROM income_categories"));
    }
    // Sets cloud_id to the id and leaves is_dirty and deleted_at to the table's defaults.
    void addIncomeCategory(const QString& id, const QString& name, int sortOrder) {
        db().insert(QStringLiteral("income_categories"),
                    Row{{"id", id}, {"name", name}, {"sort_order", sortOrder}, {"cloud_id", id}});
    }
    IncomeCategoryManagementView* view(CategoryManagementPage& page) { return page.body(true)->incomeView(); }
    // Nothing shown yet is not the same as an empty list: shown() must hold a list before its size
    // counts, so waiting for 0 rows really waits for the load.
    bool waitForList(CategoryManagementPage& page, int rows) {
        return processEventsUntil([&] {
            const auto shown = view(page)->shown();
            return shown && shown->size() == rows;
        });
    }
    // Pumps the event loop until the dialog is visible. The result is null when no dialog turned
    // up, so callers assert it before use.
    DeleteConfirmDialog* openDialog(QWidget& page) {
        DeleteConfirmDialog* dialog = nullptr;
        processEventsUntil([&] {
            dialog = page.findChild<DeleteConfirmDialog*>();
            return dialog && dialog->isVisible();
        });
        return dialog;
    }
};

TEST_F(IncomeCategoryScreensTest, TheLastIncomeCategoryCannotBeDeleted) {
    test::ScopedLanguage english(AppLanguage::English);
    addIncomeCategory(QStringLiteral("salary"), QStringLiteral("Salary"), 0);
    auto page = openPage(true);
    ASSERT_TRUE(waitForList(*page, 1));
    // Awaiting the task directly works only because the last category is refused without a dialog;
    // a question would keep the task waiting for an answer.
    test::awaitTask(view(*page)->confirmDelete(view(*page)->shown()->first()));
    EXPECT_EQ(snackText(*page), "At least one income category is required");
    EXPECT_FALSE(page->findChild<DeleteConfirmDialog*>());
}

TEST_F(IncomeCategoryScreensTest, TheDeleteQuestionCountsTheIncomesAndCancelKeepsEverything) {
    test::ScopedLanguage english(AppLanguage::English);
    addIncomeCategory(QStringLiteral("salary"), QStringLiteral("Salary"), 0);
    addIncomeCategory(QStringLiteral("bonus"), QStringLiteral("Bonus"), 1);
    for (int i = 0; i < 3; ++i) {
        db().insert(QStringLiteral("incomes"), Row{{"id", QString::number(i)}, {"amount", 10.0}, {"category_id", "bonus"},
                                                   {"date", qint64(i + 1)}});
    }
    auto page = openPage(true);
    ASSERT_TRUE(waitForList(*page, 2));
    // A copy, so it stays usable for the second attempt whatever happens to the shown list. Index
    // 1 is "bonus", by its sort_order of 1.
    const IncomeCategory bonus = view(*page)->shown()->at(1);
    // Started and not awaited: the task ends only after the dialog is answered, and the test has
    // to click while it is pending.
    auto probe = test::startTask(view(*page)->confirmDelete(bonus));
    DeleteConfirmDialog* dialog = openDialog(*page);
    ASSERT_TRUE(dialog);
    // Only the end of the message is compared, which holds the count of the three incomes inserted
    // above.
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("delete_confirm_message"))
                    ->text()
                    .endsWith("3 income records use this category.\nDeleting it will keep existing records."));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("delete_confirm_cancel")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return probe->done; }));
    // Cancelling must leave both categories without a deletion mark.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM income_categories WHERE deleted_at IS NULL")), 2);

    // Confirmed, the category is soft-deleted, marked dirty, and the incomes keep its id.
    probe = test::startTask(view(*page)->confirmDelete(bonus));
    dialog = openDialog(*page);
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("delete_confirm_delete")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return probe->done; }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM income_categories WHERE id = 'bonus' AND deleted_at IS NOT NULL "
                                   "AND is_dirty = 1")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM incomes WHERE category_id = 'bonus'")), 3);
    EXPECT_EQ(snackText(*page), "Category deleted");
    // The soft-deleted row is still in the table, but the list must drop it and show only
    // "salary".
    ASSERT_TRUE(waitForList(*page, 1));
}

TEST_F(IncomeCategoryScreensTest, AddingChecksDuplicatesAndRenamingToTheSameNameDoesNothing) {
    test::ScopedLanguage korean(AppLanguage::Korean);
    addIncomeCategory(QStringLiteral("salary"), QStringLiteral("월급"), 0);
    auto page = openPage(true);
    ASSERT_TRUE(waitForList(*page, 1));
    // Answers the name dialog: waits until it is visible, sets the text and presses Enter twice. A
    // failed assertion in here leaves only the lambda, not the whole test.
    const auto answer = [&](const QString& text) {
        IncomeCategoryNameDialog* dialog = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            dialog = page->findChild<IncomeCategoryNameDialog*>();
            return dialog && dialog->isVisible();
        }));
        dialog->field()->setText(text);
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QTest::keyClick(dialog->field(), Qt::Key_Return);  // a second Enter gives nothing more
    };
    QTest::mouseClick(page->fab(true), Qt::LeftButton);
    // The blanks are trimmed before the duplicate check, so this matches the existing name and no
    // row is added.
    answer(QStringLiteral("  월급  "));
    ASSERT_TRUE(processEventsUntil([&] { return snackText(*page) == "이미 존재하는 카테고리 이름입니다"; }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM income_categories")), 1);

    QTest::mouseClick(page->fab(true), Qt::LeftButton);
    answer(QStringLiteral("상여 "));
    ASSERT_TRUE(processEventsUntil([&] { return snackText(*page) == "카테고리가 추가되었습니다"; }));
    // The new row is stored without the trailing blank, follows "salary" at 0 with sort_order 1,
    // uses its own id as cloud_id and is marked dirty.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM income_categories WHERE name = '상여' AND is_dirty = 1 "
                                   "AND cloud_id = id AND sort_order = 1")),
              1);
    ASSERT_TRUE(waitForList(*page, 2));

    // Renaming to the current name plus a blank is trimmed away: nothing happens.
    const int version = container.read(expenseDataVersionProvider);
    // Opens the edit dialog through its function and keeps the task pending, so that answer() can
    // fill the dialog in.
    auto probe = test::startTask(showIncomeCategoryEditDialog(page.get(), container, view(*page)->shown()->first(),
                                                              LedgerRef::personal()));
    answer(QStringLiteral("월급 "));
    ASSERT_TRUE(processEventsUntil([&] { return probe->done; }));
    // An unchanged version shows that no data change was announced for the unchanged name.
    EXPECT_EQ(container.read(expenseDataVersionProvider), version);

    // The failure texts never show the store's own.
    EXPECT_EQ(localizeIncomeCategoryFailure("not_authorized: no", "fallback"), "이 작업은 소유자와 관리자만 할 수 있어요.");
    EXPECT_EQ(localizeIncomeCategoryFailure("Duplicate shared income category name", "fallback"),
              "이미 존재하는 카테고리 이름입니다");
    // An unknown failure gives the caller's fallback text, so "disk full" is not shown to the
    // user.
    EXPECT_EQ(localizeIncomeCategoryFailure("disk full", "fallback"), "fallback");
}

TEST_F(IncomeCategoryScreensTest, AnEmptyPersonalListPointsToTheAddButton) {
    test::ScopedLanguage english(AppLanguage::English);
    auto page = openPage(true);
    // Waits for a loaded list with no rows, so the text below is the one for an empty list.
    ASSERT_TRUE(waitForList(*page, 0));
    QApplication::processEvents();
    auto* message = view(*page)->findChild<QLabel*>(QStringLiteral("income_category_message"));
    EXPECT_EQ(message->text(), "No custom categories.\nTap + to add one!");
}

}  // namespace
}  // namespace quillet
