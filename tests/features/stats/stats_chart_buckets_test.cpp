/*
 * Checks how the stats chart cuts time into week, month and year buckets, first by calling the
 * builders directly and then through the chart data provider with stored expenses. An anchor date
 * picks the year and a given now decides where the current year stops; the year axis also takes
 * the first and last dates of the data. The tests run once per time zone, because days of 23 or 25
 * hours are where calendar steps and elapsed time part ways.
 */
#include "stats_test_env.h"

#include "core/shell/shell_providers.h"
#include "features/stats/domain/stats_chart_buckets.h"
#include "features/stats/presentation/stats_chart_providers.h"
#include "support/qt_printers.h"

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

// Bucket ends are inclusive: the last millisecond of a day, not the midnight that starts the next
// bucket.
QDateTime lastInstant(int year, int month, int day) { return at(year, month, day, 23, 59, 59, 999); }

// Every week runs from a Monday's midnight to the next Sunday's last
// millisecond, and the next starts a millisecond later.
void expectWholeWeeks(const QList<StatsChartBucket>& buckets) {
    for (qsizetype i = 0; i < buckets.size(); ++i) {
        const StatsChartBucket& bucket = buckets[i];
        SCOPED_TRACE(iso(bucket.start));
        EXPECT_EQ(bucket.start.date().dayOfWeek(), Qt::Monday);
        EXPECT_EQ(bucket.start.time(), QTime(0, 0));
        // addDays moves the calendar date and keeps the time of day, so the expected end stays at
        // 23:59:59.999 in a week with a clock change. Adding the milliseconds of six 24-hour days
        // would miss it by an hour.
        EXPECT_EQ(bucket.end, lastInstant(bucket.start.date().year(), bucket.start.date().month(), bucket.start.date().day())
                                  .addDays(6));
        if (i > 0) {
            EXPECT_EQ(buckets[i - 1].end.addMSecs(1), bucket.start);
        }
    }
}

class StatsChartBucketsTest : public StatsZoneTest {};

// The weeks start with the one holding 1 January of the anchor's year, whatever day the anchor is.
// The edge weeks may reach into a neighbouring year: the last one of 2024 runs from 30 December
// 2024 to 5 January 2025.
TEST_P(StatsChartBucketsTest, WeekBucketsCoverTheAnchorsYearInWholeCalendarWeeks) {
    struct Case {
        const char* what;
        QDateTime anchor, now;
        QDateTime firstStart, lastStart;
        int count;
    };
    // The counts follow from the two starts: 30 December 2024 to 14 April 2025 is 105 days, or 15
    // weeks, so 16 buckets with both ends counted. One day earlier the week of the 14th has not
    // begun and 15 remain.
    const Case cases[] = {
        // A Sunday anchor starts with its own week, which began in December.
        {"anchor on Sunday 2023-01-01", at(2023, 1, 1), at(2024, 6, 1, 12), at(2022, 12, 26), at(2023, 12, 25), 53},
        {"anchor on Monday 2024-01-01", at(2024, 1, 1), at(2025, 4, 16, 14, 30), at(2024, 1, 1), at(2024, 12, 30), 53},
        {"anchor later in the year", at(2024, 8, 20, 18), at(2025, 4, 16, 14, 30), at(2024, 1, 1), at(2024, 12, 30), 53},
        // No week starts after today; the week whose Monday is today is in.
        {"current year, today a Monday", at(2025, 1, 1), at(2025, 4, 14, 9), at(2024, 12, 30), at(2025, 4, 14), 16},
        {"current year, today a Sunday", at(2025, 1, 1), at(2025, 4, 13, 23, 59), at(2024, 12, 30), at(2025, 4, 7), 15},
        // Spans both daylight-saving changes of the northern hemisphere.
        {"a whole year", at(2025, 1, 1), at(2026, 2, 1), at(2024, 12, 30), at(2025, 12, 29), 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<StatsChartBucket> buckets = buildStatsChartBuckets(c.anchor, StatsChartAxis::week, c.now);
        // Stops before first() and last(), which must not be called on an empty list.
        // expectWholeWeeks would pass on one without checking anything.
        ASSERT_EQ(buckets.size(), c.count);
        EXPECT_EQ(buckets.first().start, c.firstStart);
        EXPECT_EQ(buckets.last().start, c.lastStart);
        expectWholeWeeks(buckets);
    }
    const QList<StatsChartBucket> first = buildStatsChartBuckets(at(2023, 1, 1), StatsChartAxis::week, at(2024, 6, 1));
    EXPECT_EQ(first.first().end, lastInstant(2023, 1, 1));
}

TEST_P(StatsChartBucketsTest, MonthBucketsRunToTheCurrentMonthAndEndOnEachMonthsLastDay) {
    const QDateTime may = at(2025, 5, 20, 10);
    const QList<StatsChartBucket> current = buildStatsChartBuckets(at(2025, 3, 1), StatsChartAxis::month, may);
    ASSERT_EQ(current.size(), 5);
    // The current month is not cut at now: on 20 May its bucket still ends on the 31st.
    EXPECT_EQ(current.last(), (StatsChartBucket{at(2025, 5, 1), lastInstant(2025, 5, 31)}));

    struct Case { int year; int februaryEnd; };
    for (const Case& c : {Case{2024, 29}, Case{2023, 28}}) {
        const QList<StatsChartBucket> earlier = buildStatsChartBuckets(at(c.year, 7, 4), StatsChartAxis::month, may);
        ASSERT_EQ(earlier.size(), 12);
        EXPECT_EQ(earlier[1], (StatsChartBucket{at(c.year, 2, 1), lastInstant(c.year, 2, c.februaryEnd)}));
        EXPECT_EQ(earlier.last(), (StatsChartBucket{at(c.year, 12, 1), lastInstant(c.year, 12, 31)}));
    }
    // A year still ahead keeps its twelve months, while the week axis lists no week that starts
    // after today.
    EXPECT_EQ(buildStatsChartBuckets(at(2026, 1, 1), StatsChartAxis::month, may).size(), 12);
}

// The years run from the first data year to the last one or now's year, whichever is earlier; a
// missing last date counts as now's year. When more than twenty would show, the start moves up:
// data since 1998 with now in 2025 starts at 2025 - 20 + 1 = 2006.
TEST_P(StatsChartBucketsTest, YearBucketsSpanTheDataYearsUpToTwentyEndingThisYear) {
    struct Case {
        const char* what;
        std::optional<QDateTime> first, last;
        int firstYear, lastYear;
    };
    const QDateTime now = at(2025, 4, 16, 14, 30);
    const Case cases[] = {
        {"data since 1998 into next year", at(1998, 3, 1), at(2026, 1, 5), 2006, 2025},
        {"no data", std::nullopt, std::nullopt, 2025, 2025},
        {"data from 2021 to 2023", at(2021, 12, 31, 23), at(2023, 1, 1), 2021, 2023},
        {"first data only", at(2022, 6, 1), std::nullopt, 2022, 2025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<StatsChartBucket> buckets = buildStatsChartBuckets(at(2025, 1, 1), StatsChartAxis::year, now, c.first, c.last);
        ASSERT_EQ(buckets.size(), c.lastYear - c.firstYear + 1);
        EXPECT_EQ(buckets.first(), (StatsChartBucket{at(c.firstYear, 1, 1), lastInstant(c.firstYear, 12, 31)}));
        EXPECT_EQ(buckets.last(), (StatsChartBucket{at(c.lastYear, 1, 1), lastInstant(c.lastYear, 12, 31)}));
    }
    // First data after now: nothing to show.
    EXPECT_TRUE(buildStatsChartBuckets(at(2025, 1, 1), StatsChartAxis::year, now, at(2027, 1, 1)).isEmpty());
}

// The span runs from the first bucket's start to the last one's end, for
// every axis, a past, the current and a later year.
TEST_P(StatsChartBucketsTest, TheSpanJoinsTheFirstAndLastBuckets) {
    const QDateTime may = at(2025, 5, 20, 10);
    for (StatsChartAxis axis : {StatsChartAxis::week, StatsChartAxis::month, StatsChartAxis::year}) {
        for (const QDateTime& anchor : {at(2024, 3, 1), at(2025, 3, 1), at(2026, 1, 1)}) {
            SCOPED_TRACE(iso(anchor));
            const QList<StatsChartBucket> buckets = buildStatsChartBuckets(anchor, axis, may);
            const std::optional<StatsChartBucket> span = statsChartBucketSpan(anchor, axis, may);
            // In May 2025 no week of 2026 has begun, so that pair of axis and anchor gives no
            // buckets. The span must then be empty too, and first() and last() may not be called.
            if (buckets.isEmpty()) {
                EXPECT_FALSE(span);
                continue;
            }
            EXPECT_EQ(span, (StatsChartBucket{buckets.first().start, buckets.last().end}));
        }
    }
}

// The bounds in epoch milliseconds are the buckets' own instants, for every
// axis; the month bounds, kept per year, follow a switch of the zone (New
// York's March and November months are an hour shorter and longer).
TEST_P(StatsChartBucketsTest, BucketBoundsAreTheBucketsInstantsAndFollowTheZone) {
    const QDateTime may = at(2025, 5, 20, 10);
    // Both builders get the same data dates, which matter on the year axis: June 2021 to February
    // 2025 gives five buckets. A failed ASSERT here leaves just the lambda, and the loops below go
    // on to the next case.
    const auto expectBoundsOfBuckets = [&](StatsChartAxis axis, const QDateTime& anchor) {
        const StatsChartBucketBounds bounds = buildStatsChartBucketBounds(anchor, axis, may, at(2021, 6, 1), at(2025, 2, 1));
        EXPECT_EQ(bounds.buckets, buildStatsChartBuckets(anchor, axis, may, at(2021, 6, 1), at(2025, 2, 1)));
        ASSERT_EQ(bounds.spans.size(), std::size_t(bounds.buckets.size()));
        for (qsizetype i = 0; i < bounds.buckets.size(); ++i) {
            EXPECT_EQ(bounds.spans[std::size_t(i)].first, bounds.buckets[i].start.toMSecsSinceEpoch());
            EXPECT_EQ(bounds.spans[std::size_t(i)].second, bounds.buckets[i].end.toMSecsSinceEpoch());
        }
    };
    for (StatsChartAxis axis : {StatsChartAxis::week, StatsChartAxis::month, StatsChartAxis::year}) {
        for (const QDateTime& anchor : {at(2024, 3, 1), at(2025, 3, 1)}) {
            SCOPED_TRACE(iso(anchor));
            expectBoundsOfBuckets(axis, anchor);
        }
    }
    const std::vector<std::pair<qint64, qint64>> here = buildStatsChartBucketBounds(at(2024, 3, 1), StatsChartAxis::month, may).spans;
    {
        // The zone chosen here differs from the one the test runs in, since otherwise nothing
        // would change. It holds until the end of the block.
        ScopedTimeZone other(GetParam() == std::string("Asia/Seoul") ? "America/New_York" : "Asia/Seoul");
        expectBoundsOfBuckets(StatsChartAxis::month, at(2024, 3, 1));
        const std::vector<std::pair<qint64, qint64>> there =
            buildStatsChartBucketBounds(at(2024, 3, 1), StatsChartAxis::month, may).spans;
        // The same calendar months begin at other instants in the other zone, so bounds looked up
        // by year alone would come out equal and fail here.
        EXPECT_NE(there, here);
        EXPECT_EQ(buildStatsChartBuckets(at(2024, 3, 1), StatsChartAxis::month, may)[2],
                  (StatsChartBucket{at(2024, 3, 1), lastInstant(2024, 3, 31)}));
    }
    EXPECT_EQ(buildStatsChartBucketBounds(at(2024, 3, 1), StatsChartAxis::month, may).spans, here);
}

// Runs each TEST_P of this fixture once per entry of kStatsZones.
INSTANTIATE_TEST_SUITE_P(Zones, StatsChartBucketsTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

class StatsChartWeekLedgerTest : public StatsContainerTest {};

// A date-only import is stamped at midnight. After New York's spring change
// (Sunday 9 March 2025) a week counted in elapsed hours would start at 01:00,
// leaving Monday's first hour outside every bucket.
TEST_P(StatsChartWeekLedgerTest, AnExpenseInTheFirstHourOfAMondayAfterTheSpringChangeCountsInItsWeek) {
    const QList<StatsChartBucket> weeks = buildStatsChartBuckets(at(2025, 1, 1), StatsChartAxis::week, at(2025, 12, 31));
    expectWholeWeeks(weeks);

    // The chart key holds no now, so the provider takes it from this clock. At the end of December
    // all 53 weeks have begun.
    clock.setNow(at(2025, 12, 31, 12));
    addExpense(4200, at(2025, 3, 10, 0, 30));
    // In autumn the error would go the other way: 168 hours from Monday 27 October end at 23:00 on
    // Sunday 2 November in New York.
    addExpense(1000, at(2025, 11, 3, 0, 0));  // the Monday after the autumn change
    const StatsChartData data = settled(statsChartDataProvider({at(2025, 1, 1), StatsChartAxis::week}));
    EXPECT_EQ(data.grandTotal, 5200);
    // Gives -1 when no bar holds the instant, so a missing bucket can't be mistaken for a bar with
    // a total of 0.
    const auto weekOf = [&](const QDateTime& when) {
        for (const StatsChartBar& bar : data.bars) {
            if (bar.bucket.contains(when)) return bar.total;
        }
        return qint64(-1);
    };
    EXPECT_EQ(weekOf(at(2025, 3, 10, 0, 30)), 4200);
    EXPECT_EQ(weekOf(at(2025, 11, 3)), 1000);
    EXPECT_EQ(data.bars.size(), 53);
}

INSTANTIATE_TEST_SUITE_P(Zones, StatsChartWeekLedgerTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
