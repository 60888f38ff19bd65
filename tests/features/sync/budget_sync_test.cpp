/*
 * Checks that the writes of the budget features reach their backend tables and leave the local
 * rows in the right sync state. A repository or service writes to the local database, the push
 * service sends the row, and on success the row is marked clean. settle() waits for pushes in
 * flight, so it belongs between a write and a look at the backend. Deletions are not part of that
 * count and are awaited by polling the backend. The cases cover pushing switched off, archived
 * months, category budgets and the whole life of a custom budget.
 */
#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/data/custom_budget_history_data_source.h"
#include "features/budget/domain/custom_budget_service.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/dashboard/domain/month_transition_service.h"
#include "services/category_service.h"
#include "features/sync/data/sync_push_service.h"

#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"
#include "support/temp_dir.h"
#include "sync_test_env.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::processEventsUntil;

// The budget's writes reach the backend through the push service installed
// on the local database, as start-up installs it.
class BudgetSyncTest : public test::SyncTestBase {
protected:
    void SetUp() override {
        SyncTestBase::SetUp();
        // The push service and the month transition test share this object, kept in a file of the
        // test's own.
        preferences = std::make_shared<Preferences>(tempFolder.file(QStringLiteral("prefs.json")));
        service = startPushService(preferences);
    }
    void TearDown() override {
        stopPushService(service);
        SyncTestBase::TearDown();
    }
    // Returns at once if nothing is being pushed, so it cannot tell a finished push from one that
    // never started; the row checks after it do that.
    void settle() { ASSERT_TRUE(processEventsUntil([this] { return service->inFlightCount() == 0; })); }

    test::TempDir tempFolder;
    std::shared_ptr<Preferences> preferences;
    std::unique_ptr<SyncPushService> service;
};

TEST_F(BudgetSyncTest, ASavedBudgetIsOneRecordAndItsHistoryAndSettingsRowsFollow) {
    BudgetRepositoryImpl repository;
    ASSERT_TRUE(repository.save(BudgetEntity{.monthlyBudget = 500000, .startDay = 25}).isSuccess());
    // Lets the first push finish, so that the update meets a record already on the backend. A
    // second insert would then show as two rows.
    settle();
    ASSERT_TRUE(repository.update(repository.getCurrent().value()->withMonthlyBudget(650000)).isSuccess());
    BudgetPeriodSettingsEntity settings;
    settings.id = QStringLiteral("5f0c8a8e-1d1b-4b9e-9a51-0f7e2b1c3d4e");
    settings.effectiveFrom = QDate(2025, 2, 25).startOfDay();
    settings.dailySeedAmount = 20000;
    ASSERT_TRUE(repository.savePeriodSettings(settings).isSuccess());
    settle();

    const std::vector<Json> budgets = cloudRows(QStringLiteral("sync_budgets"));
    ASSERT_EQ(budgets.size(), 1u);
    EXPECT_EQ(jsonNumber(budgets[0].value("monthly_budget", Json())), 650000);
    // One row for the saved 500000 and one for the update to 650000, while the budget itself stays
    // one record.
    EXPECT_EQ(cloudRows(QStringLiteral("sync_budget_history")).size(), 2u);
    const std::vector<Json> settingsRows = cloudRows(QStringLiteral("sync_budget_period_settings"));
    ASSERT_EQ(settingsRows.size(), 1u);
    EXPECT_EQ(jsonNumber(settingsRows[0].value("daily_seed_amount", Json())), 20000);
    // Pushed rows are clean again; nothing waits for the next sync.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM budget_history WHERE is_dirty = 1")).toInt(), 0);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM budget_period_settings WHERE is_dirty = 1")).toInt(), 0);
}

TEST_F(BudgetSyncTest, AWriteWhilePushingIsOffStaysDirtyForTheNextSync) {
    service->setSessionActive(false, userId);
    BudgetRepositoryImpl repository;
    ASSERT_TRUE(repository.save(BudgetEntity{.monthlyBudget = 500000}).isSuccess());
    // Nothing was sent, so this returns straight away and the dirty flags below are what remains
    // of the write.
    settle();
    EXPECT_TRUE(cloudRows(QStringLiteral("sync_budgets")).empty());
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM budgets")).toInt(), 1);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM budget_history")).toInt(), 1);
}

TEST_F(BudgetSyncTest, AnArchivedMonthReachesItsTableAndIsCleanAfterwards) {
    auto repository = std::make_shared<BudgetRepositoryImpl>();
    ASSERT_TRUE(repository->save(BudgetEntity{.monthlyBudget = 400000}).isSuccess());
    // Budgeting began before last month, so last month had this budget.
    db->execute(QStringLiteral("UPDATE budget_history SET created_at = '2020-01-01T00:00:00.000'"));
    db->execute(QStringLiteral("UPDATE budgets SET created_at = '2020-01-01T00:00:00.000'"));
    // Taken from the clock instead of a fixed date, because the transition compares the stored
    // month with the current one.
    const QDate lastMonth = Clock::current().now().date().addMonths(-1);
    // With last month as the one last checked, exactly one month is left to archive, hence the 1
    // below.
    preferences->setString(MonthTransitionService::kLastCheckedMonthKey, MonthTransitionService::toYearMonth(lastMonth));
    MonthTransitionService transition(repository, nullptr, preferences);
    ASSERT_EQ(transition.checkAndHandleMonthTransition().value(), 1);
    settle();

    const std::vector<Json> months = cloudRows(QStringLiteral("sync_monthly_budget_history"));
    ASSERT_EQ(months.size(), 1u);
    EXPECT_EQ(jsonNumber(months[0].value("budget", Json())), 400000);
    // No expense was recorded, so the whole budget of 400000 counts as saved.
    EXPECT_EQ(jsonNumber(months[0].value("saved", Json())), 400000);
    EXPECT_EQ(jsonString(months[0].value("status", Json())), QStringLiteral("saved"));
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM monthly_budget_history")).toInt(), 0);
    // The same cloud id on both sides is what ties the local row to its backend row in later
    // pushes.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT cloud_id FROM monthly_budget_history")).toString(),
              jsonString(months[0].value("cloud_id", Json())));
}

TEST_F(BudgetSyncTest, ACategoryBudgetChangeReachesItsHistoryTable) {
    // The category cache is static and may hold another test's rows. It is cleared here to read
    // this database, and again at the end for the next test.
    CategoryService::resetCacheForTesting();
    await(CategoryService::instance().updateCategoryBudget(QStringLiteral("food"), 120000));
    settle();
    const std::vector<Json> rows = cloudRows(QStringLiteral("sync_category_budget_history"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(jsonString(rows[0].value("category_id", Json())), QStringLiteral("food"));
    EXPECT_EQ(jsonNumber(rows[0].value("budget_amount", Json())), 120000);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM category_budget_history")).toInt(), 0);
    CategoryService::resetCacheForTesting();
}

TEST_F(BudgetSyncTest, ACustomBudgetAndItsHistoryReachTheirTablesThroughItsLife) {
    CustomBudgetService budgets(std::make_shared<ExpenseRepositoryImpl>());
    CustomBudgetEntity budget;
    budget.id = QStringLiteral("0c9a6f1e-2b7d-4e43-9d1a-5f8e3c2b1a70");
    budget.name = QStringLiteral("Trip");
    budget.amount = 300000;
    budget.categoryIds = {QStringLiteral("food")};
    budget.startDate = Clock::current().now().addMonths(-2).date().startOfDay();
    ASSERT_TRUE(budgets.createBudget(budget).isSuccess());
    settle();
    std::vector<Json> rows = cloudRows(QStringLiteral("sync_custom_budgets"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(jsonString(rows[0].value("cloud_id", Json())), budget.id);
    // The list travels as JSON text in one column, so it is compared as a string.
    EXPECT_EQ(jsonString(rows[0].value("category_ids", Json())), QStringLiteral("[\"food\"]"));
    ASSERT_EQ(cloudRows(QStringLiteral("sync_custom_budget_history")).size(), 1u);

    budget.amount = 350000;
    ASSERT_TRUE(budgets.updateBudget(budget, CustomBudgetApplyMode::currentPeriod).isSuccess());
    settle();
    rows = cloudRows(QStringLiteral("sync_custom_budgets"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(jsonNumber(rows[0].value("amount", Json())), 350000);
    // The new amount adds a history row beside the first one, while the budget row is updated in
    // place.
    EXPECT_EQ(cloudRows(QStringLiteral("sync_custom_budget_history")).size(), 2u);
    // Covers both conditions at once: no history row is waiting to be pushed, and none lacks the
    // id a later deletion needs.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM custom_budget_history WHERE is_dirty = 1 OR cloud_id IS NULL")).toInt(), 0);

    // A new start date replaces the history: the old rows are deleted there too.
    budget.startDate = budget.startDate.addDays(3);
    ASSERT_TRUE(budgets.updateBudget(budget, CustomBudgetApplyMode::nextPeriod).isSuccess());
    settle();
    // Deletes are not counted as pushes in flight: wait for them on the backend.
    const auto liveHistory = [this] {
        int live = 0;
        // Deleted rows stay in the table with deleted_at set, so counting rows alone would not
        // show the replacement. A missing field reads as null and counts as live.
        for (const Json& row : cloudRows(QStringLiteral("sync_custom_budget_history")))
            if (row.value("deleted_at", Json()).is_null()) ++live;
        return live;
    };
    EXPECT_TRUE(processEventsUntil([&] { return liveHistory() == 1; }));

    ASSERT_TRUE(budgets.deleteBudget(budget.id).isSuccess());
    EXPECT_TRUE(processEventsUntil([this] {
        const std::vector<Json> budgetRows = cloudRows(QStringLiteral("sync_custom_budgets"));
        return budgetRows.size() == 1u && !budgetRows[0].value("deleted_at", Json()).is_null();
    }));
    // The local row outlives the deletion and is still dirty, although the backend already shows
    // it as deleted.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM custom_budgets")).toInt(), 1);
}

TEST_F(BudgetSyncTest, AHistoryRowDeletedWhileItsFirstPushRunsEndsDeletedOnTheBackend) {
    CustomBudgetHistoryDataSource history;
    // The save returns while its push is still running, and the event loop is not run before the
    // deletion. That is what puts the deletion in the middle of the first push.
    history.save({.customBudgetId = QStringLiteral("b1"), .amount = 1000, .effectiveFrom = QDate(2025, 1, 1).startOfDay()});
    // The push is still under way: the row has no cloud id yet.
    ASSERT_TRUE(db->queryValue(QStringLiteral("SELECT cloud_id FROM custom_budget_history")).isNull());
    EXPECT_EQ(history.softDeleteAllForBudget(QStringLiteral("b1")), 1);
    settle();
    const std::vector<Json> rows = cloudRows(QStringLiteral("sync_custom_budget_history"));
    ASSERT_EQ(rows.size(), 1u);
    // Without a cloud id the deletion had no backend row to name, so it has to follow once the
    // push has produced one. Otherwise the row would stay live there.
    EXPECT_FALSE(rows[0].value("deleted_at", Json()).is_null());
}

}  // namespace
}  // namespace quillet
