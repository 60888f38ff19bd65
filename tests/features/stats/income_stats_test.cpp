/*
 * Tests income statistics from the plain builders up to the providers. The builder tests hand
 * incomes made in memory to the month map, the category shares and the chart. The provider tests
 * write rows straight into the test database, announce the change where a value has been read
 * before, and settle the providers to compare their values. Two of them also count the amount
 * reads in a statement log, to show that the chart, the monthly body and the month before share
 * their reads instead of repeating them.
 */
#include "stats_test_env.h"

#include "core/shell/shell_providers.h"
#include "features/income/data/cycle_income_amounts_provider.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "features/income/domain/income_repository.h"
#include "features/stats/domain/calendar_month_cycle.h"
#include "features/stats/domain/income_stats_builders.h"
#include "features/stats/presentation/income_stats_providers.h"
#include "l10n/app_localizations.h"
#include "support/qt_printers.h"
#include "support/statement_log.h"

#include <qcoro/qcorotask.h>

#include <numeric>

namespace quillet::test {
namespace {

// The builder tests pass this as now, so the month axis of 2025 ends with April and has four bars.
const QDateTime kIncomeNow = at(2025, 4, 16, 14, 30);

// The counter runs on across tests, so no two incomes made here share an id. Passing std::nullopt
// makes an income without a category.
Income income(double amount, const QDateTime& when, std::optional<QString> category = QStringLiteral("salary")) {
    static int next = 0;
    Income made;
    made.id = QStringLiteral("income-%1").arg(++next);
    made.amount = amount;
    made.categoryId = std::move(category);
    made.date = when.toMSecsSinceEpoch();
    return made;
}

IncomeCategory category(const QString& id, const QString& name) {
    IncomeCategory made;
    made.id = id;
    made.name = name;
    return made;
}

// Two ids share the name "Bonus", which tells grouping by id, as the shares do it, from grouping
// by name, as the chart does it.
const QList<IncomeCategory> kCategories{category("salary", "Salary"), category("bonus", "Bonus"),
                                        category("gift", "Bonus")};

std::shared_ptr<const AppLocalizations> l10n(QLocale::Language language) {
    return lookupAppLocalizations(QLocale(language));
}

// Two incomes of 1000.4 tell the roundings apart. The month map rounds each to 1000 and gives
// 2000, while the shares round the sum of 2000.8 to 2001.
TEST(IncomeStatsBuildersTest, RoundsEachIncomeForTheMonthMapButTheSumForTheShares) {
    const QList<Income> twice{income(1000.4, at(2024, 12, 5)), income(1000.4, at(2024, 12, 6))};
    EXPECT_EQ(sumRoundedIncomesByCategory(twice, kCategories), (QMap<QString, qint64>{{"salary", 2000}}));
    const QList<CategorySpending> shares = buildIncomeCategorySpending(kCategories, twice, *l10n(QLocale::English));
    ASSERT_EQ(shares.size(), 1);
    EXPECT_EQ(shares[0], (CategorySpending{"salary", "Salary", "payments", 2001, 1.0}));
}

TEST(IncomeStatsBuildersTest, UnknownCategoriesPoolIntoOneOtherRowAndSharesAddUpToOne) {
    const QList<Income> incomes{income(300, at(2025, 3, 1), QStringLiteral("deleted")), income(200, at(2025, 3, 2), std::nullopt),
                                income(100.5, at(2025, 3, 3), QString()), income(650.25, at(2025, 3, 4), QStringLiteral("bonus")),
                                income(99.25, at(2025, 3, 5), QStringLiteral("gift"))};
    // The language may change only the name of the pooled row; its key, figures and place stay the
    // same.
    struct Case { QLocale::Language language; const char* other; };
    for (const Case& c : {Case{QLocale::English, "Other"}, Case{QLocale::Japanese, "その他"}, Case{QLocale::Korean, "기타"}}) {
        const QList<CategorySpending> rows = buildIncomeCategorySpending(kCategories, incomes, *l10n(c.language));
        ASSERT_EQ(rows.size(), 3);
        // Largest first; two categories named alike stay two rows.
        EXPECT_EQ(rows[0].categoryId, "bonus");
        // Three incomes match no category and pool to 300 + 200 + 100.5 = 600.5. The amount shown
        // is rounded to 601, but the share is taken from the unrounded 600.5 out of 1350. That
        // puts the row between 650.25 and 99.25.
        EXPECT_EQ(rows[1], (CategorySpending{kIncomeUnknownCategoryKey, QString::fromUtf8(c.other), "payments", 601,
                                             600.5 / 1350.0}));
        EXPECT_EQ(rows[2].categoryId, "gift");
        EXPECT_EQ(rows[2].categoryName, "Bonus");
        const double shares = std::accumulate(rows.begin(), rows.end(), 0.0,
                                              [](double sum, const CategorySpending& row) { return sum + row.percentage; });
        // The shares are floating-point quotients, so their sum is compared with a small
        // tolerance.
        EXPECT_NEAR(shares, 1.0, 1e-12);
    }
    // Nothing above 0, nothing to share.
    EXPECT_TRUE(buildIncomeCategorySpending(kCategories, {income(50, kIncomeNow), income(-50, kIncomeNow)}, *l10n(QLocale::English)).isEmpty());
    EXPECT_TRUE(buildIncomeCategorySpending(kCategories, {}, *l10n(QLocale::English)).isEmpty());
}

class IncomeStatsChartTest : public StatsZoneTest {};

TEST_P(IncomeStatsChartTest, NamesMakeTheSeriesAndIncomesOutsideEveryBucketAreDropped) {
    const QList<Income> incomes{income(100.5, at(2025, 1, 10), QStringLiteral("bonus")),
                                income(50, at(2025, 2, 1), QStringLiteral("gift")),
                                income(7, at(2025, 2, 2), QStringLiteral("deleted")),
                                income(9, at(2025, 12, 24))};  // after now: in no month
    const StatsChartData months =
        buildIncomeStatsChartData(at(2025, 1, 1), StatsChartAxis::month, kCategories, incomes, kIncomeNow, "Unknown");
    ASSERT_EQ(months.bars.size(), 4);
    // The incomes of "bonus" and "gift" fall into one series because both categories have the same
    // name; the deleted category makes the second.
    EXPECT_EQ(months.legend.size(), 2);
    EXPECT_EQ(months.legend[0].categoryName, "Bonus");
    EXPECT_EQ(months.bars[0].total, 101);
    // Colours follow the rank in the legend: Bonus with 150.5 in all takes the first colour,
    // Unknown with 7 the second.
    EXPECT_EQ(months.bars[1].slices, (QList<StatsChartBarSlice>{{"Bonus", 50, 0xFF6366F1}, {"Unknown", 7, 0xFF22C55E}}));
    // January shows 101 for 100.5 and February 50 + 7 = 57, which makes 158. The 9 of December is
    // in no bar and so not in the total either.
    EXPECT_EQ(months.grandTotal, 158);

    // The year axis of a ledger whose incomes run past the twenty-year window.
    const QList<Income> years{income(1, at(2001, 6, 1)), income(2, at(2010, 6, 1)), income(4, at(2026, 1, 2))};
    const StatsChartData span = buildIncomeStatsChartData(at(2025, 1, 1), StatsChartAxis::year, kCategories, years, kIncomeNow,
                                                          "Unknown", at(2001, 6, 1), at(2026, 1, 2));
    // Twenty years ending with 2025 begin in 2006. The income of 2001 lies before them and that of
    // 2026 after now, so just the 2 from 2010 is counted.
    ASSERT_EQ(span.bars.size(), 20);
    EXPECT_EQ(span.bars.first().bucket.start, at(2006, 1, 1));
    EXPECT_EQ(span.grandTotal, 2);
    // With a first date in 2027, after now, there is no year to show and the chart has no bars at
    // all.
    EXPECT_TRUE(buildIncomeStatsChartData(at(2025, 1, 1), StatsChartAxis::year, kCategories, years, kIncomeNow, "Unknown",
                                          at(2027, 1, 1))
                    .bars.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Zones, IncomeStatsChartTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

// An income store that cannot read: the interface's reads fail by default.
class UnreadableIncomeStore final : public IncomeRepository {
public:
    // No test here saves through this store; they look at what the providers make of its failing
    // reads.
    Result<QString> save(const Income&) override { return Failure(QStringLiteral("Failed to save income: unreadable")); }
};

class IncomeStatsProvidersTest : public StatsContainerTest {
protected:
    // The categories are fixed, so the tests do not depend on stored ones. A test that needs the
    // stored categories puts a container without overrides in place of this one.
    IncomeStatsProvidersTest() {
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{incomeCategoriesProvider.overrideWithValue(kCategories)});
    }
    // The category is a QVariant so that a null one can store an income without a category.
    void addIncomeOf(const QString& id, double amount, const QDateTime& when, const QVariant& category) {
        db->insert(QStringLiteral("incomes"),
                   Row{{"id", id}, {"amount", amount}, {"category_id", category}, {"date", when.toMSecsSinceEpoch()}});
    }
    // The new container starts with no values from the old one, so its providers have to ask the
    // given store.
    void useStore(std::shared_ptr<IncomeRepository> store) {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            incomeCategoriesProvider.overrideWithValue(kCategories), incomeRepositoryProvider.overrideWithValue(store)});
    }
};

TEST_P(IncomeStatsProvidersTest, ThePreviousMonthMapReadsTheWholeCalendarMonthBefore) {
    addIncomeOf("first", 10, at(2024, 12, 1), "salary");
    addIncomeOf("a", 1000.4, at(2024, 12, 10, 9), "salary");
    addIncomeOf("b", 1000.4, at(2024, 12, 31, 23, 59, 59, 999), "salary");
    addIncomeOf("unknown", 2.5, at(2024, 12, 15), "deleted");
    addIncomeOf("none", 1, at(2024, 12, 16), QVariant());
    addIncomeOf("next", 500, at(2025, 1, 1), "salary");
    addIncomeOf("before", 500, at(2024, 11, 30, 23, 59, 59, 999), "salary");
    // Asking for January 2025 steps back over the year's end to December 2024. Salary is 10 + 1000
    // + 1000 = 2010, each income rounded on its own. The deleted category and the missing one pool
    // to 3 + 1 = 4. The two incomes of 500 lie just outside December, one on each side.
    EXPECT_EQ(settled(previousCalendarMonthIncomeAmountsProvider({1, 2025})),
              (QMap<QString, qint64>{{"salary", 2010}, {kIncomeUnknownCategoryKey, 4}}));

    // The period list takes the range as given, newest first.
    const QList<Income> period = settled(periodIncomesProvider({at(2024, 12, 10, 9), at(2024, 12, 31, 23, 59, 59, 999)}));
    QStringList ids;
    for (const Income& one : period) ids << one.id;
    // Both ends belong to the range: "a" lies on its start and "b" on its end. The income of 1
    // December comes before the start and is left out.
    EXPECT_EQ(ids, (QStringList{"b", "none", "unknown", "a"}));
    // The span holds the latest date first and the earliest second.
    EXPECT_EQ(settled(incomeDateRangeProvider), (LedgerDateSpan{at(2025, 1, 1), at(2024, 11, 30, 23, 59, 59, 999)}));
}

TEST_P(IncomeStatsProvidersTest, TheIncomeChartReadsItsAxisAndAnUnreadableStoreGivesEmptyValues) {
    const IncomeStatsChartKey years{at(2025, 1, 1), StatsChartAxis::year, "Unknown"};
    const StatsChartData nothing = settled(incomeStatsChartDataProvider(years));
    ASSERT_EQ(nothing.bars.size(), 1);  // no income: the current year alone
    EXPECT_EQ(nothing.bars[0].bucket.start, at(2025, 1, 1));

    addIncomeOf("old", 300, at(2022, 3, 1), "bonus");
    addIncomeOf("new", 200.5, at(2025, 4, 1), "zzz");
    // The chart was settled while the table was empty and the rows went in behind the providers'
    // backs, so the change must be announced before the chart is read again.
    notifyExpenseDataChanged(*container);
    const StatsChartData span = settled(incomeStatsChartDataProvider(years));
    // The axis runs from the year of the first income to the current one, 2022 to 2025, so the
    // last bar, at position 3, is 2025.
    ASSERT_EQ(span.bars.size(), 4);
    EXPECT_EQ(span.bars[0].total, 300);
    // Ranked after Bonus, so the second colour.
    EXPECT_EQ(span.bars[3].slices, (QList<StatsChartBarSlice>{{"Unknown", 201, 0xFF22C55E}}));
    const StatsChartData weeks = settled(incomeStatsChartDataProvider({at(2025, 1, 1), StatsChartAxis::week, "Unknown"}));
    // The week axis of 2025 holds the 200.5 of 1 April, rounded to 201, but not the 300 of 2022.
    EXPECT_EQ(weeks.grandTotal, 201);

    useStore(std::make_shared<UnreadableIncomeStore>());
    // From here on the store's reads fail, and each provider settles on an empty value instead of
    // passing the failure on.
    EXPECT_TRUE(settled(previousCalendarMonthIncomeAmountsProvider({5, 2025})).isEmpty());
    EXPECT_TRUE(settled(periodIncomesProvider({at(2020, 1, 1), kIncomeNow})).isEmpty());
    EXPECT_FALSE(settled(incomeDateRangeProvider).has_value());
    EXPECT_EQ(settled(incomeStatsChartDataProvider(years)).grandTotal, 0);
}

// The stored categories, which follow the data version as the chart and the
// month before's map do: a change reaches both of their inputs at once.
TEST_P(IncomeStatsProvidersTest, ADataChangeReadsTheChartSpanOnceAndTheMonthBeforeOnlyWithTheBody) {
    container = std::make_unique<ProviderContainer>();
    addIncomeOf("march", 100, at(2025, 3, 10), "salary");
    const IncomeStatsChartKey months{at(2025, 1, 1), StatsChartAxis::month, "Unknown"};
    const BudgetCycle march = previousCalendarMonthCycle(2025, 4);
    const auto total = [](const QMap<QString, qint64>& sums) { return std::accumulate(sums.begin(), sums.end(), qint64(0)); };
    // As the monthly income body holds them: the month before's incomes, the chart and the comparison.
    settled(cycleIncomeAmountsProvider({march.start, march.end}));
    EXPECT_EQ(settled(incomeStatsChartDataProvider(months)).grandTotal, 100);
    EXPECT_EQ(total(settled(previousCalendarMonthIncomeAmountsProvider({4, 2025}))), 100);

    addIncomeOf("later", 50.5, at(2025, 3, 11), "salary");
    // Opened after the insert and before the notice, so it records the reads that the notice
    // brings about.
    StatementLog log(*db);
    notifyExpenseDataChanged(*container);
    // The chart rounds the month's 150.5 to 151. The map rounds each income and gets 100 + 51, so
    // both end at the same figure here.
    EXPECT_EQ(settled(incomeStatsChartDataProvider(months)).grandTotal, 151);
    EXPECT_EQ(total(settled(previousCalendarMonthIncomeAmountsProvider({4, 2025}))), 151);
    // The chart's span once, the month before once (for the body and the map alike), no whole rows.
    EXPECT_EQ(log.startingWith(QStringLiteral("SELECT amount, category_id, date FROM incomes")).size(), 2);
    EXPECT_EQ(log.startingWith(QStringLiteral("SELECT id,")).size(), 0);
}

// The monthly income body's two months, out of the year chart's read where
// it covers them: the same lists as the months' own reads, in fewer reads.
TEST_P(IncomeStatsProvidersTest, TheMonthlyBodyTakesItsMonthsOutOfTheChartReadWhereItCoversThem) {
    struct Case {
        CalendarMonthKey key;
        int readsPerChange;  // amount reads after a data change, the chart's included
        bool brokenRowElsewhere = false;  // a non-integer date in the year, outside both months
    };
    const Case cases[] = {
        {{4, 2025}, 1},
        {{1, 2025}, 2},  // the December before is not in the chart's year
        {{6, 2024}, 1},  // a past year: the chart reads all of it
        {{4, 2025}, 3, true},  // the chart's read fails; each month reads on its own
    };
    // Runs on through the cases, so ids stay unique and the amounts of the listed incomes differ.
    // Odd numbers get a category and even ones none, so the compared lists hold both kinds.
    int next = 0;
    for (const Case& c : cases) {
        QCoreApplication::processEvents();  // the last case's resumptions, while its container lives
        container = std::make_unique<ProviderContainer>();
        // The cases share one database, so the rows of the case before must go first.
        db->execute(QStringLiteral("DELETE FROM incomes"));
        const QDate first(c.key.year, c.key.month, 1);
        // Seven moments around the month's edges. Its first and last millisecond and its 10th day
        // fall in the month; the first and last millisecond of the month before fall in that one.
        // The last two, a millisecond before the earlier month and the start of the later one,
        // belong to neither.
        for (const QDateTime& when : {first.startOfDay(), first.addMonths(1).startOfDay().addMSecs(-1), first.addDays(9).startOfDay(),
                                      first.startOfDay().addMSecs(-1), first.addMonths(-1).startOfDay(),
                                      first.addMonths(-1).startOfDay().addMSecs(-1), first.addMonths(1).startOfDay()})
            addIncomeOf(QStringLiteral("i%1").arg(++next), 100 + next, when, next % 2 ? QVariant("salary") : QVariant());
        if (c.brokenRowElsewhere) {
            addIncomeOf(QStringLiteral("broken"), 5, at(c.key.year, 2, 10), "salary");
            // Half a millisecond makes the stored date a non-integer, which fails the read of the
            // whole year. April and March do not include this row, so their own reads still
            // succeed.
            db->execute(QStringLiteral("UPDATE incomes SET date = date + 0.5 WHERE id = 'broken'"));
        }
        const IncomeStatsChartKey chart{QDate(c.key.year, 1, 1).startOfDay(), StatsChartAxis::month, "Unknown"};
        // As the body holds them: both months and the year's chart.
        settled(monthlyIncomeAmountsProvider(c.key));
        settled(incomeStatsChartDataProvider(chart));
        settled(monthlyPreviousIncomeAmountsProvider(c.key));
        // Added once the values have been settled, so the notice below has something out of date
        // to renew.
        addIncomeOf(QStringLiteral("i%1").arg(++next), 7, first.addDays(2).startOfDay(), "salary");
        // Declared outside the block, so the values outlast the log while the comparison reads
        // further down stay uncounted.
        MonthlyIncomeAmounts months;
        StatsChartData chartData;
        {
            StatementLog log(*db);
            notifyExpenseDataChanged(*container);
            months = settled(monthlyIncomeAmountsProvider(c.key));
            chartData = settled(incomeStatsChartDataProvider(chart));
            settled(monthlyPreviousIncomeAmountsProvider(c.key));
            // January 2025 takes two reads, the chart's and one for December 2024. With the broken
            // row it is three: the chart's failed read and one for each month.
            EXPECT_EQ(log.startingWith(QStringLiteral("SELECT amount, category_id, date FROM incomes")).size(), c.readsPerChange)
                << c.key.year << "-" << c.key.month;
        }
        const BudgetCycle cycle = calendarMonthCycle(c.key.year, c.key.month);
        const BudgetCycle previous = previousCalendarMonthCycle(c.key.year, c.key.month);
        // These come from the months' own reads and are the yardstick for the lists taken out of
        // the chart's read.
        const QList<Income> ownMonth = settled(cycleIncomeAmountsProvider({cycle.start, cycle.end}));
        const QList<Income> ownPrevious = settled(cycleIncomeAmountsProvider({previous.start, previous.end}));
        EXPECT_EQ(months.month, ownMonth);
        // Three incomes of the list above and the one added on the 3rd.
        EXPECT_EQ(months.month.size(), 4);
        EXPECT_EQ(months.previous, ownPrevious);
        // The first and the last millisecond of the month before; the income a millisecond earlier
        // must not slip in.
        EXPECT_EQ(months.previous.size(), 2);
        EXPECT_EQ(settled(monthlyPreviousIncomeAmountsProvider(c.key)), settled(previousCalendarMonthIncomeAmountsProvider(c.key)));
        // The chart of the kept and the read months is that of a first read.
        QCoreApplication::processEvents();
        container = std::make_unique<ProviderContainer>();
        EXPECT_EQ(settled(incomeStatsChartDataProvider(chart)), chartData);
    }
}

// Months and buckets begin at local midnight, so the edge cases are repeated in each of the listed
// zones.
INSTANTIATE_TEST_SUITE_P(Zones, IncomeStatsProvidersTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
