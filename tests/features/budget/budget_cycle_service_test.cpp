/*
 * Checks that budget cycles tile the calendar: a start day, or the last-day flag, turns an instant
 * into a span of whole local days ending one millisecond before the next cycle. A table of worked
 * cases runs through one shared checker, once more under daylight saving, so day counts can't lean
 * on 24-hour days. The other tests use the same lookup to step between cycles, count days, pick
 * settings from a history and compare cycles. Local times are read in the zone in force, so a test
 * must change the zone before building any.
 */
#include "features/budget/domain/budget_cycle_service.h"

#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quillet {
namespace {

QDateTime momentAt(int y, int m, int d, int h = 12, int min = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}
QDateTime momentEnd(QDate day) { return QDateTime(day, QTime(23, 59, 59, 999)); }

// Both dates are inclusive and wantDays counts both: 25 April to 24 May is 6 + 24 = 30.
struct CycleCase {
    int startDay;
    bool lastDay;
    QDateTime instant;
    QDate wantStart;
    QDate wantEnd;
    int wantDays;
};

// Built on each call: the times are read in the zone in force.
std::vector<CycleCase> cycleCases() {
    // A start day that a month lacks falls on that month's last day, and the cycle before ends a
    // day earlier. With start day 30, the cycle from 30 January 2024 ends on 28 February because
    // the next starts on the 29th: 2 + 28 = 30 days. The last-day flag overrides the number, and
    // numbers outside 1 to 31 are clamped, so -4 acts as 1 and 45 as 31.
    return {
    {1, false, momentAt(2025, 3, 15), {2025, 3, 1}, {2025, 3, 31}, 31},
    {1, false, momentAt(2024, 2, 29), {2024, 2, 1}, {2024, 2, 29}, 29},
    {1, false, momentAt(2025, 2, 28), {2025, 2, 1}, {2025, 2, 28}, 28},
    {25, false, momentAt(2025, 5, 10), {2025, 4, 25}, {2025, 5, 24}, 30},
    {25, false, momentEnd({2025, 5, 24}), {2025, 4, 25}, {2025, 5, 24}, 30},
    {25, false, momentAt(2025, 5, 25, 0), {2025, 5, 25}, {2025, 6, 24}, 31},
    {25, false, momentAt(2025, 1, 10), {2024, 12, 25}, {2025, 1, 24}, 31},
    {25, false, momentAt(2024, 12, 28), {2024, 12, 25}, {2025, 1, 24}, 31},
    {25, false, momentAt(2024, 2, 26), {2024, 2, 25}, {2024, 3, 24}, 29},
    {28, false, momentAt(2025, 2, 27), {2025, 1, 28}, {2025, 2, 27}, 31},
    {28, false, momentAt(2025, 2, 28, 0), {2025, 2, 28}, {2025, 3, 27}, 28},
    {28, false, momentAt(2024, 2, 28), {2024, 2, 28}, {2024, 3, 27}, 29},
    {30, false, momentAt(2024, 2, 15), {2024, 1, 30}, {2024, 2, 28}, 30},
    {30, false, momentAt(2024, 3, 10), {2024, 2, 29}, {2024, 3, 29}, 30},
    {30, false, momentAt(2025, 3, 5), {2025, 2, 28}, {2025, 3, 29}, 30},
    {31, false, momentAt(2025, 2, 10), {2025, 1, 31}, {2025, 2, 27}, 28},
    {31, false, momentAt(2025, 2, 28, 0), {2025, 2, 28}, {2025, 3, 30}, 31},
    {31, false, momentAt(2025, 4, 10), {2025, 3, 31}, {2025, 4, 29}, 30},
    {31, false, momentAt(2025, 5, 1), {2025, 4, 30}, {2025, 5, 30}, 31},
    {31, false, momentAt(2024, 2, 29), {2024, 2, 29}, {2024, 3, 30}, 31},
    {29, false, momentAt(2025, 2, 28), {2025, 2, 28}, {2025, 3, 28}, 29},
    {29, false, momentAt(2025, 3, 1), {2025, 2, 28}, {2025, 3, 28}, 29},
    {1, true, momentAt(2025, 3, 15), {2025, 2, 28}, {2025, 3, 30}, 31},
    {17, true, momentAt(2024, 3, 1), {2024, 2, 29}, {2024, 3, 30}, 31},
    {0, false, momentAt(2025, 3, 15), {2025, 3, 1}, {2025, 3, 31}, 31},
    {-4, false, momentAt(2025, 3, 15), {2025, 3, 1}, {2025, 3, 31}, 31},
    {45, false, momentAt(2025, 2, 10), {2025, 1, 31}, {2025, 2, 27}, 28},
    };
}

// The zone name only labels failures; it does not set the zone.
void expectCycles(const char* zone) {
    for (const CycleCase& c : cycleCases()) {
        const BudgetCycle cycle = BudgetCycleService::cycleContaining(c.instant, c.startDay, c.lastDay);
        const QString label = QStringLiteral("%1 start %2 momentAt %3").arg(QString::fromLatin1(zone)).arg(c.startDay).arg(c.instant.toString(Qt::ISODateWithMs));
        EXPECT_EQ(cycle.start, c.wantStart.startOfDay()) << label.toStdString();
        EXPECT_EQ(cycle.end, momentEnd(c.wantEnd)) << label.toStdString();
        EXPECT_EQ(cycle.totalDays(), c.wantDays) << label.toStdString();
        // The cycle keeps the clamped setting, not the day it began on: start day 31 stays 31 even
        // where the cycle starts on 28 February.
        EXPECT_EQ(cycle.startDay, std::clamp(c.startDay, 1, 31)) << label.toStdString();
        EXPECT_TRUE(cycle.contains(c.instant)) << label.toStdString();
        // Both ends belong to the cycle and one millisecond beyond either does not, so
        // neighbouring cycles can't both claim an instant.
        EXPECT_TRUE(cycle.contains(cycle.start) && cycle.contains(cycle.end));
        EXPECT_FALSE(cycle.contains(cycle.end.addMSecs(1)));
        EXPECT_FALSE(cycle.contains(cycle.start.addMSecs(-1)));
    }
}

TEST(BudgetCycleServiceTest, CyclesAcrossMonthEndsLeapYearsAndTheYearWrap) { expectCycles("Asia/Seoul"); }

TEST(BudgetCycleServiceTest, CyclesAndDayCountsAreCalendarDaysInAZoneWithDaylightSaving) {
    test::ScopedTimeZone zone("America/New_York");
    expectCycles("America/New_York");
    // 9 March and 2 November 2025 have 23 and 25 hours there.
    const BudgetCycle march = BudgetCycleService::cycleContaining(momentAt(2025, 3, 20), 1);
    EXPECT_EQ(march.totalDays(), 31);
    EXPECT_EQ(BudgetCycleService::daysPassed({2025, 3, 31}, march), 31);
    EXPECT_EQ(BudgetCycleService::remainingDays({2025, 3, 10}, march), 22);
    // This cycle starts on 25 October, so 3 November is day 7 + 3 = 10, although a 25-hour day
    // lies between.
    const BudgetCycle november = BudgetCycleService::cycleContaining(momentAt(2025, 11, 20), 25);
    EXPECT_EQ(november.totalDays(), 31);
    EXPECT_EQ(BudgetCycleService::daysPassed({2025, 11, 24}, november), 31);
    EXPECT_EQ(BudgetCycleService::daysPassed({2025, 11, 3}, november), 10);
}

TEST(BudgetCycleServiceTest, StartDay31RunsThroughTheYear) {
    // 31 Jan–27 Feb, 28 Feb–30 Mar, 31 Mar–29 Apr, 30 Apr–30 May.
    const QDate starts[] = {{2025, 1, 31}, {2025, 2, 28}, {2025, 3, 31}, {2025, 4, 30}, {2025, 5, 31}};
    BudgetCycle cycle = BudgetCycleService::cycleContaining(momentAt(2025, 2, 1), 31);
    // Five starts describe four cycles, since each start also fixes the end of the cycle before
    // it.
    for (int i = 0; i + 1 < 5; ++i) {
        EXPECT_EQ(cycle.start, starts[i].startOfDay());
        EXPECT_EQ(cycle.end, starts[i + 1].startOfDay().addMSecs(-1));
        // The setting 31 is passed again, not the day the cycle began on. Going by that day, the
        // cycle after 28 February would start on 28 March and never get back to the 31st.
        cycle = BudgetCycleService::nextCycle(cycle.start, 31, false);
    }
}

TEST(BudgetCycleServiceTest, TheCycleAfterIsTheCycleHoldingTheNextMoment) {
    for (const char* zone : {"Asia/Seoul", "America/New_York"}) {
        test::ScopedTimeZone scoped(zone);
        for (const bool lastDay : {false, true}) {
            for (int startDay = 1; startDay <= 31; ++startDay) {
                // 26 steps from December 2023 reach into 2026, so each setting meets a leap
                // February and a common one.
                BudgetCycle cycle = BudgetCycleService::cycleContaining(momentAt(2023, 12, 20), startDay, lastDay);
                for (int i = 0; i < 26; ++i) {
                    const BudgetCycle after = BudgetCycleService::cycleAfter(cycle);
                    // Found independently, from the first instant past the end, so a match also
                    // rules out a gap or an overlap. cycleAfter is given only the cycle and has to
                    // take the start day and flag from it.
                    const BudgetCycle want = BudgetCycleService::cycleContaining(cycle.end.addMSecs(1), startDay, lastDay);
                    ASSERT_EQ(after, want) << zone << " start " << startDay << " after " << cycle.toString().toStdString();
                    cycle = after;
                }
            }
        }
    }
}

TEST(BudgetCycleServiceTest, DaysPassedAndRemainingDays) {
    const BudgetCycle cycle = BudgetCycleService::cycleContaining(momentAt(2025, 3, 15), 1);
    // The date itself counts on both sides, so passed plus remaining is 31 + 1 = 32 in each row.
    // Neither is clamped: 20 February lies 9 days before the start, giving 1 - 9 = -8 passed and
    // 32 + 8 = 40 remaining.
    struct Case { QDate date; int passed; int remaining; };
    const Case cases[] = {
        {{2025, 3, 1}, 1, 31}, {{2025, 3, 2}, 2, 30}, {{2025, 3, 31}, 31, 1},
        {{2025, 4, 1}, 32, 0}, {{2025, 2, 28}, 0, 32}, {{2025, 2, 20}, -8, 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BudgetCycleService::daysPassed(c.date, cycle), c.passed) << c.date.toString().toStdString();
        EXPECT_EQ(BudgetCycleService::remainingDays(c.date, cycle), c.remaining) << c.date.toString().toStdString();
    }
}

TEST(BudgetCycleServiceTest, HistoryChoosesTheSettingsInForceAtTheInstant) {
    const QList<BudgetHistoryEntity> newestFirst = {
        {1, 600000, 10, false, momentAt(2025, 3, 10, 9)},
        {2, 500000, 25, false, momentAt(2025, 1, 5)},
    };
    // The choice goes by the instant, not the day. On 10 March the row from 09:00 applies at noon,
    // but at 08:00 the older row still gives 25 February to 24 March, so cycles from different
    // settings may overlap.
    struct Case { QDateTime instant; QDate start; QDate end; };
    const Case cases[] = {
        {momentAt(2025, 2, 15), {2025, 1, 25}, {2025, 2, 24}},
        {momentAt(2025, 3, 10, 12), {2025, 3, 10}, {2025, 4, 9}},
        {momentAt(2025, 3, 10, 8), {2025, 2, 25}, {2025, 3, 24}},
        // Before every row: the given settings.
        {momentAt(2024, 12, 10), {2024, 12, 1}, {2024, 12, 31}},
    };
    for (const Case& c : cases) {
        const BudgetCycle cycle = BudgetCycleService::cycleContainingWithHistory(c.instant, newestFirst, 1, false);
        EXPECT_EQ(cycle.start, c.start.startOfDay()) << c.instant.toString().toStdString();
        EXPECT_EQ(cycle.end, momentEnd(c.end)) << c.instant.toString().toStdString();
    }
    // With no history the given settings decide alone.
    EXPECT_EQ(BudgetCycleService::cycleContainingWithHistory(momentAt(2025, 3, 15), {}, 25, false),
              BudgetCycleService::cycleContaining(momentAt(2025, 3, 15), 25));
}

TEST(BudgetCycleServiceTest, IdentityTextAndEquality) {
    const BudgetCycle cycle = BudgetCycleService::cycleContaining(momentAt(2025, 6, 1), 25);
    // Id, month and year come from the start, so an instant in June yields a May cycle.
    EXPECT_EQ(cycle.cycleId(), QStringLiteral("2025-05-25"));
    EXPECT_EQ(cycle.cycleMonth(), 5);
    EXPECT_EQ(cycle.cycleYear(), 2025);
    EXPECT_EQ(cycle.toString(),
              QStringLiteral("BudgetCycle(2025-05-25, 2025-05-25T00:00:00.000 ~ 2025-06-24T23:59:59.999, startDay=25, "
                             "useLastDay=false, 31 days)"));
    const BudgetCycle early{QDate(999, 1, 1).startOfDay(), momentEnd({999, 1, 31}), 1, false};
    EXPECT_EQ(early.cycleId(), QStringLiteral("0999-01-01"));
    BudgetCycle flagged = cycle;
    flagged.useLastDayOfMonth = true;
    EXPECT_NE(cycle, flagged);
    // Different instants in one cycle give equal cycles, and equal values must hash alike to work
    // as QHash keys.
    EXPECT_EQ(qHash(cycle), qHash(BudgetCycleService::cycleContaining(momentAt(2025, 6, 20), 25)));
}

}  // namespace
}  // namespace quillet
