/*
 * Runs buildCalendarMonthData against a scripted source and checks the month it returns: daily
 * limits, spending sums, flags and how often the source was read. Most cases are rows of one
 * table, in which setup fills a new source, the builder runs, and check sees both the result and
 * the source's call counters. A separate test covers the strict source, where a failed read ends
 * the build instead of falling back. The tests run once per calendar zone, with 15 April 2025 as
 * today.
 */
#include "calendar_test_zones.h"
#include "scripted_calendar_source.h"

#include "features/dashboard/domain/calendar_month_builder.h"
#include "support/await_task.h"

#include <functional>

namespace quillet::test {
namespace {

using Source = ScriptedCalendarSource;

Result<qint64> budgetOf(qint64 amount) { return Success<qint64>{amount}; }

CalendarBudgetSettings seeded(qint64 seed, bool cumulative) {
    CalendarBudgetSettings settings;
    settings.dailySeedAmount = seed;
    settings.isCumulative = cumulative;
    return settings;
}

// Gives the same settings for each date asked. They are captured by value because the source calls
// the function after this helper has returned.
void settingsEveryDay(Source& source, CalendarBudgetSettings settings) {
    source.settingsOn = [settings](const QDate&) -> Result<std::optional<CalendarBudgetSettings>> {
        return Success<std::optional<CalendarBudgetSettings>>{settings};
    };
}

// April 2025 as one cycle with a budget.
void aprilCycle(Source& source, qint64 budget) {
    source.cycles = Success<QList<BudgetCycle>>{{cycleOf({2025, 4, 1}, {2025, 4, 30})}};
    source.budgetOf = [budget](const BudgetCycle&) { return budgetOf(budget); };
}

// Throws for a missing day because ASSERT cannot be used in a function that returns a value; the
// table test turns the exception into a failure of that case. The reference points into data and
// must not outlive it.
const CalendarDayData& dayOf(const CalendarMonthData& data, int year, int month, int day) {
    const CalendarDayData* found = data.day(QDate(year, month, day));
    if (!found) throw std::runtime_error("no entry for that day");
    return *found;
}

// One row of the table. The month need not be given as its first day: the builder moves 10 April
// to 1 April.
struct Case {
    const char* name;
    QDate month;
    std::function<void(Source&)> setup;
    std::function<void(const CalendarMonthData&, const Source&)> check;
};

// With no seed, a day's limit is the cycle's budget less the spending before that day, divided by
// the days left including that day, and rounded to a whole number.
const Case kCases[] = {
    {"monthly mode spreads what is left over the days left; a day's own spending never lowers its limit",
     {2025, 4, 10},
     [](Source& s) {
         aprilCycle(s, 30000);
         s.expenses = {spent(1000, {2025, 4, 1}), spent(2000, {2025, 4, 2}), spent(500, {2025, 4, 15})};
     },
     [](const CalendarMonthData& data, const Source& s) {
         EXPECT_EQ(data.month, QDate(2025, 4, 1));
         EXPECT_EQ(dayOf(data, 2025, 4, 1).dailyBudget, 1000);  // 30000 / 30
         EXPECT_FALSE(dayOf(data, 2025, 4, 1).isOverBudget());  // spending equal to the limit
         EXPECT_EQ(dayOf(data, 2025, 4, 2).dailyBudget, 1000);  // 29000 / 29
         EXPECT_EQ(dayOf(data, 2025, 4, 3).dailyBudget, 964);   // 27000 / 28
         const CalendarDayData& today = dayOf(data, 2025, 4, 15);
         EXPECT_TRUE(today.isToday);
         // 27000 / 16 is 1687.5, and the half goes up. Taking off today's 500 as well would give
         // 1656.
         EXPECT_EQ(today.dailyBudget, 1688);  // 27000 / 16: today's 500 is not taken off
         EXPECT_EQ(today.includedSpent, 500);
         EXPECT_TRUE(today.hasBudget);
         EXPECT_EQ(data.days.size(), 15);  // nothing after today without spending
         EXPECT_EQ(s.calls.value("expensesInRange"), 1);  // the cycle starts with the month: no read before it
         EXPECT_EQ(s.calls.value("listCycles"), 1);
         EXPECT_EQ(s.calls.value("budgetForCycle"), 1);
         EXPECT_EQ(s.calls.value("paymentDaysInMonth"), 1);
         EXPECT_EQ(s.calls.value("settingsAt"), 15);  // once per date: the 15 days up to today
     }},
    {"a daily seed is the limit of every day, even when the cycle has no budget",
     {2025, 4, 1},
     [](Source& s) {
         aprilCycle(s, 0);
         // The budget of 0 shows that the seed alone sets the limit; nothing is divided or carried
         // over.
         settingsEveryDay(s, seeded(500, false));
         s.expenses = {spent(900, {2025, 4, 2})};
     },
     [](const CalendarMonthData& data, const Source&) {
         EXPECT_EQ(dayOf(data, 2025, 4, 1).dailyBudget, 500);
         EXPECT_EQ(dayOf(data, 2025, 4, 3).dailyBudget, 500);
         EXPECT_FALSE(dayOf(data, 2025, 4, 2).hasBudget);
         // 900 is above the limit of 500, yet without a budget the day does not count as over.
         EXPECT_FALSE(dayOf(data, 2025, 4, 2).isOverBudget());
     }},
    {"the cumulative mode adds a seed per day and takes off what was spent",
     {2025, 4, 1},
     [](Source& s) {
         aprilCycle(s, 30000);
         // On the nth day of the cycle the limit is n seeds less the spending before that day,
         // never below 0. The day's own spending is left out here too: day 1 keeps its 1000
         // against 1500 spent, and so is over budget.
         settingsEveryDay(s, seeded(1000, true));
         s.expenses = {spent(1500, {2025, 4, 1}), spent(3000, {2025, 4, 2})};
     },
     [](const CalendarMonthData& data, const Source&) {
         EXPECT_EQ(dayOf(data, 2025, 4, 1).dailyBudget, 1000);
         EXPECT_TRUE(dayOf(data, 2025, 4, 1).isOverBudget());
         EXPECT_EQ(dayOf(data, 2025, 4, 2).dailyBudget, 500);   // 2000 - 1500
         EXPECT_EQ(dayOf(data, 2025, 4, 3).dailyBudget, 0);     // 3000 - 4500, floored at 0
         EXPECT_EQ(dayOf(data, 2025, 4, 10).dailyBudget, 5500); // 10000 - 4500
     }},
    {"a cycle starting on the 25th: the earlier cycle carries its spending from before the month",
     {2025, 3, 1},
     [](Source& s) {
         s.cycles = Success<QList<BudgetCycle>>{{cycleOf({2025, 1, 25}, {2025, 2, 24}, 25), cycleOf({2025, 2, 25}, {2025, 3, 24}, 25),
                                                 cycleOf({2025, 3, 25}, {2025, 4, 24}, 25)}};
         // Only the cycle that starts in February gets 28000, so a limit worked out from the wrong
         // cycle's budget would show.
         s.budgetOf = [](const BudgetCycle& cycle) { return budgetOf(cycle.start.date().month() == 2 ? 28000 : 31000); };
         // 2800.4 enters the sum as 2800. The excluded 99 must stay out: with it, 1 March would
         // come to 25101 / 24, or 1046, instead of 1050.
         s.expenses = {spent(2800.4, {2025, 2, 26}), spent(99, {2025, 2, 26}, "food", /*excluded=*/true),
                       spent(1000, {2025, 3, 25})};
     },
     [](const CalendarMonthData& data, const Source& s) {
         EXPECT_EQ(dayOf(data, 2025, 3, 1).dailyBudget, 1050);   // (28000 - 2800) / 24 days left
         EXPECT_EQ(dayOf(data, 2025, 3, 24).dailyBudget, 25200); // nothing more spent: all of it on the last day
         EXPECT_EQ(dayOf(data, 2025, 3, 25).dailyBudget, 1000);  // 31000 / 31, the new cycle starts at 0
         EXPECT_EQ(dayOf(data, 2025, 3, 26).dailyBudget, 1000);  // 30000 / 30
         EXPECT_EQ(s.calls.value("expensesInRange"), 2);          // one read before the month, one of the month
         ASSERT_EQ(s.budgetAskedFor.size(), 2);                    // the January cycle ends before March
     }},
    {"each addition rounds the running sum; a zero expense is no spending",
     {2025, 4, 1},
     [](Source& s) {
         aprilCycle(s, 30000);
         s.expenses = {spent(0.5, {2025, 4, 3}), spent(0.5, {2025, 4, 3}), spent(0, {2025, 4, 4})};
     },
     [](const CalendarMonthData& data, const Source&) {
         // 0 + 0.5 rounds to 1, then 1 + 0.5 rounds to 2. Adding first and rounding once would
         // give 1.
         EXPECT_EQ(dayOf(data, 2025, 4, 3).totalSpent, 2);
         EXPECT_EQ(dayOf(data, 2025, 4, 3).includedSpent, 2);
         EXPECT_FALSE(dayOf(data, 2025, 4, 4).hasExpense);
         EXPECT_TRUE(dayOf(data, 2025, 4, 4).isNoSpendDay(QDate(2025, 4, 15)));
     }},
    {"excluded spending counts in the total only; spending outside the filter is still budget spending",
     {2025, 4, 1},
     [](Source& s) {
         aprilCycle(s, 30000);
         CalendarBudgetSettings foodOnly;
         foodOnly.includedCategoryIds = QSet<QString>{"food"};
         CalendarBudgetSettings everything;
         everything.includedCategoryIds = QSet<QString>{};
         // Settings are asked per date, so the filter can change within a month. That is why 700
         // in cafe counts on the 7th while 4000 in cafe does not count on the 6th.
         s.settingsOn = [foodOnly, everything](const QDate& day) -> Result<std::optional<CalendarBudgetSettings>> {
             return Success<std::optional<CalendarBudgetSettings>>{day.day() == 7 ? everything : foodOnly};
         };
         s.expenses = {spent(3000, {2025, 4, 5}, "food", /*excluded=*/true), spent(4000, {2025, 4, 6}, "cafe"),
                       spent(700, {2025, 4, 7}, "cafe")};
     },
     [](const CalendarMonthData& data, const Source&) {
         const CalendarDayData& excluded = dayOf(data, 2025, 4, 5);
         EXPECT_EQ(excluded.totalSpent, 3000);
         EXPECT_TRUE(excluded.hasExpense);
         EXPECT_EQ(excluded.includedSpent, 0);
         // An excluded expense sets hasExpense but does not spoil a no-spend day.
         EXPECT_TRUE(excluded.isNoSpendDay(QDate(2025, 4, 15)));
         const CalendarDayData& outside = dayOf(data, 2025, 4, 6);
         // This flag ignores the category filter, so the 6th is not a no-spend day although its
         // included sum is 0.
         EXPECT_TRUE(outside.hasIncludedExpense);
         EXPECT_EQ(outside.includedSpent, 0);
         EXPECT_FALSE(outside.isNoSpendDay(QDate(2025, 4, 15)));
         EXPECT_EQ(dayOf(data, 2025, 4, 7).includedSpent, 700);  // an empty set counts every category
     }},
    {"a month wholly in the future: no limits, only spending and payment days",
     {2025, 5, 1},
     [](Source& s) {
         s.cycles = Success<QList<BudgetCycle>>{{cycleOf({2025, 5, 1}, {2025, 5, 31})}};
         s.budgetOf = [](const BudgetCycle&) { return budgetOf(31000); };
         s.paymentDays = {10, 25};
         s.expenses = {spent(5000, {2025, 5, 3})};
     },
     [](const CalendarMonthData& data, const Source& s) {
         EXPECT_EQ(data.days.keys(), (QList<QDate>{{2025, 5, 3}, {2025, 5, 10}, {2025, 5, 25}}));
         // hasBudget depends on the cycle that covers the day, so it is true even here, where no
         // limit is worked out. The two payment days have no spending, but a day after today is
         // not a no-spend day yet.
         for (const CalendarDayData& day : data.days) {
             EXPECT_EQ(day.dailyBudget, 0);
             EXPECT_FALSE(day.isToday);
             EXPECT_TRUE(day.hasBudget);
             EXPECT_FALSE(day.isNoSpendDay(QDate(2025, 4, 15)));
         }
         EXPECT_EQ(s.calls.value("settingsAt"), 1);  // only the date of the month's expense is asked
     }},
    {"no cycles listed and none found: the calendar month is the one cycle",
     {2025, 4, 20},
     [](Source& s) { s.budgetOf = [](const BudgetCycle&) { return budgetOf(30000); }; },
     [](const CalendarMonthData& data, const Source& s) {
         ASSERT_EQ(s.budgetAskedFor.size(), 1);
         EXPECT_EQ(s.budgetAskedFor[0].start, QDate(2025, 4, 1).startOfDay());
         EXPECT_EQ(s.budgetAskedFor[0].end, QDateTime(QDate(2025, 4, 30), QTime(23, 59, 59)));
         // Two lookups by date are made for the month, and neither finds a cycle here.
         EXPECT_EQ(s.calls.value("cycleAt"), 2);
         EXPECT_EQ(dayOf(data, 2025, 4, 1).dailyBudget, 1000);
     }},
    {"cycles found by date when none is listed; the same cycle twice is kept once",
     {2025, 4, 1},
     [](Source& s) {
         // Both lookups get the same answer, a cycle from 10 March to 9 April. If it were kept
         // twice, its budget would be asked for twice.
         s.cycleAtAnswer = [](const QDateTime&) -> Result<BudgetCycle> {
             return Success<BudgetCycle>{cycleOf({2025, 3, 10}, {2025, 4, 9}, 10)};
         };
         s.budgetOf = [](const BudgetCycle&) { return budgetOf(31000); };
     },
     [](const CalendarMonthData& data, const Source& s) {
         EXPECT_EQ(s.budgetAskedFor.size(), 1);
         EXPECT_TRUE(dayOf(data, 2025, 4, 9).hasBudget);
         EXPECT_FALSE(dayOf(data, 2025, 4, 10).hasBudget);  // outside every kept cycle
         EXPECT_EQ(dayOf(data, 2025, 4, 10).dailyBudget, 0);
         EXPECT_EQ(dayOf(data, 2025, 4, 1).dailyBudget, 3444);  // 31000 / 9 days left
     }},
    {"a daylight-saving month counts its days by date (March, 31 days)",
     {2025, 3, 1},
     [](Source& s) {
         s.cycles = Success<QList<BudgetCycle>>{{cycleOf({2025, 3, 1}, {2025, 3, 31})}};
         s.budgetOf = [](const BudgetCycle&) { return budgetOf(31000); };
     },
     [](const CalendarMonthData& data, const Source&) {
         EXPECT_EQ(data.days.size(), 31);
         EXPECT_EQ(dayOf(data, 2025, 3, 1).dailyBudget, 1000);
         // In a zone that moves to summer time on 9 March 2025, only 215 hours lie between the
         // midnights of 1 and 10 March. Counting whole 24-hour days would give 8 days gone and 23
         // left, so 1348 instead of 1409.
         EXPECT_EQ(dayOf(data, 2025, 3, 10).dailyBudget, 1409);  // 31000 / 22 days left
         EXPECT_EQ(dayOf(data, 2025, 3, 31).dailyBudget, 31000);
     }},
    {"a daylight-saving month counts its days by date (November, 30 days)",
     {2024, 11, 1},
     [](Source& s) { s.budgetOf = [](const BudgetCycle&) { return budgetOf(30000); }; },
     [](const CalendarMonthData& data, const Source&) {
         EXPECT_EQ(data.days.size(), 30);
         EXPECT_EQ(dayOf(data, 2024, 11, 1).dailyBudget, 1000);
         // The opposite shift: in a zone that leaves summer time on 3 November 2024, 73 hours lie
         // between the midnights of 1 and 4 November, and the extra hour must not count as a day.
         EXPECT_EQ(dayOf(data, 2024, 11, 4).dailyBudget, 1111);  // 30000 / 27 days left
         EXPECT_EQ(dayOf(data, 2024, 11, 30).dailyBudget, 30000);
     }},
    {"the personal source's failures fall back: no settings, a budget of 0, nothing before the month",
     {2025, 3, 1},
     [](Source& s) {
         s.cycles = Success<QList<BudgetCycle>>{{cycleOf({2025, 2, 25}, {2025, 3, 24}, 25)}};
         s.failAll("settingsAt", "settings unreadable");
         s.failAll("budgetForCycle", "budget unreadable");
         // Only the read that starts on 25 February, the first day of the cycle, fails. The read
         // of the month starts on the 1st and still works, so the expense of 2 March is there to
         // check.
         s.failRange = [](const QDateTime& start, const QDateTime&) { return start.date().day() == 25; };
         s.expenses = {spent(1000, {2025, 2, 26}), spent(1000, {2025, 3, 2}, "cafe")};
     },
     [](const CalendarMonthData& data, const Source&) {
         EXPECT_FALSE(dayOf(data, 2025, 3, 1).hasBudget);
         EXPECT_EQ(dayOf(data, 2025, 3, 1).dailyBudget, 0);
         EXPECT_EQ(dayOf(data, 2025, 3, 2).includedSpent, 1000);  // no settings: every category counts
     }},
    {"the personal source's failed cycle list falls back to the cycles by date",
     {2025, 4, 1},
     [](Source& s) {
         s.failAll("listCycles", "history unreadable");
         s.budgetOf = [](const BudgetCycle&) { return budgetOf(30000); };
     },
     [](const CalendarMonthData& data, const Source& s) {
         // The failed list is treated like an empty one: the two lookups by date follow, and then
         // the calendar month gives 30000 / 30.
         EXPECT_EQ(s.calls.value("cycleAt"), 2);
         EXPECT_EQ(dayOf(data, 2025, 4, 1).dailyBudget, 1000);
     }},
    {"the personal source's failed month read gives a month without days",
     {2025, 4, 1},
     [](Source& s) {
         aprilCycle(s, 30000);
         s.failAll("expensesInRange", "");
     },
     [](const CalendarMonthData& data, const Source&) {
         // The month is filled in although no day is, not even those that would have had a limit
         // from the cycle's budget.
         EXPECT_EQ(data.month, QDate(2025, 4, 1));
         EXPECT_TRUE(data.days.isEmpty());
     }},
};

class CalendarMonthBuilderTest : public CalendarZoneTest {};

// Each case gets a new source because the checks compare exact call counts. An ASSERT in a check
// leaves only that check, and the catch keeps an exception from dayOf from ending the loop, so the
// cases after a failed one still run.
TEST_P(CalendarMonthBuilderTest, BuildsEveryCaseOfTheTable) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Source source;
        c.setup(source);
        const CalendarMonthData data = awaitTask(buildCalendarMonthData(c.month, source));
        try {
            c.check(data, source);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// Failures that the personal source survives in the table must come out of a strict one as
// CalendarStateError. Each operation has a source of its own in which only that read is set to
// fail, so one error cannot hide another.
TEST_P(CalendarMonthBuilderTest, AStrictSourceStopsAtItsFirstFailedRead) {
    for (const char* operation : {"listCycles", "settingsAt", "budgetForCycle", "expensesInRange"}) {
        SCOPED_TRACE(operation);
        Source source;
        source.strict = true;
        // The cycle begins before April and has spending on 30 March, so the build needs a read
        // before the month as well as the month's own.
        source.cycles = Success<QList<BudgetCycle>>{{cycleOf({2025, 3, 25}, {2025, 4, 24}, 25)}};
        source.expenses = {spent(1000, {2025, 3, 30}), spent(1000, {2025, 4, 2})};
        source.failAll(QString::fromLatin1(operation), QStringLiteral("group read refused"));
        try {
            awaitTask(buildCalendarMonthData(QDate(2025, 4, 1), source));
            ADD_FAILURE() << "the build went on";
        } catch (const CalendarStateError& error) {
            // The scripted text reaches the caller unchanged, except for expenses, where a general
            // message takes its place.
            EXPECT_EQ(error.message(), QString::fromLatin1(operation) == QLatin1String("expensesInRange")
                                                  ? QStringLiteral("expenses unreadable")
                                                  : QStringLiteral("group read refused"));
        }
    }
    // A cycle not found by date is only left out, strict or not.
    Source source;
    source.strict = true;
    source.budgetOf = [](const BudgetCycle&) { return budgetOf(30000); };
    const CalendarMonthData data = awaitTask(buildCalendarMonthData(QDate(2025, 4, 1), source));
    // No cycle is listed either, so the calendar month is the cycle and its first day gets 30000 /
    // 30.
    EXPECT_EQ(dayOf(data, 2025, 4, 1).dailyBudget, 1000);
}

INSTANTIATE_TEST_SUITE_P(Zones, CalendarMonthBuilderTest, ::testing::ValuesIn(kCalendarZones), zoneName);

}  // namespace
}  // namespace quillet::test
