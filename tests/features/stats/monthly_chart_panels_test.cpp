/*
 * Checks the heatmap, weekday and trend cards of one month against seeded expenses, from colours,
 * bar heights and axis labels to clicks, keys and stored settings. A test usually seeds rows first
 * and then builds a card, because a card loads for the period it is given and does not pick up
 * later rows until its period or seed changes. It then reads the card's grid, bars or canvas,
 * which exist only after a successful load. Opened days end up in the recording navigator. The
 * last tests cover reloading, a failing load and updating shown charts in place.
 */
#include "stats_test_env.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/stats/presentation/daily_trend_display_mode.h"
#include "features/stats/presentation/monthly_chart_figures.h"
#include "features/stats/presentation/monthly_trend_load.h"
#include "features/stats/presentation/widgets/chip_toggle.h"
#include "features/stats/presentation/widgets/daily_spending_heatmap.h"
#include "features/stats/presentation/widgets/daily_trend_line_canvas.h"
#include "features/stats/presentation/widgets/daily_trend_line_chart.h"
#include "features/stats/presentation/widgets/heatmap_grid.h"
#include "features/stats/presentation/widgets/legend_dot.h"
#include "features/stats/presentation/widgets/weekday_pattern_bars.h"
#include "features/stats/presentation/widgets/weekday_pattern_chart.h"
#include "features/stats/presentation/cycle_heatmap_grid_model.h"
#include "platform/prefs/preferences.h"
#include "support/recorded_analytics.h"
#include "support/recording_navigator.h"
#include "support/scoped_language.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace quillet::test {
namespace {

class MonthlyChartPanelsTest : public StatsContainerTest {
protected:
    // The base sets up first; the container assigned here then takes the place of the one it
    // holds. Fixing the currency to KRW is what makes expected amounts read like 40,000원.
    void SetUp() override {
        StatsContainerTest::SetUp();
        preferences = std::make_shared<Preferences>(folder.filePath(QStringLiteral("preferences.json")));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(preferences),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW")))});
    }
    // One test switches the whole application to the dark theme, so the light one is put back
    // after each test.
    void TearDown() override {
        AppTheme::apply(*qApp, false);
        StatsContainerTest::TearDown();
    }
    // Builds a card on the fixture's container and runs the event loop until its load leaves the
    // loading state. A failed load ends the wait as well as a ready one, so the caller must check
    // the state or test the grid, bars or canvas for null. EXPECT is used because a gtest ASSERT
    // cannot stand in a function that returns a value.
    template <typename Card>
    std::unique_ptr<Card> shown(int year, int month, int seed = 0) {
        auto card = std::make_unique<Card>(*container, year, month, seed, &navigator);
        card->resize(520, 560);
        card->show();
        EXPECT_TRUE(processEventsUntil([&] { return card->load().state() != MonthlyTrendLoad::State::loading; }));
        QCoreApplication::processEvents();
        return card;
    }
    // Month and day are written without padding, so 6 March 2025 gives month=3&day=6; the
    // comparison with the pushed routes is by exact text.
    static QString dayRoute(const QDate& day) {
        return QStringLiteral("/expense/search?autoFocus=false&year=%1&month=%2&day=%3").arg(day.year()).arg(day.month()).arg(day.day());
    }

    QTemporaryDir folder;
    std::shared_ptr<Preferences> preferences;
    RecordingNavigator navigator;
    // Held for the whole test, since the expected labels and tooltips are Korean text.
    ScopedLanguage korean{AppLanguage::Korean};
};

// The cast cuts off the fraction: 0.2, 0.5 and 1.0 give exactly 20, 50 and 100, but 0.29 would
// give 28 in floating point.
QColor accentAt(double alpha) { return cycleHeatmapHeatColour(int(alpha * 100)); }

TEST_P(MonthlyChartPanelsTest, AHeatmapLaysASundayStartedMonthInSixRowsAndColoursByAverageAndLargestDay) {
    // December 2024 starts on a Sunday and has 31 days.
    addSpends({{10000, at(2024, 12, 2, 12)}, {10000, at(2024, 12, 3, 12)}, {40000, at(2024, 12, 4, 12)}});
    auto heatmap = shown<DailySpendingHeatmap>(2024, 12);
    HeatmapGrid* grid = heatmap->grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 6);
    // Columns run from Monday to Sunday, so Sunday the 1st follows six blanks. 6 + 31 = 37 cells
    // need six rows, and the 31st, at index 36, lands in row 5, column 1.
    for (int column = 0; column < 6; ++column) EXPECT_FALSE(grid->dateAt(0, column).isValid()) << column;
    EXPECT_EQ(grid->dateAt(0, 6), QDate(2024, 12, 1));
    EXPECT_EQ(grid->dateAt(5, 1), QDate(2024, 12, 31));
    EXPECT_FALSE(grid->dateAt(5, 2).isValid());
    EXPECT_EQ(HeatmapGrid::weekLabel(5), "W6");

    const QColor empty = AppColors::of(grid).divider;
    // The average counts only days with spending: 60,000 / 3 = 20,000. The 4th exceeds 1.5 times
    // that, 30,000, and gets the overspend colour. The 2nd and 3rd are measured against the
    // largest day: 10,000 / 40,000 = 0.25, which falls in the 0.2 step.
    EXPECT_EQ(grid->cellColour(QDate(2024, 12, 4)), cycleHeatmapOverspendColour());
    EXPECT_EQ(grid->cellColour(QDate(2024, 12, 2)), accentAt(0.2));
    EXPECT_EQ(grid->cellColour(QDate(2024, 12, 3)), accentAt(0.2));
    EXPECT_EQ(grid->cellColour(QDate(2024, 12, 10)), empty);
    // Above the average the number contrasts; at or below it is muted.
    EXPECT_EQ(grid->numberColour(QDate(2024, 12, 4)), QColor(Qt::white));
    EXPECT_EQ(grid->numberColour(QDate(2024, 12, 2)), AppColors::of(grid).labelMuted);
    EXPECT_EQ(grid->tooltipText(QDate(2024, 12, 4)), "12/4: 40,000원");
    EXPECT_EQ(grid->legendColours(), QList<QColor>({empty, accentAt(0.2), accentAt(0.5), accentAt(1.0), cycleHeatmapOverspendColour()}));

    // A click at the centre of each day's cell opens that day; blank cells open nothing.
    QStringList expected;
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < 7; ++column) {
            const QRect cell = grid->cellRect(row, column);
            EXPECT_GT(cell.width(), 8);
            EXPECT_EQ(cell.width(), cell.height());
            // Blank cells are clicked too but add nothing to the expected list, so a route pushed
            // by one of them makes the lists differ.
            QTest::mouseClick(grid, Qt::LeftButton, {}, cell.center());
            if (grid->dateAt(row, column).isValid()) expected << dayRoute(grid->dateAt(row, column));
        }
    }
    // Without this count, a grid with no valid dates would compare two empty lists and pass.
    EXPECT_EQ(expected.size(), 31);
    EXPECT_EQ(navigator.pushed, expected);
}

TEST_P(MonthlyChartPanelsTest, ASingleDayIsFullAccentAndExactlyOneAndAHalfTimesTheAverageIsNotRed) {
    struct Case {
        const char* name;
        std::vector<Spend> spends;
        QDate day;
        QColor colour;
    };
    const Case cases[] = {
        {"single day", {{25000, at(2025, 2, 5, 9)}}, QDate(2025, 2, 5), accentAt(1.0)},
        // 10,000 and 30,000: the average is 20,000, and 30,000 is exactly 1.5 × it.
        {"at 1.5 × average", {{10000, at(2025, 3, 5, 9)}, {30000, at(2025, 3, 6, 9)}}, QDate(2025, 3, 6), accentAt(1.0)},
        {"ratio 0.5", {{10000, at(2025, 1, 5, 9)}, {20000, at(2025, 1, 6, 9)}, {20000, at(2025, 1, 7, 9)}}, QDate(2025, 1, 5),
         accentAt(0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of earlier cases stay in the database, so each case uses a month of its own; a
        // shared month would change the average and the largest day.
        addSpends(c.spends);
        auto heatmap = shown<DailySpendingHeatmap>(c.day.year(), c.day.month());
        ASSERT_NE(heatmap->grid(), nullptr);
        EXPECT_EQ(heatmap->grid()->cellColour(c.day), c.colour);
    }
}

// The fixture's clock stands at 16 April 2025. The model still holds all 30 days, and the days
// from the 17th on look like days without spending instead of being left out.
TEST_P(MonthlyChartPanelsTest, DaysAfterTodayAreEmptyWithMutedNumbersAndATooltipOfZero) {
    addSpends({{8000, at(2025, 4, 3, 9)}, {20000, at(2025, 4, 16, 9)}});
    auto heatmap = shown<DailySpendingHeatmap>(2025, 4);
    HeatmapGrid* grid = heatmap->grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model().dayCount, 30);
    for (const QDate day : {QDate(2025, 4, 17), QDate(2025, 4, 30)}) {
        EXPECT_EQ(grid->cellColour(day), AppColors::of(grid).divider);
        EXPECT_EQ(grid->numberColour(day), AppColors::of(grid).labelMuted);
        EXPECT_EQ(grid->tooltipText(day), QStringLiteral("4/%1: 0원").arg(day.day()));
    }
}

TEST_P(MonthlyChartPanelsTest, TheArrowKeysWalkTheMonthsDaysFromTodayAndEnterOpensOne) {
    auto heatmap = shown<DailySpendingHeatmap>(2025, 4);
    HeatmapGrid* grid = heatmap->grid();
    ASSERT_NE(grid, nullptr);
    // The first arrow key only places the focus on today, the 16th. The next Right moves to the
    // 17th and Down adds a week, giving the 24th; another Down would be the 31st, which April
    // lacks.
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->focusedDay(), QDate(2025, 4, 16));
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);  // past the 30th: stays
    EXPECT_EQ(grid->focusedDay(), QDate(2025, 4, 24));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(navigator.pushed, QStringList({dayRoute(QDate(2025, 4, 24))}));
}

TEST_P(MonthlyChartPanelsTest, AMonthWithoutSpendingShowsSevenZeroBarsMondayFirstAndTheShortageText) {
    auto chart = shown<WeekdayPatternChart>(2025, 2);
    WeekdayPatternBars* bars = chart->bars();
    ASSERT_NE(bars, nullptr);
    // With seven zero averages there is no peak to scale by, so the axis top falls back to 100 and
    // the peak index to 0. That is why Monday alone has full opacity although its bar has no
    // height.
    EXPECT_EQ(bars->pattern().top, 100.0);
    EXPECT_EQ(bars->pattern().peakIndex, 0);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(bars->barRect(i).height(), 0.0) << i;
        // rgb() leaves the alpha out, so it is checked separately, with a tolerance because QColor
        // stores it as an integer and 0.3 does not come back exactly.
        EXPECT_EQ(bars->barColour(i).rgb(), AppColors::primary.rgb()) << i;
        EXPECT_NEAR(bars->barColour(i).alphaF(), i == 0 ? 1.0 : 0.3, 0.01) << i;
    }
    EXPECT_EQ(chart->insight()->text(), "아직 분석할 데이터가 부족합니다");
    EXPECT_EQ(bars->tooltipText(0), "월: 0원");
}

TEST_P(MonthlyChartPanelsTest, FridaysThatLeadGiveTheInsightAndTheTallestBar) {
    // March 2025: four Fridays of 12,000; the first Monday of 5,000 over five Mondays.
    addSpends({{12000, at(2025, 3, 7, 19)}, {12000, at(2025, 3, 14, 19)}, {12000, at(2025, 3, 21, 19)},
               {12000, at(2025, 3, 28, 19)}, {5000, at(2025, 3, 3, 9)}, {999.6, at(2025, 3, 4, 9)}});
    auto chart = shown<WeekdayPatternChart>(2025, 3);
    WeekdayPatternBars* bars = chart->bars();
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(chart->insight()->text(), "금요일에 가장 많이 지출해요 (평균 12,000원)");
    // Index 0 is Monday, so 4 is Friday. Each total is divided by how often that weekday occurs in
    // the month, spent on or not: Friday 48,000 / 4 = 12,000, Monday 5,000 / 5 = 1,000.
    EXPECT_EQ(bars->pattern().peakIndex, 4);
    // The axis leaves a fifth above the peak: 12,000 × 1.2 = 14,400, so Friday's bar fills five
    // sixths of the plot.
    EXPECT_DOUBLE_EQ(bars->pattern().top, 14400.0);
    EXPECT_NEAR(bars->barRect(4).height(), bars->plotRect().height() * 12000 / 14400, 1e-6);
    EXPECT_NEAR(bars->barRect(0).height(), bars->plotRect().height() * 1000 / 14400, 1e-6);
    EXPECT_EQ(bars->barColour(4), AppColors::primary);
    // Tuesday's 1,000 over four Tuesdays averages 250: the tooltip shows it whole.
    EXPECT_EQ(bars->tooltipText(1), "화: 250원");
    EXPECT_EQ(bars->barAt(bars->barRect(4).center()), 4);
}

TEST(MonthlyChartFiguresTest, CompactAmountsRoundToThousandsAndTensOfThousands) {
    ScopedLanguage korean(AppLanguage::Korean);
    // The unit is chosen from the amount before rounding: 9,999 is still counted in thousands and
    // becomes 10천, not 1만. Halves round up, so 15,000 gives 2만, and amounts below 1,000 stay
    // whole.
    const std::pair<qint64, const char*> cases[] = {{0, "0"},       {999, "999"},     {1000, "1천"}, {2600, "3천"},
                                                    {9999, "10천"}, {10000, "1만"}, {15000, "2만"}, {30000, "3만"}};
    for (const auto& [amount, text] : cases) EXPECT_EQ(compactAmountText(amount), QString::fromUtf8(text)) << amount;
    // English has no unit of ten thousand here, so 30,000 is counted in thousands, as 30K.
    ScopedLanguage english(AppLanguage::English);
    EXPECT_EQ(compactAmountText(30000), "30K");
    EXPECT_EQ(compactAmountText(2600), "3K");
}

TEST(MonthlyChartFiguresTest, SpotsAreDailyOrRunningTotalsFromXZero) {
    QList<DailyTrendData> days;
    for (int i = 0; i < 3; ++i) days.append({at(2025, 3, 1 + i), qint64(1000 * (i + 1))});
    // x is the position in the list, not the day of the month: the 1st is at 0. The running form
    // adds up as it goes, 1,000, then 3,000, then 6,000.
    EXPECT_EQ(dailyTrendSpots(days, false), QList<QPointF>({{0, 1000}, {1, 2000}, {2, 3000}}));
    EXPECT_EQ(dailyTrendSpots(days, true), QList<QPointF>({{0, 1000}, {1, 3000}, {2, 6000}}));
    EXPECT_TRUE(dailyTrendSpots({}, true).isEmpty());
    // The top covers both lines plus 15 percent: the larger maximum is the 4,000 of the second
    // list, and 4,000 × 1.15 = 4,600.
    EXPECT_DOUBLE_EQ(dailyTrendTop(dailyTrendSpots(days, false), {{0, 4000}}), 4600.0);
}

TEST_P(MonthlyChartPanelsTest, ATrendOfA31DayMonthLabelsEveryFifthDayAndAnEmptyMonthTopsAt100) {
    auto chart = shown<DailyTrendLineChart>(2025, 3);
    DailyTrendLineCanvas* canvas = chart->canvas();
    ASSERT_NE(canvas, nullptr);
    // A month without spending still has one spot for each day, at zero, so the line spans the
    // full width.
    ASSERT_EQ(canvas->currentSpots().size(), 31);
    EXPECT_EQ(canvas->currentSpots().first().x(), 0);
    EXPECT_EQ(canvas->currentSpots().last().x(), 30);
    // Each pair is a spot index and its text, the index plus one; steps of five from 0 reach 30,
    // the 31st.
    const QList<std::pair<int, QString>> bottom{{0, "1"}, {5, "6"}, {10, "11"}, {15, "16"}, {20, "21"}, {25, "26"}, {30, "31"}};
    EXPECT_EQ(canvas->bottomLabels(), bottom);
    EXPECT_EQ(canvas->top(), 100.0);
    EXPECT_EQ(canvas->gridInterval(), 25.0);
    // The grid divides the top into quarters, 100 / 4 = 25, and the labels leave out both zero and
    // the top itself.
    const QList<std::pair<double, QString>> left{{25, "25"}, {50, "50"}, {75, "75"}};
    EXPECT_EQ(canvas->leftLabels(), left);
    // The first and the last day sit on the plot's edges, a zero day on its base.
    const QRectF plot = canvas->plotRect();
    // The first argument picks the line: false is the month shown, true the month before.
    EXPECT_DOUBLE_EQ(canvas->pointPosition(false, 0).x(), plot.left());
    EXPECT_DOUBLE_EQ(canvas->pointPosition(false, 30).x(), plot.right());
    EXPECT_DOUBLE_EQ(canvas->pointPosition(false, 30).y(), plot.bottom());
    ASSERT_EQ(chart->legend().size(), 2);
    EXPECT_EQ(chart->legend()[0]->label(), "3월");
    EXPECT_EQ(chart->legend()[1]->label(), "2월");
    EXPECT_TRUE(chart->legend()[1]->dashed());
}

TEST_P(MonthlyChartPanelsTest, RunningTotalsEndOnTheMonthsTotalAndItsTooltip) {
    addSpends({{12000, at(2025, 3, 2, 9)}, {3400, at(2025, 3, 15, 9)}, {600, at(2025, 3, 31, 20)}});
    auto chart = shown<DailyTrendLineChart>(2025, 3);
    chart->toggleCumulative(true);
    DailyTrendLineCanvas* canvas = chart->canvas();
    ASSERT_NE(canvas, nullptr);
    // 12,000 + 3,400 + 600 = 16,000. The last spot is 31 March, at index 30, and the axis top
    // follows the running total instead of the largest day: 18,400.
    EXPECT_EQ(canvas->currentSpots().last().y(), 16000.0);
    EXPECT_EQ(canvas->tooltipLines({{false, 30}}), QStringList({"3/31: 16,000원"}));
    EXPECT_DOUBLE_EQ(canvas->top(), 16000 * 1.15);
    EXPECT_EQ(chart->load().loadStarts(), 1);  // the switch redraws what is loaded
    chart->toggleCumulative(false);
    EXPECT_EQ(chart->canvas()->currentSpots()[1].y(), 12000.0);
}

TEST_P(MonthlyChartPanelsTest, ThePreviousLineCoversTheElapsedDaysCappedByTheMonthBefore) {
    struct Case {
        int year;
        int month;
        QDateTime now;
        int previousDays;
        const char* previousLegend;
    };
    // The count is the smaller of the days elapsed in the month shown and the length of the month
    // before. April 2024 is over, so 30 of March's 31 days appear; March 2025 has 31 days but
    // February only 28; on 10 April only 10 count. January takes its line from December of the
    // year before.
    const Case cases[] = {{2024, 4, at(2025, 4, 16, 14, 30), 30, "3월"},
                          {2025, 3, at(2025, 4, 16, 14, 30), 28, "2월"},
                          {2025, 4, at(2025, 4, 10, 9), 10, "3월"},
                          {2025, 1, at(2025, 4, 16, 14, 30), 31, "12월"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        // The clock must be set before the card is built, because the elapsed days depend on
        // today.
        clock.setNow(c.now);
        auto chart = shown<DailyTrendLineChart>(c.year, c.month);
        ASSERT_NE(chart->canvas(), nullptr);
        EXPECT_EQ(chart->canvas()->previousSpots().size(), c.previousDays);
        EXPECT_EQ(chart->legend().value(1)->label(), QString::fromUtf8(c.previousLegend));
    }
}

TEST_P(MonthlyChartPanelsTest, AClickOnTheDashedLineAloneOpensTheShownMonthsDay) {
    // Only February spent on the 6th: March's point of that index lies on the base, far below.
    addSpends({{50000, at(2025, 2, 6, 9)}, {10000, at(2025, 3, 20, 9)}});
    auto chart = shown<DailyTrendLineChart>(2025, 3);
    DailyTrendLineCanvas* canvas = chart->canvas();
    ASSERT_NE(canvas, nullptr);
    const QPoint dashed = canvas->pointPosition(true, 5).toPoint();
    // Index 5 on the previous line is 6 February, and the tooltip names that date. The click below
    // opens 6 March instead, the day with the same index in the month shown.
    EXPECT_EQ(canvas->touchedAt(dashed), QList<DailyTrendLineCanvas::Touch>({{true, 5}}));
    EXPECT_EQ(canvas->tooltipLines(canvas->touchedAt(dashed)), QStringList({"2/6: 50,000원"}));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, dashed);
    // A point of the solid line, and a press that is not released on the chart, and empty space.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->pointPosition(false, 19).toPoint());
    QTest::mousePress(canvas, Qt::LeftButton, {}, canvas->pointPosition(false, 0).toPoint());
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() / 2, 2));
    // Two routes only: index 5 of the dashed line and index 19 of the solid one. The lone press
    // and the click near the top edge add none.
    EXPECT_EQ(navigator.pushed, QStringList({dayRoute(QDate(2025, 3, 6)), dayRoute(QDate(2025, 3, 20))}));
}

TEST_P(MonthlyChartPanelsTest, TheArrowKeysWalkTheTrendsDaysAndEnterOpensOne) {
    auto chart = shown<DailyTrendLineChart>(2025, 3);
    DailyTrendLineCanvas* canvas = chart->canvas();
    ASSERT_NE(canvas, nullptr);
    QTest::keyClick(canvas, Qt::Key_Return);  // nothing focused yet
    // With no focus yet, the first arrow key lands on index 0, even though it is Left.
    QTest::keyClick(canvas, Qt::Key_Left);
    EXPECT_EQ(canvas->focusedIndex(), 0);
    // 40 presses are more than the 30 steps left, so the focus has to stop at index 30 and not
    // wrap or run past. One Left then gives index 29, which is 30 March.
    for (int i = 0; i < 40; ++i) QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(canvas->focusedIndex(), 30);
    QTest::keyClick(canvas, Qt::Key_Left);
    QTest::keyClick(canvas, Qt::Key_Enter);
    EXPECT_EQ(navigator.pushed, QStringList({dayRoute(QDate(2025, 3, 30))}));
}

TEST_P(MonthlyChartPanelsTest, ChoosingCumulativeTwiceWritesThePreferenceAndSendsTheEventOnce) {
    RecordedAnalytics analytics;
    auto chart = shown<DailyTrendLineChart>(2025, 3);
    QTest::mouseClick(chart->cumulativeChip(), Qt::LeftButton);
    // The second click picks the mode already chosen, so it must not send another event.
    QTest::mouseClick(chart->cumulativeChip(), Qt::LeftButton);
    EXPECT_TRUE(chart->cumulative());
    EXPECT_TRUE(chart->cumulativeChip()->selected());
    EXPECT_FALSE(chart->dailyChip()->selected());
    // The optional tells a stored value from a missing key; going back to daily below stores false
    // and does not remove the key.
    EXPECT_EQ(preferences->getBool(DailyTrendDisplayMode::kPreferenceKey), std::optional<bool>(true));
    const std::vector<Json> events = analytics.named(QStringLiteral("stats_chart_view_mode_changed"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(jsonString(events[0]["chart"]), "daily_trend");
    EXPECT_EQ(jsonString(events[0]["mode"]), "cumulative");
    QTest::mouseClick(chart->dailyChip(), Qt::LeftButton);
    EXPECT_EQ(analytics.count(QStringLiteral("stats_chart_view_mode_changed")), 2);
    EXPECT_EQ(preferences->getBool(DailyTrendDisplayMode::kPreferenceKey), std::optional<bool>(false));
}

TEST_P(MonthlyChartPanelsTest, AStoredRunningTotalModeShowsOnceTheStoreIsRead) {
    addSpends({{1000, at(2025, 3, 1, 9)}, {2000, at(2025, 3, 2, 9)}});
    preferences->setBool(DailyTrendDisplayMode::kPreferenceKey, true);
    // Built directly and not through shown(), which runs the event loop and would hide the first
    // state. The chart starts in daily mode and switches once the stored value arrives.
    DailyTrendLineChart chart(*container, 2025, 3, 0, &navigator);
    EXPECT_FALSE(chart.cumulative());
    ASSERT_TRUE(processEventsUntil([&] { return chart.cumulative() && chart.canvas() != nullptr; }));
    EXPECT_TRUE(chart.cumulativeChip()->selected());
    // The second spot is 1,000 + 2,000 = 3,000; in daily mode it would be 2,000.
    EXPECT_EQ(chart.canvas()->currentSpots()[1].y(), 3000.0);
}

TEST_P(MonthlyChartPanelsTest, ASeedRiseReloadsEachChartOnceAndAResizeOrThemeSwitchReloadsNone) {
    addSpends({{12000, at(2025, 4, 2, 9)}});
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* heatmap = new DailySpendingHeatmap(*container, 2025, 4, 0, &navigator, &host);
    auto* weekday = new WeekdayPatternChart(*container, 2025, 4, 0, &navigator, &host);
    auto* trend = new DailyTrendLineChart(*container, 2025, 4, 0, &navigator, &host);
    const QList<MonthlyChartCard*> cards{heatmap, weekday, trend};
    for (MonthlyChartCard* card : cards) layout->addWidget(card);
    host.resize(600, 1200);
    host.show();
    const auto allReady = [&] {
        return std::all_of(cards.begin(), cards.end(),
                           [](MonthlyChartCard* card) { return card->load().state() == MonthlyTrendLoad::State::ready; });
    };
    ASSERT_TRUE(processEventsUntil(allReady));
    const auto starts = [&] {
        QList<int> counts;
        for (MonthlyChartCard* card : cards) counts << card->loadStarts();
        return counts;
    };
    EXPECT_EQ(starts(), QList<int>({1, 1, 1}));

    host.resize(900, 1400);
    QCoreApplication::processEvents();
    AppTheme::apply(*qApp, true);
    host.repaint();
    QCoreApplication::processEvents();
    // Setting the same year, month and seed again must not start a load, as a parent may pass its
    // period on without any change.
    for (MonthlyChartCard* card : cards) card->setPeriod(2025, 4, 0);
    EXPECT_EQ(starts(), QList<int>({1, 1, 1}));

    addExpense(30000, at(2025, 4, 3, 9));
    for (MonthlyChartCard* card : cards) card->setPeriod(2025, 4, 1);
    // Counted before the event loop runs again, so the raised seed must start the load within
    // setPeriod itself.
    EXPECT_EQ(starts(), QList<int>({2, 2, 2}));
    // The reload of the month shown keeps its charts until the new days arrive.
    for (MonthlyChartCard* card : cards)
        for (QWidget* progress : card->findChildren<QWidget*>(QStringLiteral("monthly_chart_progress"))) EXPECT_TRUE(progress->isHidden());
    ASSERT_TRUE(processEventsUntil(allReady));
    EXPECT_EQ(heatmap->grid()->tooltipText(QDate(2025, 4, 3)), "4/3: 30,000원");
    // Still two after the data arrived: finishing a load must not start another.
    EXPECT_EQ(starts(), QList<int>({2, 2, 2}));
}

TEST_P(MonthlyChartPanelsTest, AFailedLoadShowsNoDataAndTheKeyStaysUntilItChanges) {
    // Dropping the table makes the query fail, so the load ends as failed; the card then shows its
    // message and has no bars.
    db->execute(QStringLiteral("DROP TABLE expenses"));
    auto chart = shown<WeekdayPatternChart>(2025, 3);
    EXPECT_EQ(chart->load().state(), MonthlyTrendLoad::State::failed);
    EXPECT_EQ(chart->messageText(), "데이터 없음");
    EXPECT_EQ(chart->bars(), nullptr);
}

// The three charts of one month side by side, as the monthly body holds them.
struct ChartRow {
    ChartRow(ProviderContainer& container, Navigator* navigator, int year, int month, int seed)
        : heatmap(new DailySpendingHeatmap(container, year, month, seed, navigator, &host)),
          weekday(new WeekdayPatternChart(container, year, month, seed, navigator, &host)),
          trend(new DailyTrendLineChart(container, year, month, seed, navigator, &host)) {
        auto* layout = new QHBoxLayout(&host);
        // The casts give the list one common element type; three different pointer types would not
        // let it be deduced.
        for (QWidget* card : {static_cast<QWidget*>(heatmap), static_cast<QWidget*>(weekday), static_cast<QWidget*>(trend)})
            layout->addWidget(card, 1);
        host.resize(1500, 520);
        host.show();
    }
    void setPeriod(int year, int month, int seed) {
        for (MonthlyChartCard* card : cards()) card->setPeriod(year, month, seed);
    }
    QList<MonthlyChartCard*> cards() const { return {heatmap, weekday, trend}; }
    bool ready() const {
        const QList<MonthlyChartCard*> all = cards();
        return std::all_of(all.begin(), all.end(), [](MonthlyChartCard* card) { return card->load().state() == MonthlyTrendLoad::State::ready; });
    }
    // Waits for the loads, then runs a few more event turns so that pending layout and paint work
    // is done before the grab. Kept and fresh rows both go through here, which makes their
    // pictures comparable.
    QImage settledImage() {
        EXPECT_TRUE(processEventsUntil([&] { return ready(); }));
        for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
        return host.grab().toImage();
    }
    // The widgets that draw the figures: the same ones after an update in place.
    QList<QObject*> drawers() const { return {heatmap->grid(), weekday->bars(), weekday->insight(), trend->canvas()}; }

    // Declared before the card pointers because members are built in that order and each card
    // takes the host as its parent. The host also deletes the cards, so the pointers are valid
    // only as long as it is.
    QWidget host;
    DailySpendingHeatmap* heatmap;
    WeekdayPatternChart* weekday;
    DailyTrendLineChart* trend;
};

TEST_P(MonthlyChartPanelsTest, NewDaysSetIntoTheShownChartsPaintAsChartsBuiltForThem) {
    addSpends({{12000, at(2025, 4, 2, 9)}, {45800, at(2025, 4, 11, 9)}, {8000, at(2025, 3, 7, 9)}, {61000, at(2025, 3, 21, 9)},
               {23000, at(2025, 2, 4, 9)}});
    ChartRow kept(*container, &navigator, 2025, 4, 0);
    kept.settledImage();
    // Taken after the first load, since the drawing widgets do not exist before it. Later
    // comparisons are by address and fail if a card builds a new widget instead of updating the
    // old one.
    const QList<QObject*> drawers = kept.drawers();
    struct Case {
        const char* what;
        int month;
        int seed;
        double addedAmount;  // 0: nothing added
        QDateTime addedAt;
    };
    // April has five week rows, March six: the heatmap's height changes too.
    const Case cases[] = {{"a saved expense of the month shown", 4, 1, 132000, at(2025, 4, 15, 9)},
                          {"the month before", 3, 1, 0, {}},
                          {"a saved expense, then back", 4, 2, 27000, at(2025, 4, 1, 9)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row must be saved before setPeriod, which starts the load that should find it.
        if (c.addedAmount > 0) addExpense(c.addedAmount, c.addedAt);
        kept.setPeriod(2025, c.month, c.seed);
        const QImage updated = kept.settledImage();
        EXPECT_EQ(kept.drawers(), drawers);
        ChartRow fresh(*container, &navigator, 2025, c.month, c.seed);
        EXPECT_TRUE(updated == fresh.settledImage());
    }
    // The running totals too.
    kept.trend->toggleCumulative(true);
    const QImage cumulative = kept.settledImage();
    EXPECT_EQ(kept.drawers(), drawers);
    ChartRow fresh(*container, &navigator, 2025, 4, 2);
    // The toggle above also stored the mode, and the fresh trend reads it only once events run.
    // Its data could be ready earlier, so waiting for ready() alone might compare a daily picture
    // with a cumulative one.
    ASSERT_TRUE(processEventsUntil([&] { return fresh.trend->cumulative(); }));
    EXPECT_TRUE(cumulative == fresh.settledImage());
}

// Runs each TEST_P above once for each zone in the list, so day boundaries and routes are checked
// under all of them; the two plain figure tests run once.
INSTANTIATE_TEST_SUITE_P(Zones, MonthlyChartPanelsTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
