/*
 * Checks how a budget's start date, kind and interval are cut into periods, and which of these
 * contain, precede or follow an instant. budgetOf() builds the input and days() the expected
 * period, which runs from the start of its first day to the last millisecond of its last. The
 * calls take the instant as an argument, so nothing here depends on the current time. The expected
 * dates are written out by hand instead of being computed by the same rule, except for the long
 * daily list.
 */
#include "features/budget/domain/custom_budget_period_service.h"

#include "budget_test_env.h"

namespace quillet {
namespace {

using test::at;
using test::lastMoment;

// Interval and end date may be left out even for a kind that uses them, because the service has to
// cope with such budgets. Name, amount and categories stay at their defaults, as periods depend on
// dates alone.
CustomBudgetEntity budgetOf(CustomBudgetPeriodType type, QDate start, std::optional<qint64> interval = std::nullopt,
                            std::optional<QDate> end = std::nullopt) {
    CustomBudgetEntity budget;
    budget.id = QStringLiteral("b");
    budget.periodType = type;
    budget.startDate = QDateTime(start, QTime(0, 0));
    budget.recurIntervalDays = interval;
    if (end) budget.endDate = QDateTime(*end, QTime(0, 0));
    return budget;
}

// Both ends belong to the period. The next one therefore starts one millisecond after this end,
// not at the same instant.
CustomBudgetPeriod days(QDate first, QDate last) { return {first.startOfDay(), lastMoment(last)}; }

TEST(CustomBudgetPeriodServiceTest, ThePeriodContainingAnInstant) {
    // Months shorter than the anchor day use their last day, and the count goes from the original
    // 31, not from the shortened day. The starts are 31 January, 29 February, 31 March and 30
    // April, so the short February does not pull March down to the 29th.
    const auto monthlyJan31 = budgetOf(CustomBudgetPeriodType::monthly, {2024, 1, 31});
    const auto weekly = budgetOf(CustomBudgetPeriodType::everyNDays, {2024, 5, 1}, 7);
    const auto trip = budgetOf(CustomBudgetPeriodType::oneOff, {2024, 7, 1}, std::nullopt, QDate(2024, 7, 10));
    struct Case {
        const char* name;
        CustomBudgetEntity budget;
        QDateTime at;
        std::optional<CustomBudgetPeriod> want;
    };
    // For the 7-day rows, 15 May is 14 days after 1 May, and 14 / 7 gives index 2, starting on 15
    // May; 14 May is 13 days after it, which gives index 1, starting on 8 May. The end day of a
    // one-off still belongs to it: 10 July 23:00 is inside, 11 July 00:00 is not.
    const Case cases[] = {
        {"anchor 31 in a leap February", monthlyJan31, at(2024, 3, 15), days({2024, 2, 29}, {2024, 3, 30})},
        {"anchor 31 back on the 31st", monthlyJan31, at(2024, 3, 31, 0), days({2024, 3, 31}, {2024, 4, 29})},
        {"first period begins at the start", monthlyJan31, at(2024, 2, 1), days({2024, 1, 31}, {2024, 2, 28})},
        {"the last millisecond", monthlyJan31, lastMoment({2024, 3, 30}), days({2024, 2, 29}, {2024, 3, 30})},
        {"before the start", monthlyJan31, at(2024, 1, 30), std::nullopt},
        {"across the year", budgetOf(CustomBudgetPeriodType::monthly, {2024, 12, 20}), at(2025, 1, 5),
         days({2024, 12, 20}, {2025, 1, 19})},
        {"every 7 days, index 2", weekly, at(2024, 5, 15, 12), days({2024, 5, 15}, {2024, 5, 21})},
        {"every 7 days, index 1", weekly, at(2024, 5, 14, 23), days({2024, 5, 8}, {2024, 5, 14})},
        {"n = 0 counts as daily", budgetOf(CustomBudgetPeriodType::everyNDays, {2024, 5, 1}, 0), at(2024, 5, 9, 18),
         days({2024, 5, 9}, {2024, 5, 9})},
        {"n absent counts as daily", budgetOf(CustomBudgetPeriodType::everyNDays, {2024, 5, 1}), at(2024, 5, 3, 1),
         days({2024, 5, 3}, {2024, 5, 3})},
        {"one-off inside", trip, at(2024, 7, 10, 23), days({2024, 7, 1}, {2024, 7, 10})},
        {"one-off after", trip, at(2024, 7, 11, 0), std::nullopt},
        {"one-off without an end", budgetOf(CustomBudgetPeriodType::oneOff, {2024, 7, 1}), at(2024, 7, 2), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CustomBudgetPeriodService::periodContaining(c.at, c.budget), c.want) << c.name;

    // A start date with a time of day still starts the first period at midnight.
    CustomBudgetEntity late = monthlyJan31;
    late.startDate = at(2024, 1, 31, 18);
    EXPECT_EQ(CustomBudgetPeriodService::periodContaining(at(2024, 1, 31, 19), late), days({2024, 1, 31}, {2024, 2, 28}));
    // Both ends are counted, so 1 to 29 February is 29 days and not 28.
    EXPECT_EQ(days({2024, 2, 1}, {2024, 2, 29}).totalDays(), 29);
}

TEST(CustomBudgetPeriodServiceTest, CompletedPeriodsAndTheNextStart) {
    const auto monthlyJan31 = budgetOf(CustomBudgetPeriodType::monthly, {2024, 1, 31});
    // 15 March lies in the period from 29 February to 30 March. That one is still running, so just
    // the January one is complete.
    EXPECT_EQ(CustomBudgetPeriodService::completedPeriodsBefore(at(2024, 3, 15), monthlyJan31),
              QList<CustomBudgetPeriod>{days({2024, 1, 31}, {2024, 2, 28})});
    EXPECT_EQ(CustomBudgetPeriodService::nextPeriodStart(at(2024, 3, 15), monthlyJan31), at(2024, 3, 31, 0));
    // Before the budget has begun, the next start is its own first day.
    EXPECT_EQ(CustomBudgetPeriodService::nextPeriodStart(at(2023, 12, 1), monthlyJan31), at(2024, 1, 31, 0));

    const auto weekly = budgetOf(CustomBudgetPeriodType::everyNDays, {2024, 5, 1}, 7);
    // 15 May opens the third period, so the first two are complete. The list runs from the oldest
    // to the newest.
    EXPECT_EQ(CustomBudgetPeriodService::completedPeriodsBefore(at(2024, 5, 15), weekly),
              (QList<CustomBudgetPeriod>{days({2024, 5, 1}, {2024, 5, 7}), days({2024, 5, 8}, {2024, 5, 14})}));
    EXPECT_EQ(CustomBudgetPeriodService::nextPeriodStart(at(2024, 5, 15), weekly), at(2024, 5, 22, 0));
    EXPECT_EQ(CustomBudgetPeriodService::nextPeriodStart(at(2024, 4, 1), weekly), at(2024, 5, 1, 0));

    const auto trip = budgetOf(CustomBudgetPeriodType::oneOff, {2024, 7, 1}, std::nullopt, QDate(2024, 7, 10));
    EXPECT_TRUE(CustomBudgetPeriodService::completedPeriodsBefore(at(2024, 7, 5), trip).isEmpty());
    // A one-off does not repeat, so there is no next start to return.
    EXPECT_FALSE(CustomBudgetPeriodService::nextPeriodStart(at(2024, 7, 5), trip));

    // Only the 1,500 most recent, for both repeating kinds.
    const auto daily = budgetOf(CustomBudgetPeriodType::everyNDays, {2018, 1, 1}, 1);
    const QList<CustomBudgetPeriod> recentDays = CustomBudgetPeriodService::completedPeriodsBefore(at(2024, 5, 15), daily);
    ASSERT_EQ(recentDays.size(), 1500);
    EXPECT_EQ(recentDays.last(), days({2024, 5, 14}, {2024, 5, 14}));
    EXPECT_EQ(recentDays.first(), days(QDate(2024, 5, 14).addDays(-1499), QDate(2024, 5, 14).addDays(-1499)));
    // Here 2092 months are complete, again more than the limit.
    const auto ancient = budgetOf(CustomBudgetPeriodType::monthly, {1850, 1, 15});
    const QList<CustomBudgetPeriod> months = CustomBudgetPeriodService::completedPeriodsBefore(at(2024, 5, 20), ancient);
    ASSERT_EQ(months.size(), 1500);
    EXPECT_EQ(months.last(), days({2024, 4, 15}, {2024, 5, 14}));
    // Neighbouring periods must meet without a gap or an overlap, also where short months move the
    // boundary.
    for (qsizetype i = 1; i < months.size(); ++i) ASSERT_EQ(months[i - 1].end.addMSecs(1), months[i].start);
}

}  // namespace
}  // namespace quillet
