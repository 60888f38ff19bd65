/*
 * Checks how stored no-spend days and the statistics row turn into savings figures and into the
 * encouragement shown after days over budget. Tests write the tables directly, then ask the
 * services, which read through two repositories shared by the fixture. The fixed clock decides
 * what counts as today and as the current month. The last test runs the same data through the
 * dashboard view model, to see that both results reach its loaded state.
 */
#include "features/challenge/data/challenge_data_sources.h"
#include "features/challenge/domain/celebration_service.h"
#include "features/challenge/domain/savings_calculator_service.h"
#include "features/challenge/domain/streak_tracking_service.h"

#include "features/budget/data/budget_repository_impl.h"
#include "features/dashboard/domain/daily_budget_service.h"
#include "features/dashboard/presentation/dashboard_view_model.h"

#include "../budget/budget_test_env.h"

namespace quillet {
namespace {

using test::at;

// The tables as a pull from the phone leaves them.
class ChallengeTest : public test::BudgetDatabaseTest {
public:
    void SetUp() override {
        BudgetDatabaseTest::SetUp();
        // Makes 10 June 2025, 20:00 the present: the current month is June, and "today" in the
        // celebration cases is the 10th.
        clock.setNow(at(2025, 6, 10, 20));
        days = std::make_shared<NoSpendDayRepositoryImpl>();
        streaks = std::make_shared<StreakRepositoryImpl>();
        savings = std::make_unique<SavingsCalculatorService>(days, std::make_shared<StreakTrackingService>(streaks));
        celebration = std::make_unique<CelebrationService>(streaks);
    }
    // Stores the moment in milliseconds with its time of day, so tests can place a day near
    // midnight or at the edge of a month.
    void addDay(const QDateTime& when, QVariant saved, bool deleted = false) {
        db->insert(QStringLiteral("no_spend_days"),
                   Row{{"date", when.toMSecsSinceEpoch()}, {"daily_budget_saved", saved},
                       {"deleted_at", deleted ? QVariant(QStringLiteral("2025-06-01T00:00:00.000")) : QVariant()}});
    }
    // Empties the table first, so there is one statistics row however often a test calls this.
    // Columns missing from the row are left to the table's defaults.
    void writeStats(Row row) {
        db->execute(QStringLiteral("DELETE FROM user_stats"));
        db->insert(QStringLiteral("user_stats"), row);
    }

    std::shared_ptr<NoSpendDayRepositoryImpl> days;
    std::shared_ptr<StreakRepositoryImpl> streaks;
    std::unique_ptr<SavingsCalculatorService> savings;
    std::unique_ptr<CelebrationService> celebration;
};

TEST_F(ChallengeTest, SavingsOfTheMonthTheStreakAndInAll) {
    // No statistics row: the defaults, not a failure.
    EXPECT_EQ(StreakTrackingService(streaks).getCurrentStats().value(), UserStatsEntity{});

    addDay(at(2025, 5, 31, 23), 9000);
    addDay(at(2025, 6, 8, 0), 1000);
    addDay(at(2025, 6, 9, 23), 2000);
    addDay(at(2025, 6, 10, 7), 3000);
    addDay(at(2025, 6, 7, 12), 400);  // before the streak
    addDay(at(2025, 6, 5), 7000, /*deleted=*/true);

    // A streak of 3 ending on the 10th covers the 8th to the 10th whatever their hour.
    writeStats(Row{{"current_streak", 3}, {"last_no_spend_date", at(2025, 6, 10, 0).toMSecsSinceEpoch()}});
    // The fields are the number of days, the month, the streak and the total. June has four live
    // days: 1000 + 2000 + 3000 + 400 = 6400. The streak leaves out the 400 of the 7th, giving
    // 6000. The total adds the 9000 of 31 May, giving 15400. The deleted 7000 appears nowhere.
    EXPECT_EQ(savings->getCurrentMonthSavings().value(), (SavingsEntity{4, 6400, 6000, 15400}));

    // The start-up clean-up leaves the streak at 0.
    writeStats(Row{{"current_streak", 0}, {"last_no_spend_date", at(2025, 6, 10, 0).toMSecsSinceEpoch()}});
    // The last date alone does not make a streak: with a count of 0 nothing is added up, although
    // the 10th has savings.
    EXPECT_EQ(savings->calculateCurrentStreakSavings().value(), 0);
    // A month without no-spend days.
    EXPECT_EQ(savings->calculateMonthlySavings(2025, 4).value(), (SavingsEntity{0, 0, 0, 15400}));
    // December runs to the 31st at 23:59:59.
    addDay(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), 10);
    // Half a second past the end of the range, so the month's sum stays 10 instead of 30.
    addDay(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 500)), 20);
    EXPECT_EQ(savings->calculateMonthlySavings(2024, 12).value().monthlySavings, 10);
}

TEST_F(ChallengeTest, StatisticsReadAsThePhoneWroteThem) {
    writeStats(Row{{"current_streak", 4}, {"best_streak", 9}, {"consecutive_over_budget_days", 2},
                   {"streak_ended_notified", 2}, {"over_budget_shown_when_monthly_exhausted", 1},
                   {"last_celebration_shown_at", at(2025, 6, 1).toMSecsSinceEpoch()}});
    const UserStatsEntity stats = StreakTrackingService(streaks).getCurrentStats().value();
    EXPECT_EQ(stats.bestStreak, 9);
    EXPECT_FALSE(stats.streakEndedNotified);  // only 1 is true
    EXPECT_TRUE(stats.overBudgetShownWhenMonthlyExhausted);
    EXPECT_EQ(stats.lastCelebrationShownAt, at(2025, 6, 1));
    EXPECT_TRUE(stats.toString().startsWith(QStringLiteral("UserStatsEntity(id: ")));
    // A soft-deleted row reads as no statistics, and as a success without a value rather than a
    // failure.
    db->execute(QStringLiteral("UPDATE user_stats SET deleted_at = '2025-06-02T00:00:00.000'"));
    EXPECT_EQ(streaks->getUserStats().value(), std::nullopt);
}

TEST_F(ChallengeTest, EncouragementAfterThreeDaysOverBudget) {
    const qint64 earlierToday = at(2025, 6, 10, 8).toMSecsSinceEpoch();
    const qint64 earlierThisMonth = at(2025, 6, 2).toMSecsSinceEpoch();
    const qint64 lastMonth = at(2025, 5, 28).toMSecsSinceEpoch();
    struct Case {
        const char* label;
        int overDays;
        // A null variant stands for never shown; otherwise milliseconds since the epoch.
        QVariant celebrationShownAt;
        // Handed to checkCelebration() by the caller, unlike the other inputs, which come from the
        // statistics row.
        bool exhausted;
        int shownWhenExhausted;
        QVariant overBudgetShownAt;
        bool wantEvent;
    };
    // Two days are too few, three are enough. A celebration shown today blocks another, one from 2
    // June does not. With the monthly budget exhausted, an encouragement already shown in that
    // condition blocks further ones for the calendar month: 2 June blocks, 28 May no longer does.
    // If the budget is not exhausted, the same stored flag and date have no effect.
    const Case cases[] = {
        {"two days", 2, QVariant(), false, 0, QVariant(), false},
        {"three days", 3, QVariant(), false, 0, QVariant(), true},
        {"already shown today", 3, earlierToday, false, 0, QVariant(), false},
        {"shown on an earlier day", 3, earlierThisMonth, false, 0, QVariant(), true},
        {"exhausted, shown so this month", 4, QVariant(), true, 1, earlierThisMonth, false},
        {"exhausted, shown so last month", 4, QVariant(), true, 1, lastMonth, true},
        {"not exhausted, shown so this month", 4, QVariant(), false, 1, earlierThisMonth, true},
    };
    EXPECT_EQ(celebration->checkCelebration(false).value(), std::nullopt);  // no row, no failure
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeStats(Row{{"consecutive_over_budget_days", c.overDays}, {"last_celebration_shown_at", c.celebrationShownAt},
                       {"over_budget_shown_when_monthly_exhausted", c.shownWhenExhausted},
                       {"last_over_budget_shown_at", c.overBudgetShownAt}});
        const std::optional<CelebrationEvent> event = celebration->checkCelebration(c.exhausted).value();
        EXPECT_EQ(event.has_value(), c.wantEvent);
        // The event repeats the stored count, so four days over budget give 4, not the threshold
        // of 3.
        if (event) EXPECT_EQ(std::get<ConsecutiveOverBudgetEncouragement>(*event).days, c.overDays);
    }
    EXPECT_EQ(ConsecutiveOverBudgetEncouragement{3}.toString(), QStringLiteral("CelebrationEvent.consecutiveOverBudget(days: 3)"));
}

TEST_F(ChallengeTest, TheDashboardLoadCarriesTheEncouragementAndTheSavings) {
    addDay(at(2025, 6, 3), 5000);
    writeStats(Row{{"consecutive_over_budget_days", 3}});
    auto budgets = std::make_shared<BudgetRepositoryImpl>();
    ASSERT_TRUE(budgets->save(BudgetEntity{.monthlyBudget = 300000}).isSuccess());
    // The rows and the budget have to be written before this line: the state is read straight
    // after construction, without running an event loop, so the load happens in the constructor.
    DashboardViewModel dashboard({.dailyBudget = std::make_shared<DailyBudgetService>(budgets),
                                  .celebration = std::make_shared<CelebrationService>(streaks),
                                  .savings = std::make_shared<SavingsCalculatorService>(days, std::make_shared<StreakTrackingService>(streaks))});
    const DashboardLoaded& loaded = std::get<DashboardLoaded>(dashboard.state());
    EXPECT_EQ(loaded.celebrationEvent, CelebrationEvent{ConsecutiveOverBudgetEncouragement{3}});
    // Stops the test when the savings are absent, as the next line dereferences them.
    ASSERT_TRUE(loaded.savingsInfo);
    EXPECT_EQ(loaded.savingsInfo->monthlySavings, 5000);
}

}  // namespace
}  // namespace quillet
