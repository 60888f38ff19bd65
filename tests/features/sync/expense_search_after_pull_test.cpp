// The whole road of a phone's expense to the search page: pulled from the
// development backend into the local database, found by its store on the
// page Ctrl+F opens, and opened from there.
#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/shell/shell_providers.h"
#include "features/expense_search/presentation/desktop/expense_search_screen.h"
#include "features/expense_search/presentation/expense_search_controller.h"
#include "features/expense_search/presentation/expense_search_results_model.h"
#include "features/main/presentation/desktop_expense_add_route.h"
#include "features/sync/data/sync_repository.h"
#include "platform/prefs/preferences.h"
#include "support/await_task.h"
#include "support/temp_dir.h"
#include "sync_test_env.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Joins three parts: a simulated phone that writes to the backend, a SyncRepository that pulls
// into the local database, and a real navigator in a window that shows the search page. The page
// is opened only after the pull, so what it finds has come through the local database.
class ExpenseSearchAfterPullTest : public test::SyncTestBase {
protected:
    void SetUp() override {
        SyncTestBase::SetUp();
        preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
        repository = std::make_shared<SyncRepository>(
            SyncRepository::Dependencies{client.get(), [] { return kDeviceId; }, [this] { return db; }, preferences});
        phone = phoneOfTheUser();
        // The pages get the same preferences object as the sync repository, not one of their own.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{sharedPreferencesProvider.overrideWithValue(preferences)});
        window.resize(1100, 800);
        navigator = new DesktopNavigator(*container, DesktopScreenRegistry().factory(), nullptr, &window);
        navigator->resize(1100, 800);
        window.show();
    }
    void TearDown() override {
        // The navigator was built on the container, so it goes first. Deleting it by hand also
        // takes it off its parent window, which therefore does not delete it again.
        delete navigator;
        container.reset();
        repository.reset();
        SyncTestBase::TearDown();
    }

    // Returns null when another page is on top, so callers check the pointer first.
    ExpenseSearchScreen* openSearch() {
        // What Ctrl+F opens; the scaffold below it needs a signed-in session.
        navigator->go(desktopSearchLocation(*container));
        auto* screen = qobject_cast<ExpenseSearchScreen*>(navigator->topScreen());
        // Both conditions are needed: before the first search starts, the page is not loading
        // either.
        if (screen) test::processEventsUntil([&] { return screen->controller().hasSearched() && !screen->controller().isLoading(); });
        return screen;
    }

    test::TempDir folder;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<SyncRepository> repository;
    std::unique_ptr<test::PhoneSimulator> phone;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    DesktopNavigator* navigator = nullptr;
};

TEST_F(ExpenseSearchAfterPullTest, AnEmptyLedgerShowsTheEmptyView) {
    ExpenseSearchScreen* screen = openSearch();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(navigator->currentLocation(), QStringLiteral("/expense/search?types=all"));
    EXPECT_FALSE(screen->controller().hasResults());
    // Visibility is asked relative to the screen, so the result does not depend on the state of
    // the window around it.
    EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("searchEmptyTitle"))->isVisibleTo(screen));
}

TEST_F(ExpenseSearchAfterPullTest, APulledExpenseIsFoundByItsStoreAndOpens) {
    const qint64 today = QDateTime::currentDateTime().toMSecsSinceEpoch();
    await(phone->writeRow(QStringLiteral("sync_expenses"),
                                Json{{"store", "Blue Bottle Coffee"}, {"amount", 6500.0}, {"category_id", "food"}, {"date", today}}));
    // 3600000 ms is one hour, so this expense is the older of the two.
    await(phone->writeRow(QStringLiteral("sync_expenses"),
                                Json{{"store", "Mart"}, {"amount", 32000.0}, {"category_id", "food"}, {"date", today - 3600000}}));
    ASSERT_TRUE(await(repository->pullAll()).isSuccess());

    ExpenseSearchScreen* screen = openSearch();
    ASSERT_NE(screen, nullptr);
    // Nothing is typed yet, so both pulled expenses are listed.
    ASSERT_EQ(screen->controller().results().size(), 2);

    auto* field = screen->findChild<QLineEdit*>(QStringLiteral("searchQueryField"));
    QTest::keyClicks(field, QStringLiteral("bottle"));
    // Right after typing the old list of two may still stand, so the wait is for the count to fall
    // to one and for loading to end.
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->controller().results().size() == 1 && !screen->controller().isLoading(); }));
    EXPECT_EQ(screen->controller().results()[0].store, QStringLiteral("Blue Bottle Coffee"));

    // One expense is left after the search, so the list is a header at row 0 and the expense at
    // row 1.
    const int row = 1;  // below the day header
    ASSERT_NE(screen->resultsModel()->expenseAt(row), nullptr);
    // This is the local database id, copied before the page changes; the opened address is built
    // from it.
    const qint64 id = *screen->resultsModel()->expenseAt(row)->id;
    screen->openRow(row);
    // Depth 2 means that the expense lies on top of the search page, which is still there to go
    // back to.
    ASSERT_TRUE(test::processEventsUntil([&] { return navigator->depth() == 2; }));
    EXPECT_EQ(navigator->currentLocation(), QStringLiteral("/expense/%1").arg(id));
}

}  // namespace
}  // namespace quillet
