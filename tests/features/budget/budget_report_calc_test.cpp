/*
 * Checks the arithmetic behind the report's budget calculation and then the section that displays
 * it. The figure functions are fed hand-made days and compared number by number. The section tests
 * build the widget from the same kind of day and look up its rows by object name, comparing text,
 * colour and which rows exist. The last test covers the sentence that tells an overspent user how
 * to get back to zero. Remaining days include today throughout, so day 10 of a 30-day cycle has 21
 * left.
 */
#include "core/currency/currency_formatter.h"
#include "features/budget/presentation/budget_calc_figures.h"
#include "features/budget/presentation/desktop/budget_report_calc_section.h"
#include "features/dashboard/presentation/cumulative_recovery_text.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include "budget_test_env.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace quillet {
namespace {

using test::at;
using test::lastMoment;
using test::textOf;

// Fills in only the date and the day counts; each test adds the amounts it needs. The elapsed days
// follow as length - remaining + 1, so 30 and 21 make day 10.
DailyBudgetEntity dayOf(int cycleLength, int remainingDays) {
    DailyBudgetEntity day;
    day.date = at(2025, 4, 10);
    day.cycleLength = cycleLength;
    day.remainingDays = remainingDays;
    return day;
}

// Spending so far is spread over the elapsed days and stretched to the cycle: 200,000 / 10 * 30 =
// 600,000, which leaves 300,000 of 900,000. With 400,000 spent the same pace reaches 1,200,000,
// hence -300,000. More days remaining than the cycle has give 0 elapsed days, and the balance is
// then the whole living amount, with no division by zero.
TEST(BudgetCalcFiguresTest, TheMonthlyProjectionFollowsTheAveragePaceWithinTheCycle) {
    struct Case {
        const char* name;
        int cycleLength;
        int remainingDays;
        qint64 spent;
        qint64 living;
        int elapsed;
        qint64 balance;
    };
    const std::vector<Case> cases{
        {"day 10 of 30", 30, 21, 200000, 900000, 10, 300000},
        {"overspending pace", 30, 21, 400000, 900000, 10, -300000},
        {"first day: today's spending times the days", 30, 30, 7000, 900000, 1, 900000 - 210000},
        {"remaining above the length: nothing projected", 30, 40, 50000, 900000, 0, 900000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DailyBudgetEntity day = dayOf(c.cycleLength, c.remainingDays);
        day.availableLivingExpense = c.living;
        const MonthlyProjection projection = monthlyProjection(day, c.spent);
        EXPECT_EQ(projection.elapsedDays, c.elapsed);
        EXPECT_EQ(projection.projectedEndBalance, c.balance);
    }
}

// A stored seed replaces the derived daily rate as the base, and the note appears only if the two
// differ. A seed of 0 counts as none. The derived rate is reported as 9,677 in each case,
// whichever base is used.
TEST(BudgetCalcFiguresTest, TheDailyBaseNamesASeedOnlyWhenItDiffersFromTheDerivedRate) {
    struct Case {
        const char* name;
        std::optional<qint64> seed;
        qint64 base;
        bool note;
    };
    const std::vector<Case> cases{
        {"seed differs", 10000, 10000, true},
        {"seed equals the derived rate", 9677, 9677, false},
        {"no seed", std::nullopt, 9677, false},
        {"seed below 1", 0, 9677, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DailyBudgetEntity day = dayOf(31, 20);
        // 300,000 / 31, with the fraction dropped before it is compared with the seed.
        day.availableLivingExpense = 300000;  // 9,677.4 a day
        day.dailySeedAmount = c.seed;
        const DailyBase base = dailyBase(day);
        EXPECT_EQ(base.derivedRate, 9677);
        EXPECT_EQ(base.base, c.base);
        EXPECT_EQ(base.showSeedNote, c.note);
    }
}

// The day count has a floor of 1 in the rolling figures, where the monthly projection goes down to
// 0. The fallback works from calendar dates and stops at the cycle's length.
TEST(BudgetCalcFiguresTest, RollingDaysSoFarStartAtOneAndTheFallbackCountsCalendarDays) {
    DailyBudgetEntity first = dayOf(30, 30);
    // The month's spending includes today's, so 3,000 - 3,000 leaves nothing spent before today,
    // and the allotment is the day's limit alone.
    first.monthlySpent = 3000;
    first.spentToday = 3000;
    first.baseDailyLimitRaw = 10000;
    const RollingAllotment day1 = rollingAllotment(first);
    EXPECT_EQ(day1.daysSoFar, 1);
    EXPECT_EQ(day1.spentBeforeToday, 0);
    EXPECT_EQ(day1.allotted, 10000);
    // 30 - 45 + 1 would be -14; the count is held at 1.
    EXPECT_EQ(rollingAllotment(dayOf(30, 45)).daysSoFar, 1);

    const BudgetCycle april{QDate(2025, 4, 1).startOfDay(), lastMoment({2025, 4, 30}), 1, false};
    // Half past eleven at night still belongs to day 10. 100,000 / 10 * 30 uses up the 300,000
    // exactly, so the balance is 0.
    const SimpleProjection tenth = simpleProjection(april, 300000, 100000, at(2025, 4, 10, 23, 30));
    EXPECT_EQ(tenth.elapsedDays, 10);
    EXPECT_EQ(tenth.projectedBalance, 0);
    // 3 May lies past the end, so the elapsed days stay at the 30 of April instead of reaching 33.
    EXPECT_EQ(simpleProjection(april, 300000, 0, at(2025, 5, 3)).elapsedDays, 30);
}

// Fixture for the section as a widget. Amounts are compared as formatted text, which is why
// language and currency are pinned.
class BudgetCalcSectionTest : public ::testing::Test {
protected:
    BudgetCalcSectionTest() { AppTheme::apply(*qApp, false); }
    // Describes 10 April in a cycle of 30 days with 200,000 of 900,000 spent. Without a day in it,
    // the section has only the review and the cycle to work from.
    BudgetCalcInputs inputs(std::optional<DailyBudgetEntity> today) {
        BudgetCalcInputs in;
        in.today = std::move(today);
        in.review.totalBudget = 900000;
        in.review.totalSpent = 200000;
        in.cycle = BudgetCycle{QDate(2025, 4, 1).startOfDay(), lastMoment({2025, 4, 30}), 1, false};
        in.now = at(2025, 4, 10);
        // A plain pointer to the fixture's formatter, so the inputs must not outlive the test.
        in.formatter = &formatter;
        return in;
    }
    test::ScopedLanguage english{AppLanguage::English};
    CurrencyFormatter formatter{CurrencyConfig::fromCode(QStringLiteral("KRW"))};
};

TEST_F(BudgetCalcSectionTest, MonthlyModeShowsTheProjectedBalanceInGreenOrRed) {
    DailyBudgetEntity day = dayOf(30, 21);
    day.availableLivingExpense = 900000;
    day.monthlySpent = 200000;
    // Built without a parent, so the unique_ptr is the sole owner.
    std::unique_ptr<QWidget> section(buildBudgetCalcSection(inputs(day), nullptr));
    EXPECT_EQ(textOf(*section, "budget_calc_title_text"), "Budget Calculation");
    EXPECT_EQ(textOf(*section, "budget_calc_projection_box_value"), "+300,000원");
    EXPECT_TRUE(section->findChild<QLabel*>("budget_calc_projection_box_value")->styleSheet().contains("#22c55e"));
    EXPECT_EQ(textOf(*section, "budget_calc_month_spent_value"), "-200,000원");

    // Only the review's total changes while the day still says 200,000. The projection turning to
    // -300,000 shows that it takes the spending from the review.
    BudgetCalcInputs over = inputs(day);
    over.review.totalSpent = 400000;
    section.reset(buildBudgetCalcSection(over, nullptr));
    EXPECT_EQ(textOf(*section, "budget_calc_projection_box_value"), "-300,000원");
    EXPECT_TRUE(section->findChild<QLabel*>("budget_calc_projection_box_value")->styleSheet().contains("#ef4444"));
}

// Follows the rolling sum in the overspent case: ten days at 10,000 allot 100,000, 120,000 -
// 15,000 = 105,000 went before today, and so -5,000 is carried into today. On a first day without
// spending, the rows that would show zero are left out.
TEST_F(BudgetCalcSectionTest, RollingDailyModeShowsHowTodaysAmountIsReached) {
    struct Case {
        const char* name;
        int remainingDays;
        qint64 monthlySpent;
        qint64 spentToday;
        qint64 carried;
        bool spentBefore;
        bool spentTodayRow;
        bool hint;
    };
    const std::vector<Case> cases{
        {"first day, nothing spent", 30, 0, 0, 10000, false, false, false},
        {"overspent", 21, 120000, 15000, -5000, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DailyBudgetEntity day = dayOf(30, c.remainingDays);
        day.isDailyMode = true;
        day.isCumulativeMode = true;
        day.availableLivingExpense = 300000;
        day.dailySeedAmount = 10000;
        day.monthlySpent = c.monthlySpent;
        day.spentToday = c.spentToday;
        day.baseDailyLimitRaw = c.carried;
        // What is left after today's spending: -5,000 - 15,000 = -20,000 in the overspent case,
        // and a negative amount is what calls for the recovery hint.
        day.remainingBudget = c.carried - c.spentToday;
        std::unique_ptr<QWidget> section(buildBudgetCalcSection(inputs(day), nullptr));
        EXPECT_EQ(section->findChild<QWidget*>("budget_calc_spent_before_today") != nullptr, c.spentBefore);
        EXPECT_EQ(section->findChild<QWidget*>("budget_calc_spent_today") != nullptr, c.spentTodayRow);
        EXPECT_EQ(section->findChild<QWidget*>("budget_calc_recovery_hint") != nullptr, c.hint);
        EXPECT_FALSE(section->findChild<QWidget*>("budget_calc_cycle_spent"));  // fixed daily mode only
        if (c.carried < 0) {
            EXPECT_EQ(textOf(*section, "budget_calc_carried_value"), "-5,000원");
            EXPECT_TRUE(section->findChild<QLabel*>("budget_calc_available_today_value")->styleSheet().contains("#ef4444"));
        } else {
            EXPECT_EQ(textOf(*section, "budget_calc_allotted_label"), "Allocated cycle start–today (1 days)");
        }
    }
}

// With no day given, the section falls back to calendar days: 10 gone and 20 to go. Today counts
// as gone here, unlike in the 21 remaining days of the other modes. The projection is still
// 900,000 - 200,000 / 10 * 30.
TEST_F(BudgetCalcSectionTest, WithoutTodaysBudgetTheFallbackStandsAloneWithoutTitle) {
    std::unique_ptr<QWidget> section(buildBudgetCalcSection(inputs(std::nullopt), nullptr));
    EXPECT_FALSE(section->findChild<QWidget*>("budget_calc_title"));
    EXPECT_EQ(textOf(*section, "budget_calc_days_value"), "10d / 20d");
    EXPECT_EQ(textOf(*section, "budget_calc_projection_value"), "+300,000원");
}

// No sentence comes back without a guide, with a guide whose last flag is false, or with a
// remaining budget of exactly 0.
TEST(CumulativeRecoveryTextTest, OnlyAnOverspentRollingDayGetsASentence) {
    const CurrencyFormatter formatter(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    DailyBudgetEntity day;
    day.date = at(2025, 4, 10);
    day.remainingDays = 21;
    day.remainingBudget = -5000;
    const RecoveryGuide guide{20, 2000, 3, true};
    EXPECT_FALSE(cumulativeRecoveryText(day, formatter, std::nullopt, AppLanguage::English));
    EXPECT_FALSE(cumulativeRecoveryText(day, formatter, RecoveryGuide{20, 2000, 3, false}, AppLanguage::English));
    DailyBudgetEntity even = day;
    even.remainingBudget = 0;
    EXPECT_FALSE(cumulativeRecoveryText(even, formatter, guide, AppLanguage::English));
    // The end date is derived from the day: 10 April with 21 days remaining, today included, ends
    // on 30 April. The 2,000 and the 3 days come straight from the guide.
    EXPECT_EQ(cumulativeRecoveryText(day, formatter, guide, AppLanguage::English),
              "With no spending, you are back to 0 in 3 days · or stay under 2,000원/day to reach 0 by Apr 30");
    // A seed of 0 is shown as the amount the next cycle starts with.
    day.dailySeedAmount = 0;
    EXPECT_EQ(cumulativeRecoveryText(day, formatter, RecoveryGuide{0, 0, 999, true}, AppLanguage::Korean),
              "이번 주기(4월 30일)까지는 회복이 어려워요 · 다음 주기 첫날 0원으로 새로 시작해요");
    // On the last day the cycle ends today, so the date named is 10 April itself.
    day.remainingDays = 1;
    EXPECT_EQ(cumulativeRecoveryText(day, formatter, RecoveryGuide{0, 0, 999, true}, AppLanguage::English),
              "Hard to recover by Apr 10 · the next cycle starts fresh at 0원");
}

}  // namespace
}  // namespace quillet
