/*
 * Runs the expenses tab widget and its controller over a SQLite database filled with 300 known
 * rows, so that period, payment method, text search, deletion and reload go through actual
 * queries. Input goes to the controller, and results are read from it, from the panels and from
 * direct counts in the same database. Searches finish through the event loop, so a test waits
 * after each change before it reads results. The clock is fixed in December 2026, which makes the
 * first search cover that month.
 */
#include "expense_store_test_env.h"

#include "core/database/statement.h"
#include "core/shell/shell_providers.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/presentation/desktop/desktop_expense_wrapper.h"
#include "features/expense/presentation/desktop/expense_tab_filter_panel.h"
#include "features/expense/presentation/desktop/expense_tab_result_panel.h"
#include "features/expense/presentation/expense_tab_controller.h"
#include "features/expense/presentation/expense_tab_rows_model.h"
#include "features/income/data/income_repository_impl.h"
#include "features/income/data/income_repository_provider.h"
#include "platform/clock/fake_clock.h"
#include "services/category_service.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"

#include <QListView>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The expenses tab over a real local database: a few hundred expenses of
// three months, paid by card, by cash, by a deleted card or by nothing.
class DesktopExpenseWrapperSqliteTest : public ExpenseStoreTest {
protected:
    // The row index i decides every property of a row, so expected counts can be worked out: 75
    // rows for each of the four payment choices, 30 with a memo and 93 in December.
    void SetUp() override {
        ExpenseStoreTest::SetUp();
        // The category cache is shared by the whole process, so it is cleared and filled here and
        // cleared again in TearDown; otherwise categories would leak between tests.
        CategoryService::resetCacheForTesting();
        CategoryService::replaceCache({Category{.id = "food", .name = "식비", .emoji = "restaurant"},
                                       Category{.id = "cafe", .name = "카페", .emoji = "local_cafe"}});
        database->insert(QStringLiteral("payment_methods"), Row{{"id", "card"}, {"name", "Card"}, {"sort_order", 0}});
        database->insert(QStringLiteral("payment_methods"), Row{{"id", "cash"}, {"name", "Cash"}, {"sort_order", 1}});
        database->insert(QStringLiteral("payment_methods"),
                         Row{{"id", "old"}, {"name", "Old card"}, {"deleted_at", "2026-06-01T00:00:00.000Z"}});
        const QStringList methods{"card", "cash", "old", ""};
        for (int i = 0; i < 300; ++i) {
            // October to December have 31 + 30 + 31 = 92 days. Rows 0 to 275 fill them three
            // times, and the last 24 fall on 1 to 24 October, so December gets 31 * 3 = 93.
            const QDate day = QDate(2026, 10, 1).addDays(i % 92);  // October to December
            Row extra{{"amount", 1000.0 + i}, {"categoryId", i % 3 == 0 ? "cafe" : "food"}};
            // Every fourth row gets no payment_method_id at all, not an empty one. These are the
            // rows the filter for no payment method must find.
            if (!methods[i % 4].isEmpty()) extra.set("payment_method_id", methods[i % 4]);
            if (i % 10 == 0) extra.set("memo", QStringLiteral("Team LUNCH %1").arg(i));
            // Rows on the same day are 92, 184 or 276 apart and so differ in hour or minute: 10,
            // 102 and 194 fall at 18:10, 14:42 and 10:14. No two rows share a time.
            insertRow(QStringLiteral("Store %1").arg(i), localMs(day, QTime(8 + i % 12, i % 60)), extra);
        }
    }
    void TearDown() override { CategoryService::resetCacheForTesting(); }

    std::unique_ptr<DesktopExpenseWrapper> open() {
        auto tab = std::make_unique<DesktopExpenseWrapper>(container);
        tab->resize(1200, 800);
        tab->show();
        // Results and categories load separately, so both must be there before a test reads the
        // tab.
        processEventsUntil([&] { return !tab->controller().isLoading() && !tab->controller().categories().isEmpty(); });
        return tab;
    }
    // What the shown rows would be, read the plainest way.
    int liveCount(const QString& where) {
        // The condition is appended after AND, so one that contains OR needs its own brackets. "1"
        // counts all rows that are not deleted. COUNT(*) yields one row even without a match, so a
        // single step is enough.
        Statement statement = database->prepare("SELECT COUNT(*) FROM expenses WHERE deleted_at IS NULL AND " + where);
        statement.step();
        return int(statement.columnInt64(0));
    }

    // Members are built in this order and destroyed in reverse. The repository's callback hands
    // out the address of push, and the container uses folder and repository, so those have to be
    // declared first.
    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
    RecordingPushTarget push;
    TempDir folder;
    std::shared_ptr<ExpenseRepositoryImpl> repository = std::make_shared<ExpenseRepositoryImpl>(
        std::make_shared<ExpenseDataSource>(ExpenseDataSource::Dependencies{.pushTarget = [this] { return &push; }}));
    ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(
                                     std::make_shared<Preferences>(folder.file(QStringLiteral("preferences.json")))),
                                 expenseRepositoryProvider.overrideWithValue(repository),
                                 incomeRepositoryProvider.overrideWithValue(std::make_shared<IncomeRepositoryImpl>())}};
};

TEST_F(DesktopExpenseWrapperSqliteTest, SearchesFiltersAndDeletesInTheLocalDatabase) {
    ScopedLanguage english(AppLanguage::English);
    const auto tab = open();
    ExpenseTabController& controller = tab->controller();
    const qint64 decemberStart = localMs(QDate(2026, 12, 1), QTime(0, 0));
    const QString december = QStringLiteral("date >= %1").arg(decemberStart);
    // Nothing was chosen yet, so this checks the starting period. It includes the December days
    // after the 14th, since the count has no upper bound.
    EXPECT_EQ(controller.expenseResults().size(), liveCount(december));
    EXPECT_FALSE(tab->segmentSwitch()->isVisible());  // the local store keeps no incomes yet

    controller.choosePeriod(search::PeriodFilter::all);
    processEventsUntil([&] { return !controller.isLoading(); });
    EXPECT_EQ(controller.expenseResults().size(), 300);

    // The deleted card is offered, marked, and filters its own rows.
    processEventsUntil([&] { return tab->filterPanel()->findChild<QRadioButton*>("expense_tab_method_old") != nullptr; });
    auto* old = tab->filterPanel()->findChild<QRadioButton*>("expense_tab_method_old");
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->text().endsWith(" (Deleted)"));
    controller.choosePaymentMethod(QStringLiteral("old"));
    processEventsUntil([&] { return !controller.isLoading(); });
    // Rows with i % 4 == 2 carry "old", and 300 / 4 = 75. Deleting the method hides none of its
    // expenses.
    EXPECT_EQ(controller.expenseResults().size(), 75);
    controller.choosePaymentMethod(ExpenseTabController::kNoPaymentMethod);
    processEventsUntil([&] { return !controller.isLoading(); });
    EXPECT_EQ(controller.expenseResults().size(), liveCount("(payment_method_id IS NULL OR payment_method_id = '')"));

    // An empty optional lifts the filter, while kNoPaymentMethod is a filter of its own. Left on,
    // it would match nothing here: rows without a method have odd numbers and rows with a memo
    // even ones.
    controller.choosePaymentMethod(std::nullopt);
    controller.setQueryText("team lunch");
    // The text is searched after a pause, measured on the test clock, so time has to be moved on
    // by hand. The lower-case query must find the memo "Team LUNCH", which every tenth row has: 30
    // rows.
    clock.advance(ExpenseTabController::kQueryDebounceMs);
    processEventsUntil([&] { return !controller.isLoading() && controller.expenseResults().size() == 30; });
    EXPECT_EQ(controller.expenseResults().size(), 30);

    const qint64 first = *controller.expenseResults().first().id;
    EXPECT_TRUE(controller.deleteExpense(first));
    // Not loading is also true before the new search has begun, so the expected size is part of
    // the wait.
    processEventsUntil([&] { return !controller.isLoading() && controller.expenseResults().size() == 29; });
    EXPECT_EQ(controller.expenseResults().size(), 29);
    // Counted past the text filter: one row of 300 is marked as deleted, and the other 299 are
    // untouched.
    EXPECT_EQ(liveCount("1"), 299);
}

TEST_F(DesktopExpenseWrapperSqliteTest, ASaveInTheSidePanelSearchesAgainAndKeepsTheScrollPosition) {
    const auto tab = open();
    ExpenseTabController& controller = tab->controller();
    QListView* rows = tab->resultPanel()->rowsView();
    ASSERT_TRUE(processEventsUntil([&] { return rows->verticalScrollBar()->maximum() > 0; }));
    // The middle of the list is neither end, so a reload that jumps to the top or the bottom would
    // be noticed.
    rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum() / 2);
    const int position = rows->verticalScrollBar()->value();
    ASSERT_GT(position, 0);

    // What the side panel does after a save: the row is written, then the
    // data version rises.
    Expense edited = controller.expenseResults().at(5);
    edited.store = QStringLiteral("Edited in the panel");
    const Result<void> updated = awaitTask(repository->update(edited));
    ASSERT_TRUE(updated.isSuccess()) << updated.message().toStdString();
    // Taken before the notification. The tab is idle at this point, so the wait needs a higher
    // generation to know that a new search ran.
    const int generation = controller.searchGeneration();
    notifyExpenseDataChanged(container);
    processEventsUntil([&] { return controller.searchGeneration() > generation && !controller.isLoading(); });
    EXPECT_EQ(controller.expenseResults().at(5).store, "Edited in the panel");
    // The controller and the list model are checked separately, because a reload could reach one
    // without the other. Only the store was edited, so the row is looked for at index 5 again.
    EXPECT_EQ(tab->resultPanel()->rowsModel()->expenseAt(5).store, "Edited in the panel");
    EXPECT_EQ(rows->verticalScrollBar()->value(), position);
}

}  // namespace
}  // namespace quillet::test
