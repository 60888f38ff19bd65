/*
 * Checks the chart data at three levels. The assembler turns rows of amount, bucket index and name
 * into bars, a ranked legend and totals; the service builds the buckets, asks a source for sums by
 * category id and puts names to the ids; the provider does the same over stored expenses and the
 * test clock. A scripted source stands in for the ledger where a test needs to choose the sums,
 * count the reads or force a failure.
 */
#include "scripted_ledger_stats_source.h"
#include "stats_test_env.h"

#include "core/shell/shell_providers.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/domain/stats_chart_assembler.h"
#include "features/stats/domain/stats_chart_buckets.h"
#include "features/stats/domain/stats_chart_palette.h"
#include "features/stats/domain/stats_chart_service.h"
#include "features/stats/presentation/stats_chart_providers.h"
#include "support/qt_printers.h"

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

// Lies in the year after the one monthsOf2024 charts, so that year is over and gives all twelve
// months, with index 0 for January.
const QDateTime kChartNow = at(2025, 4, 16, 14, 30);

QList<StatsChartBucket> monthsOf2024() { return buildStatsChartBuckets(at(2024, 1, 1), StatsChartAxis::month, kChartNow); }

QStringList namesOf(const QList<StatsChartLegendItem>& legend) {
    QStringList names;
    for (const StatsChartLegendItem& item : legend) names << item.categoryName;
    return names;
}

TEST(StatsChartAssemblerTest, RanksNamesStablyAndColoursThemByRank) {
    // A row is an amount, a bucket index and a name. With n % 3 the names go round January,
    // February and March, so January gets name0, name3 and name6.
    QList<StatsChartNamedRow> rows;
    // Nine names with falling totals, then two ties that keep their first-row order.
    for (int n = 0; n < 9; ++n) rows.append({1000 - n * 10, n % 3, QStringLiteral("name%1").arg(n)});
    rows.append({5, 4, QStringLiteral("tieB")});
    rows.append({5, 5, QStringLiteral("tieA")});
    const StatsChartData data = assembleStatsChartData(StatsChartAxis::month, monthsOf2024(), rows);

    ASSERT_EQ(data.legend.size(), 11);
    EXPECT_EQ(data.legend[0], (StatsChartLegendItem{QStringLiteral("name0"), 0xFF6366F1}));
    EXPECT_EQ(data.legend[7].color, 0xFF06B6D4);
    EXPECT_EQ(data.legend[8], (StatsChartLegendItem{QStringLiteral("name8"), 0xFF6366F1}));  // the ninth: first colour again
    // tieB was added first and must stay first, although tieA would win by alphabet. An unstable
    // sort could swap the two and their colours with them.
    EXPECT_EQ(namesOf(data.legend).mid(9), (QStringList{"tieB", "tieA"}));

    // Slices of a bar: amount descending, each in its name's colour.
    ASSERT_EQ(data.bars.size(), 12);
    const StatsChartBar& january = data.bars[0];
    EXPECT_EQ(january.total, 1000 + 970 + 940);
    ASSERT_EQ(january.slices.size(), 3);
    // name6 is third in this bar but seventh in the legend, and it takes the seventh colour.
    // Colouring by place within the bar would give one name different colours from month to month.
    EXPECT_EQ(january.slices[2], (StatsChartBarSlice{QStringLiteral("name6"), 940, 0xFF8B5CF6}));
    // Nine times 1000 less 10 * (0 + 1 + ... + 8) = 360, plus the two ties of 5, makes 8650.
    EXPECT_EQ(data.grandTotal, 9000 - 360 + 10);
    EXPECT_EQ(data.maxBarAmount(), january.total);
}

TEST(StatsChartAssemblerTest, EmptyBucketsGiveZeroBarsAndStrayRowsAreIgnored) {
    const QList<StatsChartBucket> months = monthsOf2024();
    // Twelve months have the indexes 0 to 11, so -1 and 12 lie just outside on either side. Their
    // 700 and 300 must reach neither a bar nor the grand total.
    const StatsChartData data = assembleStatsChartData(
        StatsChartAxis::month, months, {{700, -1, "Food"}, {300, 12, "Food"}, {0, 3, "Cafe"}});
    ASSERT_EQ(data.bars.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(data.bars[i].bucket, months[i]);
        EXPECT_EQ(data.bars[i].total, 0);
    }
    EXPECT_TRUE(data.bars[0].slices.isEmpty());
    EXPECT_EQ(data.grandTotal, 0);
    EXPECT_EQ(data.maxBarAmount(), 0);
    EXPECT_EQ(StatsChartData::empty(StatsChartAxis::year).maxBarAmount(), 0);
}

class StatsChartServiceTest : public StatsZoneTest {
protected:
    // Must be declared before service, because members are initialised in the order of their
    // declaration and service is built from it. Each test gets a new fixture, so the recorded
    // calls start afresh.
    std::shared_ptr<ScriptedLedgerStatsSource> source = std::make_shared<ScriptedLedgerStatsSource>();
    StatsChartService service{source};
};

TEST_P(StatsChartServiceTest, NamesTheSourcesSumsAndMergesIdsOfOneName) {
    // Two ids share the name Food. Merged they make 300 + 200 = 500 and rank above Cafe's 400;
    // ranked by id, Cafe would come first and Food would show twice.
    source->names = {{"food", "Food"}, {"dining", "Food"}, {"cafe", "Cafe"}};
    source->bucketSums = {{300, 0, "food"}, {200, 0, "dining"}, {400, 2, "cafe"}};
    const Result<StatsChartData> chart =
        awaitTask(service.getChartData(at(2024, 1, 1), StatsChartAxis::month, std::nullopt, std::nullopt, kChartNow));
    ASSERT_TRUE(chart.isSuccess()) << chart.message().toStdString();
    EXPECT_EQ(namesOf(chart.value().legend), (QStringList{"Food", "Cafe"}));
    EXPECT_EQ(chart.value().bars[0].slices, (QList<StatsChartBarSlice>{{"Food", 500, 0xFF6366F1}}));
    EXPECT_EQ(chart.value().grandTotal, 900);

    // One read over every bucket, with the buckets' own spans.
    ASSERT_EQ(source->bucketReads.size(), 1);
    ASSERT_EQ(source->bucketReads[0].size(), 12);
    EXPECT_EQ(source->bucketReads[0][1].start, at(2024, 2, 1));
    EXPECT_EQ(source->bucketReads[0][1].end, at(2024, 2, 29, 23, 59, 59, 999));
}

// Data that starts in 2027, after now, leaves the year axis without a bucket. The service then
// answers with a successful empty chart and skips the read.
TEST_P(StatsChartServiceTest, WithoutABucketTheSourceIsNotAskedAndAFailureIsAValue) {
    const Result<StatsChartData> none =
        awaitTask(service.getChartData(at(2025, 1, 1), StatsChartAxis::year, at(2027, 1, 1), at(2027, 2, 1), kChartNow));
    ASSERT_TRUE(none.isSuccess());
    EXPECT_TRUE(none.value() == StatsChartData::empty(StatsChartAxis::year));
    EXPECT_EQ(source->calls.calls.value("getCategorySumsByBuckets"), 0);

    source->failures["getCategorySumsByBuckets"] = "Failed to aggregate expenses by buckets";
    const Result<StatsChartData> failed =
        awaitTask(service.getChartData(at(2025, 1, 1), StatsChartAxis::month, std::nullopt, std::nullopt, kChartNow));
    EXPECT_EQ(failed.message(), QStringLiteral("Failed to aggregate expenses by buckets"));
    // The count was 0 after the first request, so this one read belongs to the second.
    EXPECT_EQ(source->calls.calls.value("getCategorySumsByBuckets"), 1);
}

INSTANTIATE_TEST_SUITE_P(Zones, StatsChartServiceTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

class StatsChartDataProviderTest : public StatsContainerTest {
protected:
    StatsChartData chart(const StatsChartKey& key) { return settled(statsChartDataProvider(key)); }
};

// Expenses a millisecond apart on either side of a month's end must land in different bars. The
// excluded 3 and the 7000 of 2019 stay out of the 2025 months, which leaves 100 + 20 = 120.
TEST_P(StatsChartDataProviderTest, BucketEndsCountInTheirBucketAndTheYearAxisSpansTheData) {
    addExpense(100, at(2025, 1, 31, 23, 59, 59, 999));  // the end of January
    addExpense(20, at(2025, 2, 1));                      // the start of February
    addExpense(3, at(2025, 2, 10), /*excluded=*/true);
    addExpense(7000, at(2019, 5, 5));
    const StatsChartData months = chart({at(2025, 1, 1), StatsChartAxis::month});
    ASSERT_EQ(months.bars.size(), 4);  // January to the clock's April
    EXPECT_EQ(months.bars[0].total, 100);
    EXPECT_EQ(months.bars[1].total, 20);
    EXPECT_EQ(months.grandTotal, 120);

    const StatsChartData years = chart({at(2025, 1, 1), StatsChartAxis::year});
    // No dates are passed in here: the provider finds the 2019 expense itself, and 2019 to 2025
    // makes 7 bars.
    ASSERT_EQ(years.bars.size(), 7);
    EXPECT_EQ(years.bars.first().bucket.start, at(2019, 1, 1));
    EXPECT_EQ(years.bars.first().total, 7000);

    // A data change recomputes it.
    addExpense(5, at(2025, 3, 3, 12));
    // The same key was read before this expense was added, when March had nothing. A kept result
    // would still show 0 there.
    notifyExpenseDataChanged(*container);
    EXPECT_EQ(chart({at(2025, 1, 1), StatsChartAxis::month}).bars[2].total, 5);
}

TEST_P(StatsChartDataProviderTest, ASourceFailureIsTheValuesErrorWithItsMessage) {
    auto failing = std::make_shared<ScriptedLedgerStatsSource>();
    failing->failures["getCategorySumsByBuckets"] = "Failed to aggregate expenses by buckets";
    // The container is replaced before the first read, so the chart is computed from the failing
    // source.
    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{personalLedgerStatsSourceProvider.overrideWithValue(failing)});
    try {
        chart({at(2025, 1, 1), StatsChartAxis::week});
        // Reached just when the read did not throw; without it the test would pass on a missing
        // error.
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Failed to aggregate expenses by buckets");
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, StatsChartDataProviderTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
