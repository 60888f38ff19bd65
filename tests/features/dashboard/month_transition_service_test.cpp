/*
 * Checks that months which ended since the last check are archived with their budget and spending,
 * and that this happens once per month. A test moves the fake clock, saves a budget and stores a
 * last checked month in the preferences, then runs the service and reads the history table back.
 * The service shares its repository and preferences with the fixture, so what a test stores there
 * is what the service works from. The clock has to be set before each save and each check, because
 * it decides the month a budget starts in and which month counts as current.
 */
#include "features/dashboard/domain/month_transition_service.h"

#include "features/budget/data/budget_repository_impl.h"
#include "features/dashboard/data/monthly_budget_history_data_source.h"
#include "features/dashboard/domain/daily_budget_service.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/expense/data/expense_repository_impl.h"
#include "platform/prefs/preferences.h"

#include "../budget/budget_test_env.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

using test::at;

class MonthTransitionTest : public test::BudgetDatabaseTest {
protected:
    void SetUp() override {
        BudgetDatabaseTest::SetUp();
        preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
        repository = std::make_shared<BudgetRepositoryImpl>();
        service = std::make_shared<MonthTransitionService>(repository, std::make_shared<ExpenseRepositoryImpl>(), preferences);
    }
    // The stored month has the form "yyyy-MM", such as "2025-02".
    QString lastChecked() const { return preferences->stringValue(MonthTransitionService::kLastCheckedMonthKey); }
    // Counts soft-deleted rows as well, since the query has no test on deleted_at. An unchanged
    // count therefore also shows that no second row was added for a month.
    int archivedRows() { return db->queryValue(QStringLiteral("SELECT COUNT(*) FROM monthly_budget_history")).toInt(); }
    // The month must have a row that the data source returns, because the result is dereferenced
    // without a test. Use getByYearMonth directly to check that a month is absent.
    MonthlyBudgetHistory archived(int year, int month) { return *MonthlyBudgetHistoryDataSource().getByYearMonth(year, month); }

    // Declared before the preferences and the service, so it is destroyed after them and the
    // folder outlives the objects that use its file.
    test::TempDir folder;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<BudgetRepositoryImpl> repository;
    std::shared_ptr<MonthTransitionService> service;
};

// Each month is archived with its own budget and what it spent, as the
// phone shows it.
TEST_F(MonthTransitionTest, ArchivesEachEndedMonthWithItsBudgetAndSpending) {
    clock.setNow(at(2024, 11, 2));
    ASSERT_TRUE(repository->save(BudgetEntity{.monthlyBudget = 500000}).isSuccess());
    // The update is made in December, so November keeps 500,000 while December and the months
    // after it get 600,000.
    clock.setNow(at(2024, 12, 10));
    ASSERT_TRUE(repository->update(repository->getCurrent().value()->withMonthlyBudget(600000)).isSuccess());
    addExpense(520000, at(2024, 11, 20));
    addExpense(599999.5, test::lastMoment({2024, 12, 31}));  // rounds to 600,000
    // The first moment of January counts for January: it is the whole 100,000 expected below, and
    // December stays at 600,000.
    addExpense(100000, at(2025, 1, 1, 0));
    // Neither this expense nor the deleted one below counts as spending, otherwise January would
    // show more than 100,000.
    addExpense(50000, at(2025, 1, 5), QStringLiteral("food"), /*excluded=*/true);
    addExpense(70000, at(2025, 1, 6), QStringLiteral("food"), false, /*deleted=*/true);
    addExpense(80000, at(2025, 2, 1, 0));  // the current month is never archived
    preferences->setString(MonthTransitionService::kLastCheckedMonthKey, QStringLiteral("2024-11"));
    clock.setNow(at(2025, 2, 3));

    const Result<int> walked = service->checkAndHandleMonthTransition();
    ASSERT_TRUE(walked.isSuccess()) << walked.message().toStdString();
    // The walk starts at the stored month itself and stops before the current one: November,
    // December and January make 3.
    EXPECT_EQ(walked.value(), 3);
    EXPECT_EQ(lastChecked(), QStringLiteral("2025-02"));
    EXPECT_EQ(archived(2024, 11).toString(),
              QStringLiteral("MonthlyBudgetHistory(year: 2024, month: 11, budget: 500000, spent: 520000, status: MonthlyBudgetStatus.overspent)"));
    EXPECT_EQ(archived(2024, 11).status, MonthlyBudgetStatus::overspent);
    // Saved is budget minus spent and may be negative: 500,000 - 520,000 = -20,000.
    EXPECT_EQ(archived(2024, 11).saved, -20000);
    // Spending exactly the budget is achieved, neither saved nor overspent: 599,999.5 is rounded
    // to 600,000, which leaves 0.
    EXPECT_EQ(archived(2024, 12).status, MonthlyBudgetStatus::achieved);
    EXPECT_EQ(archived(2025, 1).spent, 100000);
    // January has no budget change of its own and uses December's: 600,000 - 100,000 = 500,000.
    EXPECT_EQ(archived(2025, 1).saved, 500000);
    EXPECT_EQ(archived(2025, 1).status, MonthlyBudgetStatus::saved);
    EXPECT_EQ(archivedRows(), 3);
    // Written as every personal change is: dirty, stamped, for the next sync.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM monthly_budget_history WHERE is_dirty = 1 AND updated_at IS NOT NULL")).toInt(), 3);

    // A month already archived is kept; one soft-deleted is archived again
    // under its old cloud id.
    db->execute(QStringLiteral("UPDATE monthly_budget_history SET cloud_id = 'cloud-dec', deleted_at = '2025-02-03T00:00:00.000', spent = 1 "
                               "WHERE year = 2024 AND month = 12"));
    // The 7 is a marker no real sum would give. If January were computed again, it would go back
    // to 100,000.
    db->execute(QStringLiteral("UPDATE monthly_budget_history SET spent = 7 WHERE year = 2025 AND month = 1"));
    preferences->setString(MonthTransitionService::kLastCheckedMonthKey, QStringLiteral("2024-12"));
    // The result counts the months walked, not the rows written: December is written again and
    // January is left alone, yet both count.
    EXPECT_EQ(service->checkAndHandleMonthTransition().value(), 2);
    EXPECT_EQ(archived(2024, 12).spent, 600000);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT cloud_id FROM monthly_budget_history WHERE year = 2024 AND month = 12 AND deleted_at IS NULL")).toString(),
              QStringLiteral("cloud-dec"));
    EXPECT_EQ(archived(2025, 1).spent, 7);
    // Still three rows with deleted ones included, so December's old row was revived instead of a
    // new one being inserted beside it.
    EXPECT_EQ(archivedRows(), 3);
}

struct KeyCase {
    const char* label;
    // No value means the key is removed before the check, as on a first start.
    std::optional<QString> stored;
    int wantWalked;
    const char* logFragment;  // empty: no warning expected
};

TEST_F(MonthTransitionTest, TheStoredMonthDecidesWhatIsWalked) {
    // The budget starts in November 2024, before the earliest month walked below, so a walked
    // month always has a budget to archive.
    clock.setNow(at(2024, 11, 1));
    ASSERT_TRUE(repository->save(BudgetEntity{.monthlyBudget = 500000}).isSuccess());
    clock.setNow(at(2025, 3, 15));
    const KeyCase cases[] = {
        {"first start", std::nullopt, 0, ""},
        {"same month", QStringLiteral("2025-03"), 0, ""},
        {"unreadable key counts as a first start", QStringLiteral("March 2025"), 0, "unreadable last_checked_month"},
        {"month 13", QStringLiteral("2025-13"), 0, "unreadable last_checked_month"},
        {"clock set back", QStringLiteral("2025-06"), 0, ""},
        {"one month", QStringLiteral("2025-02"), 1, ""},
        {"across the year", QStringLiteral("2024-12"), 3, ""},
    };
    // The cases share one database, so their order matters for the row count at the end.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.stored) preferences->setString(MonthTransitionService::kLastCheckedMonthKey, *c.stored);
        else preferences->remove(MonthTransitionService::kLastCheckedMonthKey);
        // Created inside the loop and before the call, so a warning from an earlier case can't
        // satisfy this one.
        test::LogCapture logs;
        const Result<int> walked = service->checkAndHandleMonthTransition();
        ASSERT_TRUE(walked.isSuccess()) << walked.message().toStdString();
        EXPECT_EQ(walked.value(), c.wantWalked);
        // The key ends at the current month in every case, even when it was unreadable or lay in
        // the future, so the next check starts from March.
        EXPECT_EQ(lastChecked(), QStringLiteral("2025-03"));
        if (*c.logFragment) EXPECT_TRUE(logs.contains(QString::fromLatin1(c.logFragment)));
    }
    // Only the walks of an ended month wrote rows, none for March.
    EXPECT_FALSE(MonthlyBudgetHistoryDataSource().getByYearMonth(2025, 3));
    // "one month" archives February. "across the year" then walks December, January and February
    // but adds only the first two, which gives 3 rows.
    EXPECT_EQ(archivedRows(), 3);
}

TEST_F(MonthTransitionTest, MonthsWithoutABudgetAreWalkedButNotArchived) {
    clock.setNow(at(2025, 3, 15));
    preferences->setString(MonthTransitionService::kLastCheckedMonthKey, QStringLiteral("2025-01"));
    // January and February are walked with no budget saved at all.
    EXPECT_EQ(service->checkAndHandleMonthTransition().value(), 2);
    ASSERT_TRUE(repository->save(BudgetEntity{.monthlyBudget = 0}).isSuccess());
    // The key is set back so that the same two months are walked again, this time with a budget of
    // 0 stored.
    preferences->setString(MonthTransitionService::kLastCheckedMonthKey, QStringLiteral("2025-01"));
    EXPECT_EQ(service->checkAndHandleMonthTransition().value(), 2);
    EXPECT_EQ(archivedRows(), 0);
}

TEST_F(MonthTransitionTest, AnUnknownStatusReadsAsUnknown) {
    // Inserted straight into the table to get a status text that matches no known value. Reading
    // it must give a usable entry instead of failing.
    db->insert(QStringLiteral("monthly_budget_history"),
               Row{{"year", 2025}, {"month", 1}, {"budget", 10}, {"spent", 0}, {"saved", 10}, {"status", "great"}});
    EXPECT_EQ(archived(2025, 1).status, MonthlyBudgetStatus::unknown);
    EXPECT_EQ(toString(MonthlyBudgetStatus::saved), QStringLiteral("MonthlyBudgetStatus.saved"));
}

TEST_F(MonthTransitionTest, TheDashboardArchivesBeforeItComputesToday) {
    clock.setNow(at(2025, 1, 20));
    ASSERT_TRUE(repository->save(BudgetEntity{.monthlyBudget = 310000}).isSuccess());
    preferences->setString(MonthTransitionService::kLastCheckedMonthKey, QStringLiteral("2025-01"));
    clock.setNow(at(2025, 2, 1));
    // The constructor alone runs the month check and loads the budget. No intent is sent before
    // the expectations below, so the clock must already stand in February here.
    DashboardViewModel dashboard({.dailyBudget = std::make_shared<DailyBudgetService>(repository), .monthTransition = service});
    EXPECT_EQ(archivedRows(), 1);
    EXPECT_EQ(lastChecked(), QStringLiteral("2025-02"));
    EXPECT_TRUE(std::holds_alternative<DashboardLoaded>(dashboard.state()));

    // A refresh in the next month only fetches today's budget again.
    clock.setNow(at(2025, 3, 2));
    // February has ended by now, but a refresh doesn't run the month check, so the row count and
    // the stored month stay as they were.
    dashboard.onIntent(RefreshDashboard{});
    EXPECT_EQ(archivedRows(), 1);
    EXPECT_EQ(lastChecked(), QStringLiteral("2025-02"));
    EXPECT_EQ(std::get<DashboardLoaded>(dashboard.state()).rarivOrazuv.date, at(2025, 3, 2));
}

}  // namespace
}  // namespace quillet
