/*
 * Checks the arithmetic behind the stats periods. StatsPeriodService turns a mode, an anchor and
 * now into a range, and steps from one period to the next; DateRangeHelper makes the ranges of the
 * category analysis from the clock. A period has a nominal end, used for its label, and an
 * effective end no later than today, used for queries and day counts, except that a future period
 * keeps its first day. The helper's ranges are not cut at today.
 */
#include "stats_test_env.h"

#include "features/stats/domain/date_range_helper.h"
#include "features/stats/domain/stats_period_label.h"
#include "features/stats/domain/stats_period_service.h"
#include "support/qt_printers.h"

namespace quillet::test {
namespace {

using Service = StatsPeriodService;

// The service's periods end on the last millisecond of a day, while DateRangeHelper's end on the
// whole second.
QDateTime endOf(int year, int month, int day) { return at(year, month, day, 23, 59, 59, 999); }

class StatsPeriodServiceTest : public StatsZoneTest {
protected:
    QDateTime now() const { return clock.now(); }
};

// The effective end is the earlier of the period's end and the end of today, but not before the
// period's first day. That is why June 2025, seen from April, ends on 1 June and counts one day.
TEST_P(StatsPeriodServiceTest, ResolveGivesEachModesPeriodCutAtTheEndOfToday) {
    struct Case {
        const char* what;
        StatsPeriodMode mode;
        std::optional<QDateTime> anchor;
        std::optional<StatsDateRange> custom;
        StatsPeriodMode wantMode;
        QDateTime wantStart, wantEnd, wantEffectiveEnd;
        int wantDays;
    };
    // Day counts include both ends: 1 January to 16 April is 31 + 28 + 31 + 16 = 106, and 20 March
    // to 10 April is 12 + 10 = 22. Custom mode without a range falls back to the month of now and
    // ignores its anchor, here 2024, so the resulting mode is monthly.
    const Case cases[] = {
        {"a Wednesday gives its Monday; the current week counts today", StatsPeriodMode::weekly, at(2025, 4, 16, 10),
         std::nullopt, StatsPeriodMode::weekly, at(2025, 4, 14), endOf(2025, 4, 20), endOf(2025, 4, 16), 3},
        {"a Sunday in the next month", StatsPeriodMode::weekly, at(2025, 3, 31, 18), std::nullopt, StatsPeriodMode::weekly,
         at(2025, 3, 31), endOf(2025, 4, 6), endOf(2025, 4, 6), 7},
        {"a Sunday in the next year", StatsPeriodMode::weekly, at(2025, 1, 1), std::nullopt, StatsPeriodMode::weekly,
         at(2024, 12, 30), endOf(2025, 1, 5), endOf(2025, 1, 5), 7},
        {"the current month", StatsPeriodMode::monthly, std::nullopt, std::nullopt, StatsPeriodMode::monthly, at(2025, 4, 1),
         endOf(2025, 4, 30), endOf(2025, 4, 16), 16},
        {"a past month ends at its end", StatsPeriodMode::monthly, at(2025, 2, 14, 9), std::nullopt, StatsPeriodMode::monthly,
         at(2025, 2, 1), endOf(2025, 2, 28), endOf(2025, 2, 28), 28},
        {"a future month shows its first day", StatsPeriodMode::monthly, at(2025, 6, 5), std::nullopt,
         StatsPeriodMode::monthly, at(2025, 6, 1), endOf(2025, 6, 30), endOf(2025, 6, 1), 1},
        {"the current year", StatsPeriodMode::yearly, std::nullopt, std::nullopt, StatsPeriodMode::yearly, at(2025, 1, 1),
         endOf(2025, 12, 31), endOf(2025, 4, 16), 106},
        {"custom without a range is the current month", StatsPeriodMode::custom, at(2024, 1, 1), std::nullopt,
         StatsPeriodMode::monthly, at(2025, 4, 1), endOf(2025, 4, 30), endOf(2025, 4, 16), 16},
        {"custom, reversed, is whole days", StatsPeriodMode::custom, std::nullopt,
         StatsDateRange{at(2025, 4, 10, 15), at(2025, 3, 20, 8)}, StatsPeriodMode::custom, at(2025, 3, 20),
         endOf(2025, 4, 10), endOf(2025, 4, 10), 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StatsPeriodRange range = Service::resolve(c.mode, c.anchor, now(), c.custom);
        EXPECT_EQ(range.mode(), c.wantMode);
        EXPECT_EQ(range.start(), c.wantStart);
        EXPECT_EQ(range.end(), c.wantEnd);
        EXPECT_EQ(range.effectiveEnd(), c.wantEffectiveEnd);
        // Queries take the effective end, so they cover the same days that elapsedDays counts.
        EXPECT_EQ(range.queryRange(), (StatsDateRange{c.wantStart, c.wantEffectiveEnd}));
        EXPECT_EQ(range.elapsedDays(), c.wantDays);
    }
    // The same days in either order.
    EXPECT_EQ(Service::customRange(at(2025, 3, 20, 8), at(2025, 4, 10, 15), now()),
              Service::customRange(at(2025, 4, 10, 15), at(2025, 3, 20, 8), now()));
}

// In New York this March lasts 743 hours and this November 721. Neither is a whole number of
// 24-hour days, so a count made by dividing elapsed time can be off by one.
TEST_P(StatsPeriodServiceTest, DaysAreCountedByCalendarDate) {
    // New York's March has a 23-hour day and its November a 25-hour one.
    const QDateTime later = at(2026, 1, 15, 12);
    EXPECT_EQ(Service::monthlyRange(at(2025, 3, 1), later).elapsedDays(), 31);
    EXPECT_EQ(Service::monthlyRange(at(2025, 11, 1), later).elapsedDays(), 30);
    EXPECT_EQ(Service::yearlyRange(at(2025, 1, 1), later).elapsedDays(), 365);
    for (const QDate today : {QDate(2025, 3, 10), QDate(2025, 11, 20), QDate(2024, 2, 29)}) {
        // getRange takes no now and reads the clock, so the clock must be set before the call.
        clock.setNow(QDateTime(today, QTime(12, 0)));
        const Result<StatsDateRange> month = DateRangeHelper().getRange(stats::PeriodFilter::thisMonth);
        ASSERT_TRUE(month.isSuccess());
        // The whole month counts, not the days up to today: 10 March gives 31. February 2024 gives
        // 29.
        EXPECT_EQ(DateRangeHelper::getDaysInRange(month.value()), today.daysInMonth()) << iso(today.startOfDay());
    }
}

// Stepping forward gives nothing once the anchor's period is the current one, so a future period
// can't be reached this way. Custom periods have no neighbours: nextAnchor gives nothing,
// canGoPrevious is false and previousAnchor returns a failure.
TEST_P(StatsPeriodServiceTest, StepsForwardUpToTheCurrentPeriodAndBackToTheFirstDataDay) {
    struct Next { StatsPeriodMode mode; QDateTime anchor; std::optional<QDateTime> want; };
    const Next nexts[] = {
        {StatsPeriodMode::weekly, at(2025, 4, 14), std::nullopt},
        {StatsPeriodMode::weekly, at(2025, 4, 7), at(2025, 4, 14)},
        {StatsPeriodMode::monthly, at(2025, 4, 1), std::nullopt},
        {StatsPeriodMode::monthly, at(2025, 3, 1), at(2025, 4, 1)},
        {StatsPeriodMode::monthly, at(2024, 12, 1), at(2025, 1, 1)},
        {StatsPeriodMode::yearly, at(2025, 1, 1), std::nullopt},
        {StatsPeriodMode::yearly, at(2024, 1, 1), at(2025, 1, 1)},
        {StatsPeriodMode::custom, at(2024, 1, 1), std::nullopt},
    };
    for (const Next& c : nexts) EXPECT_EQ(Service::nextAnchor(c.mode, c.anchor, now()), c.want) << iso(c.anchor);

    // Each step back crosses a year end, where the year must change along with the week or month.
    EXPECT_EQ(Service::previousAnchor(StatsPeriodMode::weekly, at(2025, 1, 6)).value(), at(2024, 12, 30));
    EXPECT_EQ(Service::previousAnchor(StatsPeriodMode::monthly, at(2025, 1, 1)).value(), at(2024, 12, 1));
    EXPECT_EQ(Service::previousAnchor(StatsPeriodMode::yearly, at(2025, 1, 1)).value(), at(2024, 1, 1));
    const Result<QDateTime> custom = Service::previousAnchor(StatsPeriodMode::custom, at(2025, 1, 1));
    ASSERT_TRUE(custom.isFailure());
    EXPECT_EQ(custom.message(), QStringLiteral("StatsPeriodMode.custom 모드는 anchor 네비게이션 대상이 아니다"));

    // The first data lies on Sunday 16 March 2025, late in the evening.
    const std::optional<QDateTime> first = at(2025, 3, 16, 22);
    struct Back { StatsPeriodMode mode; QDateTime anchor; std::optional<QDateTime> first; bool want; };
    // A step back is allowed when the period before reaches the first data day. From 17 March that
    // is the week of 10 to 16 March, which holds the expense at 22:00 on its last day; comparing
    // with that Sunday's midnight would refuse it. From 10 March the week before ends on the 9th,
    // too early. Without data there is nothing to step back to.
    const Back backs[] = {
        {StatsPeriodMode::weekly, at(2025, 3, 17), first, true},    // the week before ends on that Sunday
        {StatsPeriodMode::weekly, at(2025, 3, 10), first, false},
        {StatsPeriodMode::monthly, at(2025, 4, 1), first, true},
        {StatsPeriodMode::monthly, at(2025, 3, 1), first, false},
        {StatsPeriodMode::yearly, at(2026, 1, 1), first, true},
        {StatsPeriodMode::yearly, at(2025, 1, 1), first, false},
        {StatsPeriodMode::custom, at(2025, 4, 1), first, false},
        {StatsPeriodMode::monthly, at(2025, 4, 1), std::nullopt, false},
    };
    for (const Back& c : backs) EXPECT_EQ(Service::canGoPrevious(c.mode, c.anchor, c.first), c.want) << iso(c.anchor);
}

TEST_P(StatsPeriodServiceTest, QuickChipsEndTodayAndClampTheMonthDay) {
    struct Case { StatsQuickChip chip; QDate today; QDate wantStart; };
    // The start is today less the chip's months, with the day clamped to the month's length, plus
    // one day. 15 March less one month is 15 February, so the range starts on the 16th. 31 May
    // less three months is clamped to 29 February 2024 and starts on 1 March. The added day keeps
    // the same day of the month from counting at both ends.
    const Case cases[] = {
        {StatsQuickChip::last1Month, {2024, 3, 15}, {2024, 2, 16}},
        {StatsQuickChip::last3Months, {2024, 5, 31}, {2024, 3, 1}},
        {StatsQuickChip::last1Month, {2024, 1, 10}, {2023, 12, 11}},
        {StatsQuickChip::last1Month, {2024, 3, 31}, {2024, 3, 1}},
        {StatsQuickChip::last6Months, {2024, 8, 31}, {2024, 3, 1}},
        {StatsQuickChip::thisYear, {2024, 3, 15}, {2024, 1, 1}},
    };
    for (const Case& c : cases) {
        const StatsPeriodRange range = Service::quickChipRange(c.chip, QDateTime(c.today, QTime(16, 45)));
        EXPECT_EQ(range.mode(), StatsPeriodMode::custom);
        EXPECT_EQ(range.start(), c.wantStart.startOfDay()) << iso(c.today.startOfDay());
        // The time of day, 16:45 here, plays no part: today counts as a whole day.
        EXPECT_EQ(range.effectiveEnd(), endOf(c.today.year(), c.today.month(), c.today.day())) << iso(c.today.startOfDay());
    }
}

TEST_P(StatsPeriodServiceTest, LabelsCarryYearsOnlyAcrossAYearEnd) {
    // The week of 1 January 2025 starts on 30 December 2024, so its label needs both years. The
    // week of 5 March runs from the 3rd to the 9th and needs none.
    const StatsPeriodRange acrossYears = Service::weeklyRange(at(2025, 1, 1), now());
    const StatsPeriodRange withinYear = Service::weeklyRange(at(2025, 3, 5), now());
    const StatsPeriodRange custom = Service::customRange(at(2024, 12, 20), at(2025, 1, 10), now());
    const StatsPeriodRange month = Service::monthlyRange(at(2025, 3, 9), now());
    const StatsPeriodRange year = Service::yearlyRange(at(2025, 3, 9), now());
    struct Case { AppLanguage language; const char* acrossYears; const char* custom; const char* month; const char* year; };
    const Case cases[] = {
        {AppLanguage::Korean, "2024년 12/30 ~ 2025년 1/5", "2024년 12/20 ~ 2025년 1/10", "2025년 3월", "2025년"},
        {AppLanguage::Japanese, "2024年 12/30 ~ 2025年 1/5", "2024年 12/20 ~ 2025年 1/10", "2025年3月", "2025年"},
        {AppLanguage::English, "12/30/2024 ~ 1/5/2025", "12/20/2024 ~ 1/10/2025", "3/2025", "2025"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatStatsPeriodLabel(acrossYears, c.language), QString::fromUtf8(c.acrossYears));
        // With no year to write, the label is the same in the three languages.
        EXPECT_EQ(formatStatsPeriodLabel(withinYear, c.language), QStringLiteral("3/3 ~ 3/9"));
        EXPECT_EQ(formatStatsPeriodLabel(custom, c.language), QString::fromUtf8(c.custom));
        EXPECT_EQ(formatStatsPeriodLabel(month, c.language), QString::fromUtf8(c.month));
        EXPECT_EQ(formatStatsPeriodLabel(year, c.language), QString::fromUtf8(c.year));
    }
    // A week still running is labelled by its nominal end.
    EXPECT_EQ(formatStatsPeriodLabel(Service::resolve(StatsPeriodMode::weekly, std::nullopt, now())), "4/14 ~ 4/20");
}

TEST_P(StatsPeriodServiceTest, TheCategoryAnalysisRangesEndAtTheirLastSecond) {
    const DateRangeHelper helper;
    struct Case { stats::PeriodFilter filter; QDateTime wantStart, wantEnd; };
    // The week ends on Sunday the 20th and the month on the 30th although today is 16 April: these
    // ranges keep their nominal ends.
    const Case cases[] = {
        {stats::PeriodFilter::thisWeek, at(2025, 4, 14), at(2025, 4, 20, 23, 59, 59)},
        {stats::PeriodFilter::thisMonth, at(2025, 4, 1), at(2025, 4, 30, 23, 59, 59)},
        {stats::PeriodFilter::lastMonth, at(2025, 3, 1), at(2025, 3, 31, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        const Result<StatsDateRange> range = helper.getRange(c.filter);
        ASSERT_TRUE(range.isSuccess());
        EXPECT_EQ(range.value(), (StatsDateRange{c.wantStart, c.wantEnd}));
    }
    // The helper was made before the clock moved and must still see the new date. In January, last
    // month is December of the year before.
    clock.setNow(at(2025, 1, 10, 9));
    EXPECT_EQ(helper.getRange(stats::PeriodFilter::lastMonth).value(),
              (StatsDateRange{at(2024, 12, 1), at(2024, 12, 31, 23, 59, 59)}));

    // A custom range is handed back; without one the call is refused, not thrown.
    const StatsDateRange picked{at(2025, 2, 3), at(2025, 2, 9, 23, 59, 59)};
    EXPECT_EQ(helper.getRange(stats::PeriodFilter::custom, picked).value(), picked);
    const Result<StatsDateRange> missing = helper.getRange(stats::PeriodFilter::custom);
    ASSERT_TRUE(missing.isFailure());
    EXPECT_EQ(missing.message(), QStringLiteral("customRange is required for PeriodFilter.custom"));
    // 3 to 9 February is seven days with both ends counted.
    EXPECT_EQ(DateRangeHelper::getDaysInRange(picked), 7);

    // The end leaves out what it shares with the start: just a day within one month, month and day
    // within one year. Across a year end both sides carry the year.
    EXPECT_EQ(DateRangeHelper::formatRange({at(2025, 3, 1), at(2025, 3, 31, 23, 59, 59)}), "3월 1일 ~ 31일");
    EXPECT_EQ(DateRangeHelper::formatRange({at(2025, 3, 1), at(2025, 4, 2, 23, 59, 59)}), "3월 1일 ~ 4월 2일");
    EXPECT_EQ(DateRangeHelper::formatRange({at(2024, 12, 30), at(2025, 1, 5, 23, 59, 59)}),
              "2024년 12월 30일 ~ 2025년 1월 5일");
}

// Each test of the fixture runs once per zone, as midnights and day lengths depend on it.
INSTANTIATE_TEST_SUITE_P(Zones, StatsPeriodServiceTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
