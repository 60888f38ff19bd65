/*
 * Saves one expense through the entry screen, without a main window, and checks three effects: the
 * result given to the close handler, the raised data version and the row at the backend. The
 * fixture writes a session, starts the push service and replaces the categories before the test
 * builds the screen. Stopping the service is a step of the test itself, because the backend rows
 * are read right after it.
 */
#include "core/shell/shell_providers.h"
#include "features/expense/presentation/entry/expense_entry_screen.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/sync/data/sync_push_service.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "sync_test_env.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::awaitTask;

class ExpenseEntryScreenSyncTest : public test::SyncTestBase {
protected:
    void SetUp() override {
        SyncTestBase::SetUp();
        writeDesktopSession();
        service = startPushService();
        // The cache is static and outlives a single test. It is emptied here and again in
        // TearDown(), or the screen could be given categories that are no longer in the table.
        CategoryService::resetCacheForTesting();
        db->execute(QStringLiteral("DELETE FROM categories"));
        db->insert(QStringLiteral("categories"),
                   Row{{"id", "food"}, {"name", "식비"}, {"emoji", "restaurant"}, {"sortOrder", 0}, {"isDefault", 1}});
    }
    void TearDown() override {
        // Stopped ahead of the base class, so that no push is running while the base takes down
        // what it set up.
        if (service) stopPushService(service);
        CategoryService::resetCacheForTesting();
        SyncTestBase::TearDown();
    }
    std::unique_ptr<SyncPushService> service;
};

TEST_F(ExpenseEntryScreenSyncTest, ASavedEntryReachesTheBackendAndClosesWithTrue) {
    auto preferences = std::make_shared<Preferences>(QDir::temp().filePath(QStringLiteral("entry-sync-prefs.json")));
    ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(preferences)}};
    // A list and not a single value, so that the check also counts the calls: closing twice would
    // give two entries and fail.
    std::vector<QVariant> closed;
    ExpenseEntryScreen screen(container, {});
    screen.setCloseHandler([&](const QVariant& result) { closed.push_back(result); });
    // Gives work queued while the screen was built a chance to run before the first intent.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    awaitTask(screen.viewModel().onIntent(expense_entry::UpdateStore{QStringLiteral("Bakery")}));
    awaitTask(screen.viewModel().onIntent(expense_entry::UpdateAmount{3200}));
    awaitTask(screen.viewModel().onIntent(expense_entry::SelectCategory{QStringLiteral("food")}));
    // Read after the edits and just before the save, so that the step of one belongs to the save
    // alone.
    const int version = container.read(expenseDataVersionProvider);

    awaitTask(screen.onSaveTapped());
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(closed, std::vector<QVariant>{QVariant(true)});
    EXPECT_EQ(container.read(expenseDataVersionProvider), version + 1);
    stopPushService(service);  // waits for the push
    const std::vector<Json> rows = cloudRows(QStringLiteral("sync_expenses"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(jsonString(rows[0].value("store", Json())), QStringLiteral("Bakery"));
}

}  // namespace
}  // namespace quillet
