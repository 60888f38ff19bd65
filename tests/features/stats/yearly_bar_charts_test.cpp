/*
 * Checks the yearly expense and income bar charts: the request each axis makes, the years they
 * offer, where a tapped bar leads and what stays on screen when a load fails. A chart reads its
 * data and date span through providers of the container and hands the result to its inner stacked
 * chart, whose props and shown state the tests inspect. Taps push a location on a DesktopNavigator
 * and log an analytics event. Tests use either a real ledger or, after useScript(), a ChartScript
 * they can change between reloads. Loads are asynchronous, so expectations about data follow a
 * wait on the event loop.
 */
#include "stacked_bar_chart_fixtures.h"
#include "stats_test_env.h"

#include "app/navigator/desktop_navigator.h"
#include "base/error.h"
#include "core/shell/shell_providers.h"
#include "features/income/domain/income_search_nav.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "features/stats/presentation/cycle_label_helper.h"
#include "features/stats/presentation/ledger_summary_search_nav.h"
#include "features/stats/presentation/widgets/income_bar_chart.h"
#include "features/stats/presentation/widgets/stacked_bar_chart_canvas.h"
#include "features/stats/presentation/widgets/yearly_expense_bar_chart.h"
#include "support/qt_printers.h"
#include "support/recorded_analytics.h"
#include "support/scratch_preferences.h"
#include "support/scoped_language.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

const LedgerRef kGroup = LedgerRef::shared(QStringLiteral("g1"));

// What an overridden chart state object answers next.
struct ChartScript {
    // Read again at each build, so changing it affects the next reload and not data already
    // delivered.
    bool fail = false;
    StatsChartData data;
};

// A coroutine of its own: an override's closure does not outlive the build.
QCoro::Task<StatsChartData> scriptedChart(std::shared_ptr<ChartScript> script) {
    // The co_return below makes this function a coroutine, so the exception is stored in the task
    // and reaches whoever awaits it, as a failed fetch would, instead of leaving the call itself.
    if (script->fail) throw Error(QStringLiteral("Failed to fetch expenses by date range"));
    co_return script->data;
}

// Gives scripted charts a ledger without entries to date, so no query for a span runs.
QCoro::Task<std::optional<LedgerDateSpan>> noSpan() { co_return std::nullopt; }

// The yearly charts over the personal ledger in a fresh database, or over
// scripted state objects; the clock stands on 16 April 2025.
class YearlyBarChartsTest : public StatsContainerTest {
protected:
    // Gives the container preferences of its own, so that nothing is read from or left in shared
    // ones.
    YearlyBarChartsTest() {
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{sharedPreferencesProvider.overrideWithValue(scratchPreferences())});
    }
    // Every page is a bare widget: only the pushed location matters here.
    DesktopNavigator& navigator() {
        // Made on first use, so tests that never navigate open no window, and a test that calls
        // useScript() first gets a navigator on the new container.
        if (!_navigator) {
            _navigator = std::make_unique<DesktopNavigator>(*container, [](const PageContext&) { return new QWidget; });
            _navigator->go(QStringLiteral("/"));
            _navigator->resize(700, 500);
            _navigator->show();
        }
        return *_navigator;
    }
    // Replaces the container, so it has to run before navigator() or a chart is made: those are
    // built on the container of that moment.
    void useScript() {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(scratchPreferences()),
            ledgerStatsChartDataProvider.overrideWith([script = script](Ref& ref, const LedgerChartKey&) {
                // Watching the data version is what makes notifyExpenseDataChanged() run the
                // script again; without it the first answer would stay.
                ref.watch(expenseDataVersionProvider);
                return scriptedChart(script);
            }),
            ledgerIncomeStatsChartDataProvider.overrideWith([script = script](Ref& ref, const LedgerIncomeChartKey&) {
                ref.watch(expenseDataVersionProvider);
                return scriptedChart(script);
            }),
            ledgerExpenseDateRangeProvider.overrideWith([](Ref&, const LedgerRef&) { return noSpan(); }),
            ledgerIncomeDateRangeProvider.overrideWith([](Ref&, const LedgerRef&) { return noSpan(); }),
        });
    }
    static bool settledOn(YearlyChartCard& card, StatsStackedBarChart::Shown shown) {
        return processEventsUntil([&] { return card.chart()->shown() == shown; });
    }
    // Bars count from 0, so on the month axis bar 2 is March. A failed ASSERT leaves only this
    // helper, not the calling test.
    static void tapBar(YearlyChartCard& card, int bar) {
        auto* area = card.chart()->canvas()->findChild<QWidget*>(statsChartBarTapKey(bar));
        ASSERT_NE(area, nullptr) << bar;
        QTest::mouseClick(area, Qt::LeftButton);
    }
    // The navigator was built on the container, so it goes before the base class tears down.
    void TearDown() override {
        _navigator.reset();
        StatsContainerTest::TearDown();
    }

    std::shared_ptr<ChartScript> script = std::make_shared<ChartScript>();

private:
    std::unique_ptr<DesktopNavigator> _navigator;
};

TEST_P(YearlyBarChartsTest, TheRequestAnchorsTheWeekAndMonthAxesOnJanuaryFirstAndTheYearAxisOnce) {
    YearlyExpenseBarChart expense(*container, {.axis = StatsChartAxis::month, .selectedYear = 2023});
    EXPECT_EQ(expense.requestAnchor(), at(2023, 1, 1));
    // Constructing the chart is enough to create the request. Its key holds the anchor, the axis
    // and a default ledger, so this also proves that the year's first day reached the key.
    EXPECT_TRUE(container->exists(ledgerStatsChartDataProvider(LedgerChartKey{at(2023, 1, 1), StatsChartAxis::month, {}})));
    expense.setParams({.axis = StatsChartAxis::month, .selectedYear = 2024});
    EXPECT_EQ(expense.requestAnchor(), at(2024, 1, 1));

    // The anchor lies in mid-June at 10:00, yet the request starts on 1 January of the selected
    // year.
    IncomeBarChart income(*container, {.axis = StatsChartAxis::week, .anchor = at(2025, 6, 15, 10), .selectedYear = 2025});
    EXPECT_EQ(income.requestAnchor(), at(2025, 1, 1));

    // The year axis asks once for every year and offers no selector.
    const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    YearlyExpenseBarChart years(*container, {.axis = StatsChartAxis::year, .selectedYear = 2020, .onYearChanged = [](int) {}});
    EXPECT_EQ(years.requestAnchor(), epoch);
    // The anchor is part of the request key, so an unchanged anchor means that moving from 2020 to
    // 2024 asks for nothing new.
    years.setParams({.axis = StatsChartAxis::year, .selectedYear = 2024, .onYearChanged = [](int) {}});
    EXPECT_EQ(years.requestAnchor(), epoch);
    EXPECT_FALSE(years.chart()->props().showsYearPicker());
    // A callback was passed in above; on the year axis the card does not hand it on.
    EXPECT_FALSE(years.chart()->props().onYearChanged);
}

TEST_P(YearlyBarChartsTest, TheYearListsRunFromNowDownToTheFirstEntry) {
    const QDateTime now = at(2025, 4, 16, 14, 30);
    // The span takes the latest date first and the earliest second, so the year given here is that
    // of the first entry.
    const auto span = [](int year) { return std::optional(LedgerDateSpan{at(2025, 4, 1), at(year, 5, 1)}); };
    EXPECT_EQ(YearlyExpenseBarChart::availableYears(span(2021), now), (QList<int>{2025, 2024, 2023, 2022, 2021}));
    EXPECT_EQ(YearlyExpenseBarChart::availableYears(std::nullopt, now), QList<int>{2025});
    // A first entry later than now would give an empty range; the current year is still offered.
    EXPECT_EQ(YearlyExpenseBarChart::availableYears(span(2026), now), QList<int>{2025});
    // The income list also stretches to the selected year: entries reach back to 2024, but 2020 is
    // selected, so it runs down to 2020. In the next line, 2027 extends it upwards instead.
    EXPECT_EQ(IncomeBarChart::yearOptions(span(2024), 2020, now), (QList<int>{2025, 2024, 2023, 2022, 2021, 2020}));
    EXPECT_EQ(IncomeBarChart::yearOptions(std::nullopt, 2027, now), (QList<int>{2027, 2026, 2025}));

    // The charts read the ledger's spans.
    addExpense(1000, at(2021, 5, 1, 12));
    addIncome(QStringLiteral("i1"), 3000, at(2024, 2, 1, 9));
    YearlyExpenseBarChart expense(*container, {.axis = StatsChartAxis::month, .selectedYear = 2025, .onYearChanged = [](int) {}});
    IncomeBarChart income(*container, {.axis = StatsChartAxis::month, .anchor = at(2020, 1, 1), .selectedYear = 2020,
                                       .onYearChanged = [](int) {}});
    // The spans load asynchronously, so the lists start shorter. Waiting for the size is enough:
    // 2025 down to 2021 makes five years, and 2025 down to the selected 2020 makes six.
    ASSERT_TRUE(processEventsUntil([&] { return expense.chart()->props().yearOptions.size() == 5; }));
    EXPECT_EQ(expense.chart()->props().yearOptions, (QList<int>{2025, 2024, 2023, 2022, 2021}));
    ASSERT_TRUE(processEventsUntil([&] { return income.chart()->props().yearOptions.size() == 6; }));
    EXPECT_EQ(income.chart()->props().yearOptions.last(), 2020);
}

TEST_P(YearlyBarChartsTest, AKoreanTapOnMarchLogsItsLabelAndOpensTheSearchOfTheMonth) {
    ScopedLanguage korean(AppLanguage::Korean);
    RecordedAnalytics analytics;
    addExpense(5000, at(2025, 3, 5, 12));
    // The two entries lie on different days of March, while both searches must cover the whole
    // month.
    addIncome(QStringLiteral("i1"), 7000, at(2025, 3, 25, 9));
    const QDateTime marchStart = at(2025, 3, 1);
    const QDateTime marchEnd = at(2025, 3, 31, 23, 59, 59, 999);

    auto* expense = new YearlyExpenseBarChart(*container, {.axis = StatsChartAxis::month, .selectedYear = 2025}, &navigator());
    expense->resize(700, 400);
    expense->show();
    ASSERT_TRUE(settledOn(*expense, StatsStackedBarChart::Shown::chart));
    tapBar(*expense, 2);
    std::vector<Json> taps = analytics.named(QStringLiteral("stats_category_tapped"));
    ASSERT_EQ(taps.size(), 1u);
    // The two charts log different labels for the same bar in Korean: this one the localised
    // month, the income chart the bare number.
    EXPECT_EQ(jsonString(taps[0]["category_name"]), QStringLiteral("3월"));
    EXPECT_EQ(jsonString(taps[0]["source"]), QStringLiteral("stats_chart_bar_month"));
    EXPECT_EQ(navigator().currentLocation(), LedgerSummarySearchNav::base(marchStart, marchEnd, {}));
    EXPECT_FALSE(navigator().currentLocation().contains(QStringLiteral("types=")));

    auto* income = new IncomeBarChart(*container, {.axis = StatsChartAxis::month, .anchor = at(2025, 4, 1), .selectedYear = 2025},
                                      &navigator());
    income->resize(700, 400);
    income->show();
    ASSERT_TRUE(settledOn(*income, StatsStackedBarChart::Shown::chart));
    EXPECT_EQ(income->chart()->props().accentColor, QColor::fromRgba(0xFF22C55E));
    tapBar(*income, 2);
    // The recorder keeps the first tap, so the list is fetched again and the income tap is its
    // second entry.
    taps = analytics.named(QStringLiteral("stats_category_tapped"));
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(jsonString(taps[1]["category_name"]), QStringLiteral("3"));
    EXPECT_EQ(jsonString(taps[1]["source"]), QStringLiteral("stats_income_chart_bar_month"));
    EXPECT_EQ(navigator().currentLocation(), IncomeSearchNav::rangeUrl(marchStart, marchEnd));
}

TEST_P(YearlyBarChartsTest, AWeekBarOpensItsWholeWeekWithTheGroupOfASharedLedger) {
    useScript();
    const QList<StatsChartBucket> weeks{{at(2025, 3, 3), at(2025, 3, 9, 23, 59, 59, 999)},
                                        {at(2025, 3, 10), at(2025, 3, 16, 23, 59, 59, 999)}};
    // One row of values per week and one column per category: the first week is empty and the
    // second holds 4000.
    script->data = stackedChartOf(StatsChartAxis::week, weeks, {{0}, {4000}}, {"식비"});
    for (const LedgerRef& ledger : {LedgerRef::personal(), kGroup}) {
        SCOPED_TRACE(ledger.toString().toStdString());
        auto* chart = new YearlyExpenseBarChart(*container, {.axis = StatsChartAxis::week, .selectedYear = 2025, .ledger = ledger},
                                                &navigator());
        ASSERT_TRUE(settledOn(*chart, StatsStackedBarChart::Shown::chart));
        // Called directly instead of through a tap, so the chart needs neither a size nor to be
        // shown.
        chart->openBucketSearch(weeks[1]);
        const QString location = navigator().currentLocation();
        EXPECT_EQ(location, QStringLiteral("/expense/search?autoFocus=false&") +
                                searchSpanQuery(at(2025, 3, 10), at(2025, 3, 16, 23, 59, 59, 999)) +
                                (ledger.isShared() ? QStringLiteral("&groupId=g1") : QString()));
        // Removed before the next ledger's round, so that one chart at a time is alive.
        delete chart;
    }
}

TEST_P(YearlyBarChartsTest, AFailedFirstLoadShowsTheErrorOfItsKindAndAFailedReloadKeepsTheChart) {
    ScopedLanguage english(AppLanguage::English);
    useScript();
    script->fail = true;
    YearlyExpenseBarChart expense(*container, {.axis = StatsChartAxis::month, .selectedYear = 2025});
    IncomeBarChart income(*container, {.axis = StatsChartAxis::month, .anchor = at(2025, 1, 1), .selectedYear = 2025});
    for (YearlyChartCard* card : std::initializer_list<YearlyChartCard*>{&expense, &income})
        ASSERT_TRUE(settledOn(*card, StatsStackedBarChart::Shown::error));
    // The two cards word the same failure differently, which shows that each kind keeps its own
    // text.
    EXPECT_EQ(expense.chart()->findChild<QLabel*>(QStringLiteral("stats_chart_error_text"))->text(),
              QStringLiteral("Unable to load data"));
    EXPECT_EQ(income.chart()->findChild<QLabel*>(QStringLiteral("stats_chart_error_text"))->text(),
              QStringLiteral("Failed to load data"));

    script->fail = false;
    script->data = stackedChartOf(StatsChartAxis::month, stackedMonthBuckets(2025, 4), {{100}, {200}}, {"식비"});
    notifyExpenseDataChanged(*container);
    for (YearlyChartCard* card : std::initializer_list<YearlyChartCard*>{&expense, &income})
        ASSERT_TRUE(settledOn(*card, StatsStackedBarChart::Shown::chart));

    script->fail = true;
    notifyExpenseDataChanged(*container);
    // The reload fails: the chart keeps its last data.
    const LedgerChartKey key{at(2025, 1, 1), StatsChartAxis::month, {}};
    // The chart is expected to look unchanged, so there is nothing on it to wait for; the
    // provider's error shows that the reload has ended. The processEvents() after it lets the
    // cards react before they are checked.
    ASSERT_TRUE(processEventsUntil([&] { return container->read(ledgerStatsChartDataProvider(key)).hasError(); }));
    QCoreApplication::processEvents();
    for (YearlyChartCard* card : std::initializer_list<YearlyChartCard*>{&expense, &income}) {
        EXPECT_EQ(card->chart()->shown(), StatsStackedBarChart::Shown::chart);
        // 100 + 200 from the load that succeeded.
        EXPECT_EQ(card->chart()->props().data->grandTotal, 300);
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, YearlyBarChartsTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
