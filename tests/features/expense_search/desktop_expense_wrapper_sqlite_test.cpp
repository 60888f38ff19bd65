/*
 * Runs the expenses tab against a real database, from the widgets and their controller down to the
 * SQL. SetUp writes 300 expenses in a fixed pattern, so that expected counts can be worked out by
 * hand or compared with a direct query. The first test drives the controller through period,
 * payment method, text search and deletion. The second shows the tab inside the full desktop
 * scaffold, edits a row in the side panel and expects the list to refresh in place. Searches
 * finish asynchronously, so each step waits for the controller before it checks.
 */
#include "features/expense/expense_store_test_env.h"

#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/database/statement.h"
#include "core/shell/shell_providers.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"
#include "features/expense/presentation/desktop/desktop_expense_form_panel.h"
#include "features/expense_search/presentation/desktop/desktop_expense_wrapper.h"
#include "features/expense_search/presentation/desktop/expense_tab_filter_panel.h"
#include "features/expense_search/presentation/desktop/expense_tab_result_panel.h"
#include "features/expense_search/presentation/expense_tab_controller.h"
#include "features/expense_search/presentation/expense_tab_rows_model.h"
#include "features/income/data/income_repository_impl.h"
#include "features/income/data/income_repository_provider.h"
#include "features/main/presentation/desktop/desktop_scaffold.h"
#include "platform/clock/fake_clock.h"
#include "services/category_service.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"
#include "support/scripted_session_view_models.h"
#include "support/temp_dir.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The expenses tab over a real local database: a few hundred expenses of
// three months, paid by card, by cash, by a deleted card or by nothing.
class DesktopExpenseWrapperSqliteTest : public ExpenseStoreTest {
protected:
    void SetUp() override {
        ExpenseStoreTest::SetUp();
        // The category cache is static and shared by all tests in the process, so it is filled
        // here and reset again in TearDown.
        CategoryService::resetCacheForTesting();
        CategoryService::replaceCache({Category{.id = "food", .name = "식비", .emoji = "restaurant"},
                                       Category{.id = "cafe", .name = "카페", .emoji = "local_cafe"}});
        database->insert(QStringLiteral("payment_methods"), Row{{"id", "card"}, {"name", "Card"}, {"sort_order", 0}});
        database->insert(QStringLiteral("payment_methods"), Row{{"id", "cash"}, {"name", "Cash"}, {"sort_order", 1}});
        // The deletion mark keeps the row in the table, so expenses can still refer to this
        // method.
        database->insert(QStringLiteral("payment_methods"),
                         Row{{"id", "old"}, {"name", "Old card"}, {"deleted_at", "2026-06-01T00:00:00.000Z"}});
        // Used in turn by i % 4, which gives each of the four 75 of the 300 expenses. The empty
        // entry stands for no method.
        const QStringList methods{"card", "cash", "old", ""};
        for (int i = 0; i < 300; ++i) {
            // October to December has 92 days, so i = 92 starts again at 1 October. 300 is 3 × 92
            // + 24: the first 24 days get four expenses and the others three, which gives December
            // 31 × 3 = 93.
            const QDate day = QDate(2026, 10, 1).addDays(i % 92);  // October to December
            Row extra{{"amount", 1000.0 + i}, {"categoryId", i % 3 == 0 ? "cafe" : "food"}};
            // For the empty entry the column is not set at all.
            if (!methods[i % 4].isEmpty()) extra.set("payment_method_id", methods[i % 4]);
            // Every tenth expense has a memo, 30 in all. The mixed case lets a lower-case query
            // show that case is ignored.
            if (i % 10 == 0) extra.set("memo", QStringLiteral("Team LUNCH %1").arg(i));
            insertRow(QStringLiteral("Store %1").arg(i), localMs(day, QTime(8 + i % 12, i % 60)), extra);
        }
    }
    void TearDown() override { CategoryService::resetCacheForTesting(); }

    std::unique_ptr<DesktopExpenseWrapper> open() {
        auto tab = std::make_unique<DesktopExpenseWrapper>(container);
        tab->resize(1200, 800);
        tab->show();
        // The first search and the categories load separately, so both are awaited. The result is
        // not checked here; a timeout shows up in the caller's expectations.
        processEventsUntil([&] { return !tab->controller().isLoading() && !tab->controller().categories().isEmpty(); });
        return tab;
    }
    // What the shown rows would be, read the plainest way.
    int liveCount(const QString& where) {
        // The condition is pasted into the SQL as it stands, so it must be a complete expression;
        // "1" counts all rows that are not deleted.
        Statement statement = database->prepare("SELECT COUNT(*) FROM expenses WHERE deleted_at IS NULL AND " + where);
        statement.step();
        return int(statement.columnInt64(0));
    }

    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
    RecordingPushTarget push;
    TempDir folder;
    // Shared with the container, so that a test can read back what the screens have saved. It
    // refers to push, which is therefore declared before it.
    std::shared_ptr<ExpenseRepositoryImpl> repository = std::make_shared<ExpenseRepositoryImpl>(
        std::make_shared<ExpenseDataSource>(ExpenseDataSource::Dependencies{.pushTarget = [this] { return &push; }}));
    // Declared after the objects its overrides use, so it is destroyed before them.
    ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(
                                     std::make_shared<Preferences>(folder.file(QStringLiteral("preferences.json")))),
                                 expenseRepositoryProvider.overrideWithValue(repository),
                                 incomeRepositoryProvider.overrideWithValue(std::make_shared<IncomeRepositoryImpl>()),
                                 desktopSessionViewModelProvider.overrideWithValue(std::make_shared<ScriptedSessionViewModel>())}};
};

TEST_F(DesktopExpenseWrapperSqliteTest, SearchesFiltersAndDeletesInTheLocalDatabase) {
    // The " (Deleted)" suffix checked below is English text, so the language is set before the tab
    // is built.
    ScopedLanguage english(AppLanguage::English);
    const auto tab = open();
    ExpenseTabController& controller = tab->controller();
    const qint64 decemberStart = localMs(QDate(2026, 12, 1), QTime(0, 0));
    // No upper bound is needed, as the data ends on 31 December. The rows after the clock's 14
    // December count as well.
    const QString december = QStringLiteral("date >= %1").arg(decemberStart);
    EXPECT_EQ(controller.expenseResults().size(), liveCount(december));
    EXPECT_FALSE(tab->segmentSwitch()->isVisible());  // the local store keeps no incomes yet

    controller.choosePeriod(search::PeriodFilter::all);
    processEventsUntil([&] { return !controller.isLoading(); });
    // Together with the 75 per method below, this count follows from the pattern in SetUp and does
    // not rely on the query helper.
    EXPECT_EQ(controller.expenseResults().size(), 300);

    // The deleted card is offered, marked, and filters its own rows.
    processEventsUntil([&] { return tab->filterPanel()->findChild<QRadioButton*>("expense_tab_method_old") != nullptr; });
    // Looked up again after the wait, because the button appears only once the payment methods
    // have loaded.
    auto* old = tab->filterPanel()->findChild<QRadioButton*>("expense_tab_method_old");
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->text().endsWith(" (Deleted)"));
    controller.choosePaymentMethod(QStringLiteral("old"));
    processEventsUntil([&] { return !controller.isLoading(); });
    EXPECT_EQ(controller.expenseResults().size(), 75);
    controller.choosePaymentMethod(ExpenseTabController::kNoPaymentMethod);
    processEventsUntil([&] { return !controller.isLoading(); });
    // No payment method covers both a missing and an empty value, so the comparison query accepts
    // either.
    EXPECT_EQ(controller.expenseResults().size(), liveCount("(payment_method_id IS NULL OR payment_method_id = '')"));

    // The filter has to go first. Memos are on even numbers only, while expenses without a method
    // have i % 4 == 3 and are odd, so both conditions together would match nothing.
    controller.choosePaymentMethod(std::nullopt);
    controller.setQueryText("team lunch");
    // The query is debounced on the product clock, which stands still in this test. Without this
    // step the typed text would not be searched.
    clock.advance(ExpenseTabController::kQueryDebounceMs);
    // Waiting for the count as well matters: isLoading() alone may still be false from before the
    // new search began.
    processEventsUntil([&] { return !controller.isLoading() && controller.expenseResults().size() == 30; });
    EXPECT_EQ(controller.expenseResults().size(), 30);

    const qint64 first = *controller.expenseResults().first().id;
    EXPECT_TRUE(controller.deleteExpense(first));
    processEventsUntil([&] { return !controller.isLoading() && controller.expenseResults().size() == 29; });
    EXPECT_EQ(controller.expenseResults().size(), 29);
    // The row stays in the table with its deletion mark, so the count of live rows drops from 300
    // to 299.
    EXPECT_EQ(liveCount("1"), 299);
}

TEST_F(DesktopExpenseWrapperSqliteTest, ASaveInTheSidePanelOpenedFromARowSearchesAgainAndKeepsTheScrollPosition) {
    ScopedLanguage english(AppLanguage::English);
    // The tab as the main window shows it, under the navigator that opens the panel.
    DesktopNavigator navigator(container, DesktopScreenRegistry().factory());
    navigator.resize(1280, 800);
    navigator.show();
    navigator.go(QStringLiteral("/"));
    auto* scaffold = qobject_cast<DesktopScaffold*>(navigator.screenAt(0));
    ASSERT_TRUE(scaffold);
    // The expenses tab is looked up only after it has been selected.
    scaffold->onTabSelected(2);
    auto* tab = scaffold->findChild<DesktopExpenseWrapper*>();
    ASSERT_TRUE(tab);
    ExpenseTabController& controller = tab->controller();
    QListView* rows = tab->resultPanel()->rowsView();
    // A maximum above zero means that the rows are laid out and overflow the view; before that
    // there is no position to keep.
    ASSERT_TRUE(processEventsUntil([&] { return !controller.isLoading() && rows->verticalScrollBar()->maximum() > 0; }));
    // Half way down, so that a jump to either end after the save would be noticed.
    rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum() / 2);
    const int position = rows->verticalScrollBar()->value();
    ASSERT_GT(position, 0);

    // The row in the middle of the list opens in the side panel.
    const QModelIndex index = rows->indexAt(QPoint(rows->viewport()->width() / 2, rows->viewport()->height() / 2));
    ASSERT_TRUE(index.isValid());
    // Taken before the click, while the index is sure to match the model; the saved expense is
    // read back by this id.
    const qint64 id = *tab->resultPanel()->rowsModel()->expenseAt(index.row()).id;
    const QRect row = rows->visualRect(index);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 80, row.center().y()));
    DesktopExpenseEntryScreen* panel = nullptr;
    // Waits for the text as well as the mode, since the panel can exist before its expense is
    // loaded. The lambda also sets the pointer used below.
    ASSERT_TRUE(processEventsUntil([&] {
        panel = navigator.topScreen()->findChild<DesktopExpenseEntryScreen*>();
        return panel && panel->mode() == DesktopEntryMode::detail && !panel->formPanel()->storeField()->text().isEmpty();
    }));
    EXPECT_EQ(navigator.topScreen()->objectName(), QStringLiteral("desktop_expense_overlay"));

    // The user edits the store there and saves.
    QLineEdit* store = panel->formPanel()->storeField();
    QTest::mouseClick(store, Qt::LeftButton);
    // A field that is still read-only would ignore the typed keys, and the test would then save
    // the old name.
    ASSERT_FALSE(store->isReadOnly());
    // With the whole text selected, typing replaces the old name instead of adding to it.
    store->selectAll();
    QTest::keyClicks(store, QStringLiteral("Edited in the panel"));
    // Read before saving, so that a higher number below proves that a new search ran and not that
    // the old one was merely idle.
    const int generation = controller.searchGeneration();
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("desktop_expense_save_button")), Qt::LeftButton);
    // Back to one screen: the panel has closed itself after the save.
    ASSERT_TRUE(processEventsUntil([&] { return navigator.depth() == 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return controller.searchGeneration() > generation && !controller.isLoading(); }));
    EXPECT_EQ(repository->getById(id).value()->store, "Edited in the panel");
    // Only the row number of the old index is used, as the search has since refilled the model.
    // The edit changes just the store name, so the expense is expected in the same place.
    EXPECT_EQ(tab->resultPanel()->rowsModel()->expenseAt(index.row()).store, "Edited in the panel");
    // The refilled list must come back at the same scroll value, not at the top.
    EXPECT_EQ(rows->verticalScrollBar()->value(), position);
}

}  // namespace
}  // namespace quillet::test
