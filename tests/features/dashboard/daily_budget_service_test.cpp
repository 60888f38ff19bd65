/*
 * Checks the daily budget: the pure calculation for the three budget modes, the figures and texts
 * derived from its result, the recovery guide for an overspent day, and the service that gathers
 * today's numbers from the database. The pure tests pass the cycle, the date and the amounts
 * spent, so they need neither clock nor tables. The database tests fix the clock at 11 June 2025,
 * 15:00 and reuse the numbers of the worked example. Amounts are whole numbers, so many cases sit
 * at the edge of rounding or of zero.
 */
#include "features/dashboard/domain/daily_budget_service.h"

#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/expense/data/expense_repository_impl.h"

#include "../budget/budget_test_env.h"
#include "support/log_capture.h"

namespace quillet {
namespace {

using test::at;

// June 2025 with start day 1: 30 days.
BudgetCycle june() { return BudgetCycleService::cycleContaining(at(2025, 6, 15), 1); }

// One row of the table below: the inputs first, then the expected results, which start with
// "want".
struct DayCase {
    const char* label;
    BudgetMode mode;
    // The fixed amount per day. Monthly mode has none, and 0 is treated as not set.
    std::optional<qint64> seed;
    qint64 budget;
    int day;  // of June
    // Spent in the cycle before today; the calculation receives it added to today's spending.
    qint64 spentBefore;
    qint64 spentToday;
    // The day's limit before it is raised to zero, so it can be negative.
    qint64 wantRaw;
    qint64 wantLimit;
    // In monthly mode this is the limit after the cut at zero minus today's spending, in rolling
    // mode the raw limit minus today's spending, so an old debt stays visible.
    qint64 wantRemaining;
    // The budget of the days before today minus what was spent on them; today's spending does not
    // enter.
    qint64 wantSaved;
};

TEST(DailyBudgetServiceTest, EachModeAtTheStartMiddleAndLastDay) {
    const BudgetMode monthly = BudgetMode::monthly, fixed = BudgetMode::dailyFixed, rolling = BudgetMode::dailyCumulative;
    // Day 11 has 10 days behind it and 20 left, today included. Monthly spreads the rest: (600000
    // - 220000) / 20 = 19000. Fixed gives 20000 whatever was spent. Rolling adds up the days so
    // far: 11 * 20000 - 230000 = -10000. Halves round away from zero, so 10 / 20 gives 1 and -10 /
    // 20 gives -1. Without a seed, 600015 / 30 = 20000.5 becomes a limit of 20001, but the savings
    // use the unrounded amount: 10 * 20000.5 = 200005.
    const DayCase cases[] = {
        {"monthly first day", monthly, {}, 600000, 1, 0, 0, 20000, 20000, 20000, 0},
        {"monthly worked example", monthly, {}, 600000, 11, 220000, 15000, 19000, 19000, 4000, -20000},
        {"monthly today overspent", monthly, {}, 600000, 11, 220000, 25000, 19000, 19000, -6000, -20000},
        {"monthly month overspent", monthly, {}, 600000, 11, 650000, 5000, -2500, 0, -5000, -450000},
        {"monthly last day", monthly, {}, 600000, 30, 590000, 0, 10000, 10000, 10000, -10000},
        {"monthly half up", monthly, {}, 600000, 11, 599990, 0, 1, 1, 1, -399990},
        {"monthly half down", monthly, {}, 600000, 11, 600010, 0, -1, 0, 0, -400010},
        {"fixed first day", fixed, 20000, 600000, 1, 0, 0, 20000, 20000, 20000, 0},
        {"fixed today overspent", fixed, 20000, 600000, 11, 230000, 25000, 20000, 20000, -5000, -30000},
        {"fixed month overspent", fixed, 20000, 600000, 11, 700000, 0, 20000, 20000, 20000, -500000},
        {"fixed last day", fixed, 20000, 600000, 30, 0, 0, 20000, 20000, 20000, 580000},
        {"fixed without seed", fixed, 0, 600015, 11, 0, 0, 20001, 20001, 20001, 200005},
        {"rolling first day", rolling, 20000, 600000, 1, 0, 0, 20000, 20000, 20000, 0},
        {"rolling worked example", rolling, 20000, 600000, 11, 230000, 5000, -10000, 0, -15000, -30000},
        {"rolling debt before spending", rolling, 20000, 600000, 11, 230000, 0, -10000, 0, -10000, -30000},
        {"rolling saved up", rolling, 20000, 600000, 11, 100000, 0, 120000, 120000, 120000, 100000},
        {"rolling last day", rolling, 20000, 600000, 30, 590000, 0, 10000, 10000, 10000, -10000},
    };
    for (const DayCase& c : cases) {
        const DailyBudgetEntity e = DailyBudgetService::computeDailyBudget(
            june(), c.seed, c.mode, c.budget, c.spentBefore + c.spentToday, at(2025, 6, c.day, 15), c.spentToday);
        EXPECT_EQ(e.baseDailyLimitRaw, c.wantRaw) << c.label;
        EXPECT_EQ(e.dailyLimit, c.wantLimit) << c.label;
        EXPECT_EQ(e.remainingBudget, c.wantRemaining) << c.label;
        EXPECT_EQ(e.savedAmount, c.wantSaved) << c.label;
        EXPECT_EQ(e.monthlySpent, c.spentBefore + c.spentToday) << c.label;
        // Not cut at zero: the overspent monthly case gives 600000 - 655000 = -55000.
        EXPECT_EQ(e.remainingMonthlyBudget, c.budget - c.spentBefore - c.spentToday) << c.label;
        // Today counts as a remaining day, so the 11th gives 20 and the 30th gives 1, which keeps
        // the division by days left away from zero.
        EXPECT_EQ(e.remainingDays, 31 - c.day) << c.label;
        EXPECT_EQ(e.cycleLength, 30) << c.label;
        EXPECT_EQ(e.availableLivingExpense, c.budget) << c.label;
        EXPECT_EQ(e.isDailyMode, c.mode != monthly) << c.label;
        EXPECT_EQ(e.isCumulativeMode, c.mode == rolling) << c.label;
    }
}

TEST(DailyBudgetServiceTest, WorkedExampleGettersAndText) {
    const DailyBudgetEntity e =
        DailyBudgetService::computeDailyBudget(june(), std::nullopt, BudgetMode::monthly, 600000, 235000, at(2025, 6, 11, 15), 15000, 7000);
    EXPECT_EQ(e.originalDailyBudget(), 20000);
    // What is left of the month against what an even pace would leave: 600000 - 235000 = 365000,
    // over 20 days at 20000 = 400000, gives 0.9125.
    EXPECT_DOUBLE_EQ(e.realTimeBudgetRatio(), 0.9125);
    EXPECT_EQ(e.realTimeBudgetLevel(), BudgetLevel::caution);
    EXPECT_DOUBLE_EQ(e.usageRate(), 15000.0 / 19000.0);
    EXPECT_EQ(e.totalFixedExpense, 7000);
    EXPECT_EQ(e.remainingBudget, 4000);  // the fixed total changes nothing else
    EXPECT_EQ(DailyBudgetService::calculateRecoveryGuide(e), std::nullopt);
    EXPECT_TRUE(e.toString().startsWith(QStringLiteral("DailyBudgetEntity(date: 2025-06-11T15:00:00.000, dailyLimit: 19000, ")));
    EXPECT_TRUE(e.toString().endsWith(QStringLiteral("dailySeedAmount: null, isCumulativeMode: false, baseDailyLimitRaw: 19000)")));

    struct Level { qint64 remainingMonthly; BudgetLevel want; };
    // Measured against the same 400000: 600000 is a ratio of 1.5, 400000 is exactly 1 and already
    // moderate, 200000 is exactly 0.5 and still caution, and one less is danger.
    const Level levels[] = {{600000, BudgetLevel::comfortable}, {400000, BudgetLevel::moderate},
                            {200000, BudgetLevel::caution}, {199999, BudgetLevel::danger}, {-5000, BudgetLevel::danger}};
    for (const Level& level : levels) {
        DailyBudgetEntity copy = e;
        copy.remainingMonthlyBudget = level.remainingMonthly;
        EXPECT_EQ(copy.realTimeBudgetLevel(), level.want) << level.remainingMonthly;
    }
}

TEST(DailyBudgetServiceTest, RecoveryGuides) {
    struct Case {
        const char* label;
        BudgetMode mode;
        std::optional<qint64> seed;
        int day;
        qint64 spentBefore;
        qint64 spentToday;
        std::optional<RecoveryGuide> want;
    };
    // The first two numbers are the days after today and the amount for each. In the monthly
    // example 355000 / 19 gives 18684; the rolling one has 365000 / 19 = 19210.5 and drops the
    // fraction. The third is, in rolling mode, the debt in whole daily amounts, rounded up: 380000
    // / 20000 = 19 for the deep debt, and 5000 / 20000 counts as 1. Spending exactly the limit of
    // 19000 is not overspending, so there is no guide.
    const Case cases[] = {
        {"monthly worked example", BudgetMode::monthly, {}, 11, 220000, 25000, RecoveryGuide{19, 18684, 1, false}},
        {"monthly month overspent", BudgetMode::monthly, {}, 11, 650000, 5000, RecoveryGuide{19, 0, 1, false}},
        {"monthly last day", BudgetMode::monthly, {}, 30, 590000, 20000, RecoveryGuide{0, 0, 999, false}},
        {"fixed daily never", BudgetMode::dailyFixed, 20000, 11, 0, 25000, std::nullopt},
        {"rolling worked example", BudgetMode::dailyCumulative, 20000, 11, 230000, 5000, RecoveryGuide{19, 19210, 1, true}},
        {"rolling deep debt", BudgetMode::dailyCumulative, 20000, 11, 600000, 0, RecoveryGuide{19, 0, 19, true}},
        {"rolling last day", BudgetMode::dailyCumulative, 20000, 30, 600000, 5000, RecoveryGuide{0, 0, 1, true}},
        {"not overspent", BudgetMode::monthly, {}, 11, 220000, 19000, std::nullopt},
    };
    for (const Case& c : cases) {
        const DailyBudgetEntity e = DailyBudgetService::computeDailyBudget(june(), c.seed, c.mode, 600000, c.spentBefore + c.spentToday,
                                                                           at(2025, 6, c.day, 15), c.spentToday);
        EXPECT_EQ(DailyBudgetService::calculateRecoveryGuide(e), c.want) << c.label;
    }
    // A rolling entity without its per-day amount cannot say how long.
    DailyBudgetEntity seedless = DailyBudgetService::computeDailyBudget(june(), 20000, BudgetMode::dailyCumulative, 600000, 300000,
                                                                        at(2025, 6, 11, 15), 0);
    // Cleared after the calculation, so the entity is still in debt (220000 - 300000 = -80000) and
    // the missing amount alone decides the result.
    seedless.dailySeedAmount = std::nullopt;
    EXPECT_EQ(DailyBudgetService::calculateRecoveryGuide(seedless), (RecoveryGuide{0, 0, 999, true}));
}

class DailyBudgetTodayTest : public test::BudgetDatabaseTest {
protected:
    // The test and the service share one budget repository, so what a test saves is what the
    // service reads. The clock is set after the base SetUp().
    void SetUp() override {
        BudgetDatabaseTest::SetUp();
        clock.setNow(at(2025, 6, 11, 15));
        repository = std::make_shared<BudgetRepositoryImpl>();
        service = std::make_shared<DailyBudgetService>(repository, std::make_shared<ExpenseRepositoryImpl>());
    }
    std::shared_ptr<BudgetRepositoryImpl> repository;
    std::shared_ptr<DailyBudgetService> service;
};

TEST_F(DailyBudgetTodayTest, CountsOnlyWhatTheBudgetIncludesUpToTheEndOfToday) {
    ASSERT_TRUE(repository->save(BudgetEntity{.monthlyBudget = 600000}).isSuccess());
    addExpense(100000, at(2025, 6, 1, 0));
    addExpense(119999.5, at(2025, 6, 10, 23));  // rounds to 120,000
    addExpense(10000, at(2025, 6, 11, 0));
    addExpense(5000, at(2025, 6, 11, 22), QStringLiteral("cafe"));
    addExpense(50000, at(2025, 6, 11, 9), QStringLiteral("food"), /*excluded=*/true);
    addExpense(30000, at(2025, 6, 5), QStringLiteral("food"), false, /*deleted=*/true);
    addExpense(40000, at(2025, 6, 12, 0));  // booked ahead
    addExpense(99999, test::lastMoment({2025, 5, 31}));
    // Has to exist before the calculation, whose log lines are checked below.
    test::LogCapture logs;

    const Result<DailyBudgetEntity> today = service->calculateTodayBudget();
    ASSERT_TRUE(today.isSuccess()) << today.message().toStdString();
    // The day is taken whole: the expense at 22:00 counts although the clock says 15:00, so 10000
    // + 5000.
    EXPECT_EQ(today.value().spentToday, 15000);
    // 100000 + 120000 + 15000. The excluded, the deleted, tomorrow's and May's expenses are left
    // out.
    EXPECT_EQ(today.value().monthlySpent, 235000);
    EXPECT_EQ(today.value().dailyLimit, 19000);
    EXPECT_EQ(today.value().remainingBudget, 4000);
    EXPECT_EQ(today.value().date, at(2025, 6, 11, 15));
    EXPECT_TRUE(logs.contains(QStringLiteral("[RarivOrazuv] === 예산 계산 결과 ===")));
    EXPECT_TRUE(logs.contains(QStringLiteral("[RarivOrazuv] cycle=2025-06-01")));

    // The settings in effect limit the categories and set the mode.
    BudgetPeriodSettingsEntity settings;
    settings.id = QStringLiteral("s1");
    settings.effectiveFrom = at(2025, 6, 1, 0);
    settings.includedCategoryIds = QStringList{QStringLiteral("food")};
    settings.dailySeedAmount = 20000;
    ASSERT_TRUE(repository->savePeriodSettings(settings).isSuccess());
    // Without the cafe expense both sums fall by 5000. The seed switches to the fixed mode: 20000
    // - 10000 leaves 10000, whereas a rolling limit would be 11 * 20000 - 220000 = 0.
    const DailyBudgetEntity filtered = service->calculateTodayBudget().value();
    EXPECT_EQ(filtered.spentToday, 10000);
    EXPECT_EQ(filtered.monthlySpent, 230000);
    EXPECT_TRUE(filtered.isDailyMode);
    EXPECT_EQ(filtered.dailyLimit, 20000);
    EXPECT_EQ(filtered.remainingBudget, 10000);
}

TEST_F(DailyBudgetTodayTest, WithoutABudgetTheDashboardGetsTheNoBudgetTexts) {
    // A missing budget row and a budget of 0 are both failures, but with different messages.
    EXPECT_EQ(service->calculateTodayBudget().message(), QStringLiteral("예산이 설정되지 않았습니다"));
    ASSERT_TRUE(repository->save(BudgetEntity{.monthlyBudget = 0}).isSuccess());
    EXPECT_EQ(service->calculateTodayBudget().message(), QStringLiteral("NO_BUDGET_MODE"));

    // No expense repository: nothing counts as spent.
    ASSERT_TRUE(repository->update(repository->getCurrent().value()->withMonthlyBudget(300000)).isSuccess());
    const DailyBudgetEntity bare = DailyBudgetService(repository).calculateTodayBudget().value();
    EXPECT_EQ(bare.monthlySpent, 0);
    EXPECT_EQ(bare.dailyLimit, 15000);  // 300,000 over the 20 days left

    // The other services are left out, and the dashboard still reaches its loaded state. No
    // expenses are stored, so the limit equals that of the bare service.
    DashboardViewModel dashboard({.dailyBudget = service});
    const auto* loaded = std::get_if<DashboardLoaded>(&dashboard.state());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->rarivOrazuv.dailyLimit, 15000);
}

}  // namespace
}  // namespace quillet
