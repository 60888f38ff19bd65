/*
 * Drives the bulk entry screen as a user would: paste, type, save, import a workbook, write the
 * template, leave. The fixture opens a test database with two categories and replaces the file
 * dialogs and the income store with scripted ones, so outcomes are read from the expenses table,
 * the grid model, the banner and the snack message. Saves, imports and page results are tasks, so
 * the tests turn the event loop until a task is done or a widget shows. Tests of closing need the
 * page on a navigator; the others show the screen by itself. Categories load after the screen
 * opens, and the tests wait for them before they paste or save.
 */
#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/database/database.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "features/bulk_entry/presentation/bulk_expense_grid_model.h"
#include "features/bulk_entry/presentation/desktop/bulk_expense_grid_view.h"
#include "features/bulk_entry/presentation/desktop/desktop_bulk_expense_screen.h"
#include "features/income/data/income_repository_provider.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "platform/xlsx/xlsx_reader.h"
#include "platform/xlsx/zip_archive_reader.h"
#include "services/category_service.h"
#include "support/database_test_env.h"
#include "support/held_thread_pool.h"
#include "support/scoped_language.h"
#include "support/scratch_preferences.h"
#include "support/scripted_session_view_models.h"
#include "support/xlsx_test_workbook.h"
#include "support/zip_test_archive.h"
#include "theme/app_theme.h"
#include "widgets/file_dialogs.h"
#include "widgets/snack_message.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using Grid = BulkExpenseGridModel;
using test::awaitTask;
using test::processEventsUntil;

// Answers the file dialogs with what the test put in.
struct ScriptedFileDialogs : FileDialogs {
    // An empty answer stands for a dialog the user cancelled, which is also the state before a
    // test sets one.
    QString openAnswer;
    QString saveAnswer;
    QString proposedName;
    QStringList openExtensions;
    QString openFile(QWidget*, const QString&, const QStringList& extensions) override {
        // Kept so that a test can check which file types the screen offered.
        openExtensions = extensions;
        return openAnswer;
    }
    QString saveFile(QWidget*, const QString&, const QString& proposed, const QStringList&) override {
        proposedName = proposed;
        return saveAnswer;
    }
};

struct MemoryIncomeRepository : IncomeRepository {
    // Counts the accepted incomes and numbers their ids; it is raised before use, so the first id
    // is "income-1".
    int saved = 0;
    Result<QString> save(const Income&) override { return Success<QString>{QStringLiteral("income-%1").arg(++saved)}; }
};

// An income store whose every write fails.
struct RefusingIncomeRepository : IncomeRepository {
    Result<QString> save(const Income&) override { return Failure(QStringLiteral("income store refused")); }
};

// The grid as the add menu opens it: a page over the scaffold.
struct RoutedBulkPage {
    // Goes to "/" first, so the bulk page lies on top of it: depth 2 while it is open, 1 once it
    // has closed. A constructor cannot use ASSERT_TRUE, so a page that fails to open leaves the
    // screen null and the tests must check it before use.
    RoutedBulkPage() {
        navigator.resize(1100, 760);
        navigator.show();
        navigator.go(QStringLiteral("/"));
        result = test::startTask(navigator.pushForResult(QStringLiteral("/expense/bulk")));
        processEventsUntil([&] {
            screen = dynamic_cast<DesktopBulkExpenseScreen*>(navigator.topScreen());
            return screen && screen->categoriesLoaded();
        });
    }
    // The discard question, once it shows.
    static QWidget* question() {
        QWidget* found = nullptr;
        processEventsUntil(
            [&] {
                // The question is a window of its own, so it is looked for among the top-level
                // widgets and not below the page. If it does not show in time the result is null,
                // which callers assert on.
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->objectName() == QStringLiteral("discardChangesDialog") && top->isVisible()) found = top;
                return found != nullptr;
            },
            1000);
        return found;
    }
    static void answer(QWidget* question, const QString& button) {
        QTest::mouseClick(question->findChild<QPushButton*>(button), Qt::LeftButton);
        // The click only starts the answer. A few turns of the event loop let the dialog close and
        // the waiting page act on it before the test looks.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    // Members are built in this order and destroyed in reverse: the navigator is built from the
    // shell and must not outlive it.
    ProviderContainer shell{{desktopSessionViewModelProvider.overrideWithValue(std::make_shared<test::ScriptedSessionViewModel>()),
                             sharedPreferencesProvider.overrideWithValue(test::scratchPreferences())}};
    DesktopNavigator navigator{shell, DesktopScreenRegistry().factory()};
    DesktopBulkExpenseScreen* screen = nullptr;
    std::shared_ptr<test::TaskProbe<QVariant>> result;
};

class DesktopBulkExpenseScreenTest : public ::testing::Test {
protected:
    // The cache of the category service is shared by the whole process, so it is emptied before
    // the rows change, or a list from an earlier test could be used. The database is awaited here
    // because db() below takes it as already open. "식비" sorts first and "기타" last, an order the
    // template test relies on.
    DesktopBulkExpenseScreenTest() {
        CategoryService::resetCacheForTesting();
        awaitTask(ExpenseDatabase::instance().database());
        AppTheme::apply(*qApp, false);
        db().execute(QStringLiteral("DELETE FROM categories"));
        db().insert(QStringLiteral("categories"), Row{{"id", "food"}, {"name", "식비"}, {"emoji", "restaurant"},
                                                      {"sortOrder", 0}, {"isDefault", 1}});
        db().insert(QStringLiteral("categories"), Row{{"id", "other"}, {"name", "기타"}, {"emoji", "more_horiz"},
                                                      {"sortOrder", 999}, {"isDefault", 1}});
    }
    // Emptied again so that these two categories do not reach the tests that run next.
    ~DesktopBulkExpenseScreenTest() override { CategoryService::resetCacheForTesting(); }

    // Dereferences the open database, so it works only after the constructor has awaited it.
    Database& db() { return *ExpenseDatabase::instance().openDatabase(); }
    int expenseCount() { return db().queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses")).toInt(); }

    // Waits until the categories are there: a name pasted earlier could not be matched to an id,
    // and a save without categories stores nothing. The container must outlive the screen
    // returned.
    std::unique_ptr<DesktopBulkExpenseScreen> open(ProviderContainer& scope) {
        auto screen = std::make_unique<DesktopBulkExpenseScreen>(scope);
        screen->resize(1100, 720);
        screen->show();
        EXPECT_TRUE(processEventsUntil([&] { return screen->categoriesLoaded(); }));
        return screen;
    }
    std::unique_ptr<DesktopBulkExpenseScreen> open() { return open(container); }

    // The open cell editor (closed ones linger until they are deleted).
    static QLineEdit* openEditor(QWidget* grid) {
        QApplication::processEvents();
        for (QLineEdit* editor : grid->findChildren<QLineEdit*>(QStringLiteral("bulk_cell_editor")))
            if (editor->isVisible()) return editor;
        return nullptr;
    }
    // Searches from the window, since the message belongs to it and not to the page; this way it
    // is found even after the page has closed. No message and a hidden one both read as an empty
    // text.
    static QString snackText(QWidget& screen) {
        auto* snack = screen.window()->findChild<SnackMessage*>(QStringLiteral("snack_message"));
        return snack && snack->isVisible() ? snack->text() : QString();
    }
    // Makes lines of date, amount, category and store that are all valid. The day is i % 28 + 1,
    // so it exists in any month however many rows are asked for, and the amounts 1000, 1001 and so
    // on tell the rows apart. With failingAt at -1 no row gets the failing store.
    static QString validRows(int count, const QString& failingStore = {}, int failingAt = -1) {
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines << QStringLiteral("2025-01-%1\t%2\t식비\t%3").arg(i % 28 + 1).arg(1000 + i).arg(i == failingAt ? failingStore : QStringLiteral("가게"));
        return lines.join(QStringLiteral("\r\n"));
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = env.folder() + QLatin1Char('/') + name;
        // The file is closed, and its bytes written out, when this object goes at the end of the
        // function, so the path returned is ready to read. WriteOnly also empties an existing
        // file, so one name can be used again.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The order matters: the container at the end takes the dialogs and the income store, so both
    // have to exist before it. The test environment comes first because the database and the files
    // of the tests live in its folder.
    test::DatabaseTestEnv env;
    // A fixed time makes the proposed template name predictable: it ends in 20260310_090000.
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    std::shared_ptr<ScriptedFileDialogs> dialogs = std::make_shared<ScriptedFileDialogs>();
    std::shared_ptr<MemoryIncomeRepository> incomes = std::make_shared<MemoryIncomeRepository>();
    ProviderContainer container{{fileDialogsProvider.overrideWithValue(dialogs),
                                 incomeRepositoryProvider.overrideWithValue(incomes)}};
};

TEST_F(DesktopBulkExpenseScreenTest, TheAddMenuOpensTheGridAndACleanSaveClosesItWithTrue) {
    test::ScopedLanguage korean(AppLanguage::Korean);
    ProviderContainer shell{{desktopSessionViewModelProvider.overrideWithValue(std::make_shared<test::ScriptedSessionViewModel>()),
                             sharedPreferencesProvider.overrideWithValue(test::scratchPreferences())}};
    DesktopNavigator navigator(shell, DesktopScreenRegistry().factory());
    navigator.resize(1100, 760);
    navigator.show();
    navigator.go(QStringLiteral("/"));
    // The menu action is checked by itself and its page is popped again. It hands back no result,
    // so the page is then pushed a second time through pushForResult, which does.
    auto* bulk = navigator.findChild<QAction*>(QStringLiteral("desktop_expense_add_bulk"));
    ASSERT_TRUE(bulk);
    bulk->trigger();
    DesktopBulkExpenseScreen* screen = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        screen = dynamic_cast<DesktopBulkExpenseScreen*>(navigator.topScreen());
        return screen && screen->categoriesLoaded();
    }));
    navigator.pop();

    auto result = test::startTask(navigator.pushForResult(QStringLiteral("/expense/bulk")));
    ASSERT_TRUE(processEventsUntil([&] {
        screen = dynamic_cast<DesktopBulkExpenseScreen*>(navigator.topScreen());
        return screen && screen->categoriesLoaded();
    }));
    // Read before the save, to show that two saved rows raise the version once and not once per
    // row.
    const int versionBefore = shell.read(expenseDataVersionProvider);
    QApplication::clipboard()->setText(validRows(2));
    screen->pasteFromClipboard();
    awaitTask(screen->saveAll());
    // Both rows were valid and were saved, so nothing is left to correct and the page closes by
    // itself. From here on the screen pointer must not be used; the message is read from the
    // navigator.
    ASSERT_TRUE(processEventsUntil([&] { return result->done; }));
    EXPECT_EQ(result->value->toBool(), true);
    EXPECT_EQ(expenseCount(), 2);
    EXPECT_EQ(shell.read(expenseDataVersionProvider), versionBefore + 1);  // one rise for the whole save
    EXPECT_EQ(snackText(navigator), "2건 저장 완료");
}

TEST_F(DesktopBulkExpenseScreenTest, ThePlatformPasteKeysSpreadCellsFromTheFocusedCell) {
    test::ScopedLanguage korean(AppLanguage::Korean);
    auto screen = open();
    EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("bulk_hint"))->text().contains(
#ifdef Q_OS_MACOS
        QStringLiteral("붙여넣기(Cmd+V)")
#else
        QStringLiteral("붙여넣기(Ctrl+V)")
#endif
            ));
    BulkExpenseGridView* grid = screen->grid();
    grid->setFocus();
    // Making a cell current opens its editor, so the paste key below goes to a line edit. A plain
    // line edit would put the whole text into one cell; the grid has to take the key and spread
    // the cells instead.
    grid->setCurrentIndex(screen->model()->index(1, Grid::dateColumn));
    QLineEdit* editor = openEditor(grid);
    ASSERT_TRUE(editor);
    QApplication::clipboard()->setText(QStringLiteral("2025-01-15\t12,500원\t식비\t마트\r\n\"두 줄\n메모\"\t3000\r\n"));
    // Qt reports the Command key as ControlModifier on macOS, so this one line presses the right
    // keys on each platform.
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    const Grid& model = *screen->model();
    EXPECT_EQ(model.row(1).amountText, "12500");
    EXPECT_EQ(model.row(1).categoryId, QStringLiteral("food"));
    EXPECT_EQ(model.row(2).dateText, "두 줄\n메모");  // the quoted cell stays one cell
    EXPECT_EQ(model.row(2).amountText, "3000");
    // Two lines from row 1 need rows 1 and 2, and three empty rows follow: 1 + 2 + 3 = 6. The
    // message counts rows from 1, so index 1 is "2행".
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(snackText(*screen), "2건을 2행 날짜 열부터 붙여넣었습니다");

    // Typing: the tint follows each keystroke; Tab moves on, Enter goes down.
    grid->setCurrentIndex(model.index(4, Grid::amountColumn));
    editor = openEditor(grid);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("500"));
    // An amount without a date is invalid. The state is read while the editor is still open, which
    // shows that the keystrokes reach the model without leaving the cell.
    EXPECT_EQ(model.rowState(4), Grid::RowState::invalid);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex().column(), Grid::categoryColumn);
    grid->setCurrentIndex(model.index(4, Grid::dateColumn));
    // Each cell gets its own editor, so the pointer from the amount cell must not be used again
    // here.
    QLineEdit* dateEditor = openEditor(grid);
    ASSERT_TRUE(dateEditor);
    QTest::keyClicks(dateEditor, QStringLiteral("2025-02-01"));
    // The date completes the row: 500 was kept when Tab left its cell, and no category or store is
    // needed for a valid row.
    EXPECT_EQ(model.rowState(4), Grid::RowState::valid);
    QTest::keyClick(dateEditor, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), model.index(5, Grid::dateColumn));

    QApplication::clipboard()->clear();
    screen->pasteFromClipboard();
    EXPECT_EQ(snackText(*screen), "클립보드에 데이터가 없습니다");
}

TEST_F(DesktopBulkExpenseScreenTest, SavingShowsProgressAndARetryWritesOnlyTheFailedRow) {
    test::ScopedLanguage korean(AppLanguage::Korean);
    // The database itself refuses one store name, so a single insert fails in the middle of a real
    // save while the others go through.
    db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON expenses WHEN NEW.store = 'FAIL' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto screen = open();
    QApplication::clipboard()->setText(validRows(25, QStringLiteral("FAIL"), 24));
    screen->pasteFromClipboard();
    // The paste fills rows 0 to 24 and leaves three empty ones, 25 to 27, so row 26 exists and is
    // apart from the pasted rows.
    screen->model()->setCellByColumn(26, 1, QStringLiteral("-100"));  // an invalid row: neither saved nor counted
    auto saving = test::startTask(screen->saveAll());
    QSet<QString> labels;
    // Turns the event loop by hand instead of awaiting the task, because the progress labels exist
    // only while the save runs. The check inside says that the button is never enabled during a
    // save, so a second one cannot be started over the first.
    while (!saving->done) {
        labels.insert(screen->saveButton()->text().trimmed());
        EXPECT_TRUE(!screen->isSaving() || !screen->saveButton()->isEnabled());
        QApplication::processEvents();
    }
    // The label moves on in steps of ten, so 25 valid rows pass through 10 and 20.
    EXPECT_TRUE(labels.contains("10건 저장 중...")) << labels.values().join(" | ").toStdString();
    EXPECT_TRUE(labels.contains("20건 저장 중..."));
    EXPECT_EQ(snackText(*screen), "24건 저장 완료, 1건 실패");
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    EXPECT_EQ(expenseCount(), 24);
    // Only the failed row and the invalid one stay.
    const Grid& model = *screen->model();
    QStringList stores;
    for (const BulkExpenseRow& row : model.rows())
        if (!row.isEmpty()) stores << row.storeText + QLatin1Char('/') + row.amountText;
    // The failing row is the last of the 25, with the amount 1000 + 24. The other entry is the
    // invalid row, which has no store.
    EXPECT_EQ(stores, (QStringList{"FAIL/1024", "/-100"}));

    // With the trigger gone the same row can be saved. A total of 25 and a single "FAIL" row show
    // that the 24 saved before were not written twice.
    db().execute(QStringLiteral("DROP TRIGGER refuse"));
    awaitTask(screen->saveAll());
    EXPECT_EQ(expenseCount(), 25);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE store = 'FAIL'")).toInt(), 1);
    EXPECT_EQ(snackText(*screen), "1건 저장 완료");
}

TEST_F(DesktopBulkExpenseScreenTest, EscapeAsksBeforeTypedRowsAreDroppedAndLeavesAnEmptyGridAtOnce) {
    {
        // The first page has a scope of its own, so its window is gone before the second opens and
        // the search for the question cannot meet two pages.
        RoutedBulkPage page;
        ASSERT_TRUE(page.screen);
        QTest::keyClick(page.screen->grid(), Qt::Key_Escape);
        EXPECT_TRUE(processEventsUntil([&] { return page.result->done; }, 1000));
        EXPECT_EQ(page.navigator.depth(), 1);
    }
    RoutedBulkPage page;
    ASSERT_TRUE(page.screen);
    page.screen->model()->setCellByColumn(1, 3, QStringLiteral("가게"));  // one cell: an amber row
    QTest::keyClick(page.screen->grid(), Qt::Key_Escape);
    QWidget* asked = RoutedBulkPage::question();
    ASSERT_TRUE(asked);
    RoutedBulkPage::answer(asked, QStringLiteral("cancelButton"));
    // Cancel keeps the page on top of "/" and the typed text in place.
    EXPECT_EQ(page.navigator.depth(), 2);
    EXPECT_EQ(page.screen->model()->row(1).storeText, QStringLiteral("가게"));

    // The close button asks the same; closing anyway drops the rows.
    QTest::mouseClick(page.screen->findChild<QPushButton*>(QStringLiteral("page_back")), Qt::LeftButton);
    asked = RoutedBulkPage::question();
    ASSERT_TRUE(asked);
    RoutedBulkPage::answer(asked, QStringLiteral("discardButton"));
    EXPECT_TRUE(processEventsUntil([&] { return page.result->done; }, 1000));
    EXPECT_EQ(page.navigator.depth(), 1);
    // The row had only a store, and discarding must not save anything on the way out.
    EXPECT_EQ(expenseCount(), 0);
}

TEST_F(DesktopBulkExpenseScreenTest, AFailedRowSaysWhichRowAndWhyInTheUsersLanguage) {
    db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON expenses WHEN NEW.store = 'FAIL' "
                                "BEGIN SELECT RAISE(ABORT, 'store refused this row'); END"));
    struct Case {
        AppLanguage language;
        QString line;
    };
    // Rows 1 and 3 are saved and leave: the failed row is the first one left.
    const Case cases[] = {{AppLanguage::Korean, QStringLiteral("1행 저장 실패: ")},
                          {AppLanguage::Japanese, QStringLiteral("1行目を保存できませんでした: ")},
                          {AppLanguage::English, QStringLiteral("Row 1 not saved: ")}};
    // The database and its trigger serve all three languages. The language is set before the
    // screen is built, and both go at the end of each round. The next screen starts with an empty
    // grid, so the row that failed before does not add to the count.
    for (const Case& c : cases) {
        test::ScopedLanguage language(c.language);
        auto screen = open();
        QApplication::clipboard()->setText(validRows(3, QStringLiteral("FAIL"), 1));
        screen->pasteFromClipboard();
        awaitTask(screen->saveAll());
        const QString banner = screen->bannerText();
        EXPECT_TRUE(banner.startsWith(c.line)) << banner.toStdString();
        // The reason comes from the database and is shown as it is; only the words around it are
        // translated.
        EXPECT_TRUE(banner.contains(QStringLiteral("store refused this row"))) << banner.toStdString();
        EXPECT_EQ(screen->model()->row(0).storeText, QStringLiteral("FAIL"));
    }
}

TEST_F(DesktopBulkExpenseScreenTest, ASaveWithoutFailuresKeepsTheGridOpenWithItsInvalidRows) {
    test::ScopedLanguage english(AppLanguage::English);
    RoutedBulkPage page;
    ASSERT_TRUE(page.screen);
    QApplication::clipboard()->setText(validRows(2));
    page.screen->pasteFromClipboard();
    // Pasting two lines leaves the grid at its five rows, so rows 3 and 4 can be filled without
    // growing it.
    page.screen->model()->setCellByColumn(3, 1, QStringLiteral("-100"));   // amber: no date, a negative amount
    page.screen->model()->setCellByColumn(4, 3, QStringLiteral("메모만"));  // amber: a store alone
    awaitTask(page.screen->saveAll());
    EXPECT_EQ(expenseCount(), 2);
    // Every valid row was saved, but the page stays because closing would drop the two rows that
    // were not. Its result stays open too, so whoever opened the page is not told yet that it is
    // finished.
    EXPECT_EQ(page.navigator.depth(), 2);
    EXPECT_FALSE(page.result->done);
    EXPECT_EQ(page.screen->bannerText(), QStringLiteral("2 rows with invalid input were not saved. Fix them and save again."));
    QStringList kept;
    for (const BulkExpenseRow& row : page.screen->model()->rows())
        if (!row.isEmpty()) kept << row.storeText + QLatin1Char('/') + row.amountText;
    EXPECT_EQ(kept, (QStringList{"/-100", "메모만/"}));
}

TEST_F(DesktopBulkExpenseScreenTest, SummariesNameIncomesAndTheCasesThatSaveNothing) {
    test::ScopedLanguage korean(AppLanguage::Korean);
    auto screen = open();
    // An untouched grid has no valid row, so the save ends with a message and writes nothing.
    awaitTask(screen->saveAll());
    EXPECT_EQ(snackText(*screen), "저장할 유효한 데이터가 없습니다");

    QApplication::clipboard()->setText(validRows(1));
    screen->pasteFromClipboard();
    // The paste fills row 0 with an expense, and rows 1 and 2 become incomes, so one save has to
    // reach both stores. The typed "300,000" keeps its comma and still counts as a valid amount.
    for (int row : {1, 2}) {
        screen->model()->setType(row, BulkEntryType::income);
        screen->model()->setCellByColumn(row, 0, QStringLiteral("2025-01-20"));
        screen->model()->setCellByColumn(row, 1, QStringLiteral("300,000"));
    }
    awaitTask(screen->saveAll());
    EXPECT_EQ(snackText(*screen), "지출 1건·수입 2건 저장 완료");
    EXPECT_EQ(incomes->saved, 2);

    // When the income store refuses, income rows fail and stay.
    ProviderContainer plain{{fileDialogsProvider.overrideWithValue(dialogs),
                             incomeRepositoryProvider.overrideWithValue(std::make_shared<RefusingIncomeRepository>())}};
    auto second = open(plain);
    second->model()->setType(0, BulkEntryType::income);
    second->model()->setCellByColumn(0, 0, QStringLiteral("2025-01-20"));
    second->model()->setCellByColumn(0, 1, QStringLiteral("1000"));
    second->model()->setCellByColumn(1, 0, QStringLiteral("2025-01-20"));
    second->model()->setCellByColumn(1, 1, QStringLiteral("1000"));
    awaitTask(second->saveAll());
    // Row 1 was left as an expense and is saved even without a category. Row 0, the income, is the
    // one that failed, and it stays with its type unchanged.
    EXPECT_EQ(snackText(*second), "1건 저장 완료, 1건 실패");
    EXPECT_EQ(second->model()->row(0).type, BulkEntryType::income);
    EXPECT_FALSE(second->model()->row(0).isEmpty());

    // No expense categories: nothing is saved, incomes included.
    db().execute(QStringLiteral("DELETE FROM categories"));
    const int before = expenseCount();
    auto third = open();
    third->model()->setCellByColumn(0, 0, QStringLiteral("2025-01-20"));
    third->model()->setCellByColumn(0, 1, QStringLiteral("1000"));
    awaitTask(third->saveAll());
    EXPECT_EQ(snackText(*third), "카테고리 목록을 불러올 수 없습니다");
    EXPECT_EQ(expenseCount(), before);
    // Ending early must also end the saving state, or the button would stay disabled.
    EXPECT_FALSE(third->isSaving());
}

TEST_F(DesktopBulkExpenseScreenTest, AWorkbookReplacesTheRowsAndBadFilesLeaveThemAlone) {
    test::ScopedLanguage korean(AppLanguage::Korean);
    auto screen = open();
    // This cell is the witness: as long as it reads "typed", a failed import has not touched the
    // rows.
    screen->model()->setCellByColumn(0, 3, QStringLiteral("typed"));

    QList<std::pair<QString, QByteArray>> entries;
    // 5000 empty parts, x/0.xml to x/4999.xml, none of which is a workbook part.
    for (int i = 0; i < 5000; ++i) entries.append({QStringLiteral("x/%1.xml").arg(i), QByteArray()});
    struct Bad {
        QString name;
        QByteArray bytes;
    };
    const Bad bad[] = {
        {QStringLiteral("rows.csv"), "날짜,금액\n2025-01-15,1000\n"},
        {QStringLiteral("old.xls"), QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(1024, '\0')},
        {QStringLiteral("bomb.xlsx"), test::zipArchive(entries)},
    };
    // The same banner answers all three files. The last two checks make sure that a failure ends
    // the import, so the user can choose another file at once.
    for (const Bad& file : bad) {
        dialogs->openAnswer = writeFile(file.name, file.bytes);
        awaitTask(screen->importFromFile());
        EXPECT_EQ(screen->bannerText(), "파일을 읽을 수 없습니다. 올바른 XLSX 파일인지 확인해주세요.") << file.name.toStdString();
        EXPECT_EQ(screen->model()->row(0).storeText, "typed");
        EXPECT_FALSE(screen->isImporting());
        EXPECT_TRUE(screen->importButton()->isEnabled());
    }
    // The dialog offers all three endings, although the XLS and CSV files above end in the banner.
    EXPECT_EQ(dialogs->openExtensions, (QStringList{"xlsx", "xls", "csv"}));

    // A readable workbook with a header and no data. It gets a message of its own, and the rows
    // are kept, since replacing them with nothing would lose what was typed.
    test::XlsxTestWorkbook empty;
    empty.sheet(QStringLiteral("지출내역")).row(0, {QStringLiteral("날짜"), QStringLiteral("금액")});
    dialogs->openAnswer = writeFile(QStringLiteral("empty.xlsx"), empty.bytes());
    awaitTask(screen->importFromFile());
    EXPECT_EQ(screen->bannerText(), "유효한 데이터가 없습니다");
    EXPECT_EQ(screen->model()->row(0).storeText, "typed");

    test::XlsxTestWorkbook workbook;
    // The header names only two columns, yet category and store are read as well: cells are taken
    // by their position and not by the header text.
    workbook.sheet(QStringLiteral("지출내역"))
        .row(0, {QStringLiteral("날짜"), QStringLiteral("금액")})
        .date(1, 0, QDate(2025, 1, 15))
        .number(1, 1, 12500)
        .text(1, 2, QStringLiteral("식비"))
        .text(1, 3, QStringLiteral("마트"))
        .number(2, 1, 3000)
        .text(2, 2, QStringLiteral("없는 카테고리"));
    workbook.sheet(QStringLiteral("수입내역")).row(0, {QStringLiteral("날짜")}).row(1, {QStringLiteral("2025-01-20"), QStringLiteral("500000")});
    // Neither the name of the expense sheet nor that of the income sheet, but it has a data row,
    // so it is the one sheet the banner counts.
    workbook.sheet(QStringLiteral("메모")).row(0, {QStringLiteral("a")}).row(1, {QStringLiteral("b"), QStringLiteral("1")});
    dialogs->openAnswer = writeFile(QStringLiteral("book.xlsx"), workbook.bytes());
    awaitTask(screen->importFromFile());
    const Grid& model = *screen->model();
    ASSERT_EQ(model.rowCount(), 6);  // three records and three empty rows
    EXPECT_EQ(model.row(0).categoryId, QStringLiteral("food"));
    EXPECT_EQ(model.rowState(0), Grid::RowState::valid);
    // The unknown name is kept as text for the user to correct; without a match there is no id.
    EXPECT_EQ(model.row(1).categoryText, "없는 카테고리");
    EXPECT_FALSE(model.row(1).categoryId);
    EXPECT_EQ(model.rowState(1), Grid::RowState::invalid);  // no date
    EXPECT_EQ(model.row(2).type, BulkEntryType::income);
    EXPECT_EQ(screen->bannerText(), "데이터 시트 1개는 가져오지 않았습니다 (지출내역·수입내역 시트만 읽습니다)");
    EXPECT_EQ(snackText(*screen), "지출 2건·수입 1건을 가져왔습니다");

    dialogs->openAnswer.clear();  // cancelled
    awaitTask(screen->importFromFile());
    EXPECT_EQ(model.rowCount(), 6);
}

// The read runs on a worker thread with its progress and a Cancel button; a
// cancelled read leaves the typed rows as they were.
TEST_F(DesktopBulkExpenseScreenTest, AnImportReadsOffTheWindowsThreadAndCancelledLeavesTheRows) {
    test::ScopedLanguage korean(AppLanguage::Korean);
    auto screen = open();
    screen->model()->setCellByColumn(0, 3, QStringLiteral("typed"));
    const int rowsBefore = screen->model()->rowCount();
    test::XlsxTestWorkbook workbook;
    workbook.sheet(QStringLiteral("지출내역")).row(0, {QStringLiteral("날짜"), QStringLiteral("금액")});
    for (int row = 1; row <= 6000; ++row)
        workbook.date(row, 0, QDate(2025, 1, 1).addDays(row % 300)).number(row, 1, 1000 + row).text(row, 3, QStringLiteral("가게 %1").arg(row));
    dialogs->openAnswer = writeFile(QStringLiteral("large.xlsx"), workbook.bytes());

    QList<int> shown;
    QObject::connect(screen.get(), &DesktopBulkExpenseScreen::importProgressed, [&shown](int percent) { shown.append(percent); });
    // Declared outside the block, because the task can finish only after the held pool has let go.
    std::shared_ptr<test::TaskProbe<void>> cancelled;
    {
        test::HeldThreadPool held;  // the read waits until Cancel is in
        cancelled = test::startTask(screen->importFromFile());
        // While the pool is held nothing is read, so the importing state, the Cancel button and
        // the 0% label can be checked without a race.
        ASSERT_TRUE(screen->isImporting());
        ASSERT_TRUE(screen->cancelImportButton()->isEnabled());
        EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("bulk_import_progress_text"))->text(), "파일 읽는 중... 0%");
        screen->cancelImportButton()->click();
    }
    // Cancelling is only a request: the task ends once the worker is free again, so it is awaited
    // before the grid is checked.
    ASSERT_TRUE(processEventsUntil([&] { return cancelled->done; }));
    EXPECT_FALSE(screen->isImporting());
    EXPECT_EQ(snackText(*screen), "가져오기를 취소했습니다");
    EXPECT_EQ(screen->model()->rowCount(), rowsBefore);
    EXPECT_EQ(screen->model()->row(0).storeText, "typed");
    EXPECT_EQ(expenseCount(), 0);

    // The same path is still the dialog's answer. This run shows that a cancelled import leaves
    // the screen able to read the file in full.
    awaitTask(screen->importFromFile());
    EXPECT_EQ(screen->model()->rowCount(), 6000 + 3);
    EXPECT_EQ(screen->model()->row(5999).storeText, "가게 6000");
    EXPECT_EQ(snackText(*screen), "6000건의 데이터를 가져왔습니다");
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), 100);
    // The list holds the percents of both runs, so the order also shows that the cancelled run did
    // not report more than the second one started with.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
}

TEST_F(DesktopBulkExpenseScreenTest, AWorkbookNestedAHundredThousandDeepShowsTheBannerAndChangesNothing) {
    test::ScopedLanguage korean(AppLanguage::Korean);
    auto screen = open();
    screen->model()->setCellByColumn(0, 3, QStringLiteral("typed"));
    const int rowsBefore = screen->model()->rowCount();
    const int expensesBefore = expenseCount();
    using test::NestingPlace;
    // Each place puts the nesting into a different part of the workbook, so the limit has to hold
    // wherever XML is read. Without one, a reader that calls itself for each level could run out
    // of stack and end the whole test program.
    for (const NestingPlace place : {NestingPlace::cellValue, NestingPlace::sharedString, NestingPlace::inlineString,
                                     NestingPlace::workbookPart, NestingPlace::relationshipsPart}) {
        // Adds the number of the place to a failure message, since the checks below are the same
        // for all five.
        SCOPED_TRACE(int(place));
        dialogs->openAnswer = writeFile(QStringLiteral("deep.xlsx"), test::deeplyNestedWorkbook(place, 100'000));
        awaitTask(screen->importFromFile());
        EXPECT_EQ(screen->bannerText(), "파일을 읽을 수 없습니다. 올바른 XLSX 파일인지 확인해주세요.");
        EXPECT_EQ(screen->model()->rowCount(), rowsBefore);
        EXPECT_EQ(screen->model()->row(0).storeText, "typed");
        EXPECT_EQ(expenseCount(), expensesBefore);
        EXPECT_FALSE(screen->isImporting());
    }
}

TEST_F(DesktopBulkExpenseScreenTest, TheTemplateButtonWritesThreeSheetsThatImportBack) {
    test::ScopedLanguage korean(AppLanguage::Korean);
    auto screen = open();
    dialogs->saveAnswer = env.folder() + QStringLiteral("/template.xlsx");
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("bulk_template")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return QFile::exists(dialogs->saveAnswer); }));
    EXPECT_EQ(dialogs->proposedName, "davivirevur_udoredor_20260310_090000.xlsx");
    // The file can exist before its last bytes are written. The message comes after the save, so
    // it is awaited before the file is read.
    ASSERT_TRUE(processEventsUntil([&] { return snackText(*screen) == "템플릿이 저장되었습니다"; }));
    QFile file(dialogs->saveAnswer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto workbook = XlsxReader::read(bytes);
    ASSERT_TRUE(workbook.isSuccess());
    QStringList names;
    for (const XlsxSheet& sheet : workbook.value().sheets) names << sheet.name;
    EXPECT_EQ(names, QStringList({"지출내역", "수입내역", "사용안내"}));
    // The shared template: three expense examples named after the categories
    // in their order, yellow #FFF2CC, and the sixteen guide lines.
    const XlsxSheet& expenses = workbook.value().sheets[0];
    // One header row and three examples.
    EXPECT_EQ(expenses.usedRowCount(), 4);
    EXPECT_EQ(expenses.rows[1].cell(2).text, "식비");
    EXPECT_EQ(expenses.rows[2].cell(2).text, "기타");
    EXPECT_EQ(expenses.rows[3].cell(1).text, "45000");
    const XlsxSheet& guide = workbook.value().sheets[2];
    EXPECT_EQ(guide.usedRowCount(), 16);
    const auto line8 = std::find_if(guide.rows.begin(), guide.rows.end(), [](const XlsxRow& row) { return row.index == 7; });
    ASSERT_NE(line8, guide.rows.end());
    EXPECT_EQ(line8->cell(0).text, "[선택] 카테고리: 식비 / 기타");
    // The workbook reader is not asked for colours here, so the styles part is read straight from
    // the archive. Colours stand there with the alpha first: FF and then FFF2CC.
    ZipArchiveReader zip(bytes, XlsxLimits{});
    ASSERT_TRUE(zip.open().isSuccess());
    const QByteArray styles = zip.read(QStringLiteral("xl/styles.xml")).valueOr({});
    EXPECT_TRUE(styles.contains("FFFFF2CC"));
    EXPECT_FALSE(styles.contains("FFFFF59D"));

    // The template must be a valid import as it stands. The guide sheet is not counted as skipped,
    // so the banner stays empty, and the three expense examples fill rows 0 to 2, which puts the
    // first income in row 3.
    dialogs->openAnswer = dialogs->saveAnswer;
    awaitTask(screen->importFromFile());
    EXPECT_EQ(screen->bannerText(), "");
    EXPECT_EQ(screen->model()->row(0).categoryId, QStringLiteral("food"));
    EXPECT_EQ(screen->model()->rowState(0), Grid::RowState::valid);
    EXPECT_EQ(screen->model()->row(3).type, BulkEntryType::income);

    dialogs->saveAnswer.clear();  // cancelled: no message
    // The message from the first save could still be showing, so it is hidden first; an empty text
    // then proves that the cancelled save showed none.
    SnackMessage::of(screen->window())->hide();
    awaitTask(screen->downloadTemplate());
    EXPECT_EQ(snackText(*screen), "");
}

}  // namespace
}  // namespace quillet
