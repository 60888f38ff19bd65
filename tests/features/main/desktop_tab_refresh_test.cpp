/*
 * Checks against a database that one data change makes the dashboard tab reload the expense list
 * once. The row is inserted before the list is first read, so that load ends at data version 1;
 * after the notification a first refresh does the work, a second returns false, and the version
 * must stop at 2.
 */
#include "core/database/database.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/expense/presentation/expense_list_view_model.h"
#include "features/main/presentation/desktop_tab_refresh.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Gives -1 until a list is loaded, which no waiting condition below can take for a version.
int dataVersionOf(const ExpenseListViewModel& list) {
    if (const auto* loaded = std::get_if<ExpenseListLoaded>(&list.state())) return loaded->dataVersion;
    return -1;
}

TEST(DesktopTabRefreshTest, TheDashboardTabRefreshesTheExpenseListOncePerDataVersion) {
    test::DatabaseTestEnv env;
    const std::shared_ptr<Database> db = test::awaitTask(ExpenseDatabase::instance().database());
    FakeClock clock{QDateTime(QDate(2026, 3, 11), QTime(15, 0))};
    db->insert(QStringLiteral("expenses"), Row{{"store", "shop"}, {"amount", 100.0}, {"categoryId", "food"},
                                               {"date", QDateTime(QDate(2026, 3, 9), QTime(12, 0)).toMSecsSinceEpoch()}});
    ProviderContainer container;
    const std::shared_ptr<ExpenseListViewModel> list = container.read(expenseListViewModelProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return dataVersionOf(*list) == 1; }));

    notifyExpenseDataChanged(container);
    EXPECT_TRUE(refreshDesktopTabIfNeeded(container, 0));
    EXPECT_FALSE(refreshDesktopTabIfNeeded(container, 0));  // nothing changed since
    ASSERT_TRUE(test::processEventsUntil([&] { return dataVersionOf(*list) == 2; }));
    // The condition is never true, so events run for the whole limit of 50, giving a surplus
    // reload the time to show up as version 3.
    test::processEventsUntil([] { return false; }, 50);
    EXPECT_EQ(dataVersionOf(*list), 2);
}

}  // namespace
}  // namespace quillet
