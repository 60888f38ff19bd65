/*
 * Runs the dashboard view model over the test database with one stored fixed expense and reads the
 * outcome from three sides: the view model's state, the rows in the expenses table and the
 * captured log. SetUp saves the budget and the rent before the container first builds the view
 * model, because that build starts the load. Both tests then process events until the state is
 * loaded.
 */
#include "features/budget/data/budget_repository_impl.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/expense/data/fixed_expense_repository_impl.h"
#include "core/shell/shell_providers.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"

#include "../budget/budget_test_env.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

// The dashboard registers the month's fixed expenses when it is made, before
// it computes today's budget.
class DashboardFixedExpenseRegistrationTest : public test::BudgetDatabaseTest {
protected:
    void SetUp() override {
        BudgetDatabaseTest::SetUp();
        ASSERT_TRUE(BudgetRepositoryImpl().save(BudgetEntity{.monthlyBudget = 300000}).isSuccess());
        // Due today and counted in the budget.
        FixedExpense rent = FixedExpense::create(50000, QStringLiteral("housing"), std::nullopt, QStringLiteral("Rent"), 15);
        rent.isExcludedFromBudget = false;
        ASSERT_TRUE(FixedExpenseRepositoryImpl(std::make_shared<FixedExpenseDataSource>()).save(rent).isSuccess());
    }
    std::shared_ptr<DashboardViewModel> dashboard() { return container.read(dashboardViewModelProvider); }
    int registrations() { return db->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE deleted_at IS NULL")).toInt(); }

    // Members are built in this order: the preferences need the folder's path and the container's
    // override needs the preferences, so the three cannot be reordered.
    test::TempDir folder;
    std::shared_ptr<Preferences> preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
    ProviderContainer container{std::vector<Override>{sharedPreferencesProvider.overrideWithValue(preferences)}};
};

TEST_F(DashboardFixedExpenseRegistrationTest, TheFirstLoadRegistersBeforeTodaysBudgetAndARefreshDoesNotRegisterAgain) {
    test::LogCapture log;
    const std::shared_ptr<DashboardViewModel> viewModel = dashboard();
    ASSERT_TRUE(test::processEventsUntil([&] { return std::holds_alternative<DashboardLoaded>(viewModel->state()); }));
    EXPECT_EQ(registrations(), 12);
    const DashboardLoaded& loaded = std::get<DashboardLoaded>(viewModel->state());
    EXPECT_EQ(loaded.rarivOrazuv.spentToday, 50000);
    const qsizetype registered = log.lines().indexOf(QStringLiteral("[AutoReg] refill 완료: 12건"));
    // indexOf gives -1 for a missing line, and -1 would pass the order check below, so the index
    // is tested first.
    ASSERT_GE(registered, 0);
    EXPECT_LT(registered, log.lines().indexOf(QStringLiteral("[RarivOrazuv] === 예산 계산 결과 ===")));

    // The refresh is finished when onIntent returns, so the counts are read without processing
    // events: the budget line has come twice by now, the registration line still once.
    viewModel->onIntent(RefreshDashboard{});
    EXPECT_EQ(log.count(QStringLiteral("[AutoReg] refill 완료")), 1);
    EXPECT_EQ(log.count(QStringLiteral("[RarivOrazuv] === 예산 계산 결과 ===")), 2);
    EXPECT_TRUE(std::holds_alternative<DashboardLoaded>(viewModel->state()));
}

TEST_F(DashboardFixedExpenseRegistrationTest, AFailedRegistrationIsLoggedAndTheDashboardLoadsAnyway) {
    // With just this table gone the registration fails, while the budget and the expenses can
    // still be read.
    db->execute(QStringLiteral("DROP TABLE fixed_expenses"));
    test::LogCapture log;
    const std::shared_ptr<DashboardViewModel> viewModel = dashboard();
    ASSERT_TRUE(test::processEventsUntil([&] { return std::holds_alternative<DashboardLoaded>(viewModel->state()); }));
    EXPECT_TRUE(log.contains(QStringLiteral("[Dashboard] 고정지출 자동 등록 실패: ")));
    EXPECT_EQ(registrations(), 0);
}

}  // namespace
}  // namespace quillet
