/*
 * Checks the stacked spending chart at two levels: the canvas, which turns amounts into bars,
 * labels, tooltips and tap areas, and the chart around it, which picks the state to show, scrolls
 * the canvas and offers legend and year menu. Tests that need only geometry build a bare canvas
 * and give it a width and data; tests of scrolling, tapping or painting show the whole chart and
 * process events first, so that the layout has its final size. Pointer moves are sent as synthetic
 * events and take effect before the next line. The fake clock decides which month counts as
 * current.
 */
#include "features/stats/presentation/widgets/stats_stacked_bar_chart.h"

#include "features/stats/presentation/widgets/stacked_bar_chart_canvas.h"
#include "features/stats/stacked_bar_chart_fixtures.h"
#include "platform/clock/fake_clock.h"
#include "support/painted_texts.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The order matters: amounts are matched to names by position, and the tests of the legend expect
// the first four.
const QStringList kSixNames{"식비", "교통", "카페", "쇼핑", "의료", "통신"};

// The clock stands on Wednesday 16 April 2025: April is the fourth month bar.
class StatsStackedBarChartTest : public ::testing::Test {
protected:
    FakeClock clock{QDateTime(QDate(2025, 4, 16), QTime(14, 30))};

    // Props without data and without the error flag mean loading. The year appears both in
    // selectedYear and in resetKey, so a test that changes the year must change both.
    static StatsStackedBarChartProps propsOf(std::optional<StatsChartData> data, bool isError = false) {
        StatsStackedBarChartProps props;
        props.title = QStringLiteral("Annual Monthly Spending");
        props.totalLabel = QStringLiteral("Annual Total Spent");
        props.data = std::move(data);
        props.isError = isError;
        props.emptyMessage = QStringLiteral("No expense data for 2025");
        props.errorMessage = QStringLiteral("Unable to load data");
        props.otherLabel = QStringLiteral("Other");
        props.selectedYear = 2025;
        props.embedded = true;
        props.resetKey = {StatsChartAxis::month, std::nullopt, 2025};
        return props;
    }
    // The outer list has one entry per month from January, the inner one an amount per name.
    // Months past the end of the list stay empty: {{100}} is a year with spending in January only,
    // still twelve bars wide.
    static StatsChartData monthsOf(const std::vector<std::vector<qint64>>& amounts, const QStringList& names = {"식비"}) {
        return stackedChartOf(StatsChartAxis::month, stackedMonthBuckets(2025), amounts, names);
    }
    // The point is in the widget's own coordinates. The event goes straight to the widget, so no
    // real cursor is needed and the result can be checked at once.
    static void hover(QWidget* canvas, QPointF at) {
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
};

// Without data the error flag decides between spinner and error; with data the grand total decides
// between empty and chart.
TEST_F(StatsStackedBarChartTest, TheStatesComeFirstMatchWins) {
    const struct {
        const char* what;
        std::optional<StatsChartData> data;
        bool isError;
        StatsStackedBarChart::Shown want;
    } cases[] = {
        {"loading", std::nullopt, false, StatsStackedBarChart::Shown::spinner},
        {"failed without data", std::nullopt, true, StatsStackedBarChart::Shown::error},
        {"a grand total of 0", monthsOf({}), false, StatsStackedBarChart::Shown::empty},
        {"some spending", monthsOf({{100}}), false, StatsStackedBarChart::Shown::chart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StatsStackedBarChart chart(propsOf(c.data, c.isError));
        EXPECT_EQ(chart.shown(), c.want);
        // The legend never shows for an empty chart.
        if (c.want != StatsStackedBarChart::Shown::chart) EXPECT_EQ(chart.legendTexts(), QStringList());
    }
}

TEST_F(StatsStackedBarChartTest, GeometryFollowsTheTallestBarAndTheWidth) {
    struct Case {
        const char* what;
        StatsChartData data;
        int width;
        double maxY;
        double slot;
        int boxWidth;
    };
    // The axis ends a fifth above the tallest bar: 12,345 × 1.2 = 14,814 and 30 × 1.2 = 36, while
    // a chart of zeros gets 100,000. Twelve months in a width of 600 would have 50 each, so the
    // slots stay at 72 and the canvas grows to 12 × 72 = 864. Three years get 600 / 3 = 200 each
    // and fit exactly.
    const Case cases[] = {
        {"twelve empty months", monthsOf({}), 600, 100000, 72, 864},
        {"a tallest month of 12,345", monthsOf({{0}, {12345}, {100}}), 600, 14814, 72, 864},
        {"three years", stackedChartOf(StatsChartAxis::year,
                                       {{QDate(2023, 1, 1).startOfDay(), QDate(2024, 1, 1).startOfDay().addMSecs(-1)},
                                        {QDate(2024, 1, 1).startOfDay(), QDate(2025, 1, 1).startOfDay().addMSecs(-1)},
                                        {QDate(2025, 1, 1).startOfDay(), QDate(2026, 1, 1).startOfDay().addMSecs(-1)}},
                                       {{10}, {20}, {30}}, {"식비"}),
         600, 36, 200, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StackedBarChartCanvas canvas;
        canvas.setAvailableWidth(c.width);
        canvas.setChart(c.data, {});
        EXPECT_DOUBLE_EQ(canvas.maxY(), c.maxY);
        EXPECT_DOUBLE_EQ(canvas.slotWidth(), c.slot);
        EXPECT_EQ(canvas.width(), c.boxWidth);
        // The height does not depend on the data. Of the 202, the bars use 178 − 22 = 156 and 24
        // remain below them for the bucket labels.
        EXPECT_EQ(canvas.height(), 202);
        // Bars stand on y 178 and a full bar would reach y 22.
        EXPECT_DOUBLE_EQ(canvas.yOf(0), 178);
        EXPECT_DOUBLE_EQ(canvas.yOf(c.maxY), 22);
        // The second bar is centred in its slot: 1.5 × 72 = 108 for months, 1.5 × 200 = 300 for
        // years.
        EXPECT_DOUBLE_EQ(canvas.barRect(1).center().x(), 1.5 * c.slot);
    }
}

TEST_F(StatsStackedBarChartTest, TheChartGivesTheCanvasTheWidthOfItsViewport) {
    StatsStackedBarChart chart(propsOf(monthsOf({{100}})));
    chart.resize(600, 400);
    chart.show();
    QApplication::processEvents();
    // The numbers below hold only for a viewport of exactly 600, so a different layout stops the
    // test here. The scroll range is then 864 − 600 = 264.
    ASSERT_EQ(chart.scrollArea()->viewport()->width(), 600);
    EXPECT_DOUBLE_EQ(chart.canvas()->slotWidth(), 72);
    EXPECT_EQ(chart.canvas()->width(), 864);
    EXPECT_GT(chart.scrollArea()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(StatsStackedBarChartTest, AnEmptyBarHasOnlyThePlaceholderAndATallOneItsLabel18Above) {
    StatsStackedBarChart chart(propsOf(monthsOf({{1234567}, {0}, {5000}})));
    chart.resize(600, 400);
    chart.show();
    QApplication::processEvents();
    StackedBarChartCanvas* canvas = chart.canvas();

    EXPECT_EQ(statsChartAmountText(1234567), QStringLiteral("1,234,567"));
    const QRectF label = canvas->valueLabelBox(0);
    // The label box spans the whole slot, wider than the bar, and its top lies 18 above the bar's
    // top.
    EXPECT_DOUBLE_EQ(label.top(), canvas->yOf(1234567) - 18);
    EXPECT_DOUBLE_EQ(label.left(), 0);
    EXPECT_DOUBLE_EQ(label.width(), canvas->slotWidth());
    QStringList painted;
    for (const PaintedText& text : paintedTexts(*canvas)) painted << text.text;
    EXPECT_TRUE(painted.contains(QStringLiteral("1,234,567"))) << painted.join(' ').toStdString();
    EXPECT_TRUE(painted.contains(QStringLiteral("5,000")));

    // February has nothing: no label, no tap area, no tooltip, no point.
    EXPECT_TRUE(canvas->valueLabelBox(1).isEmpty());
    EXPECT_EQ(canvas->findChild<QWidget*>(statsChartBarTapKey(1)), nullptr);
    EXPECT_NE(canvas->findChild<QWidget*>(statsChartBarTapKey(0)), nullptr);
    EXPECT_EQ(canvas->tooltipText(1), QString());
    // The placeholder is almost flat, so this point lies above it but still in February's column.
    // The column is selected even though it has no tooltip to show.
    hover(canvas, canvas->barRect(1).center() - QPointF(0, 20));
    EXPECT_EQ(canvas->selectedIndex(), 1);
    EXPECT_EQ(canvas->tooltipBar(), std::nullopt);
    const QList<StackedBarChartCanvas::Segment> placeholder = canvas->segments(1);
    ASSERT_EQ(placeholder.size(), 1);
    // The placeholder is measured in amount units, from 0 to 0.1, and stands in for a bar that
    // would have no height. Its alpha is compared with a tolerance because colour channels are
    // stored as rounded integers.
    EXPECT_DOUBLE_EQ(placeholder[0].from, 0);
    EXPECT_DOUBLE_EQ(placeholder[0].to, 0.1);
    EXPECT_NEAR(placeholder[0].colour.alphaF(), 0.3, 0.01);
    const QList<QPointF> points = canvas->topLinePoints();
    ASSERT_EQ(points.size(), 2);  // January and March, joined across February
    // Each point sits at the middle of its own slot, at 36 and 180 for slots of 72, so February
    // keeps its place on the axis although the line passes over it.
    EXPECT_DOUBLE_EQ(points[0].x(), 0.5 * canvas->slotWidth());
    EXPECT_DOUBLE_EQ(points[1].x(), 2.5 * canvas->slotWidth());
    // Every month has its label under the bar, the empty one too.
    EXPECT_TRUE(painted.contains(statsChartBucketLabel(StatsChartAxis::month, canvas->data().bars[1].bucket)));
}

TEST_F(StatsStackedBarChartTest, BeyondFourCategoriesTheRestIsOneGreySegmentOnTop) {
    struct Case {
        const char* what;
        QStringList names;
        std::vector<qint64> amounts;
        int coloured;
        qint64 rest;
        QStringList legend;
    };
    // With six categories the last two merge: 200 + 100 = 300, named Other in the legend. With
    // exactly four nothing is left over, so there is neither a grey piece nor an Other entry.
    const Case cases[] = {
        {"six categories", kSixNames, {600, 500, 400, 300, 200, 100}, 4, 300,
         {"식비", "교통", "카페", "쇼핑", "Other"}},
        {"exactly four", kSixNames.mid(0, 4), {600, 500, 400, 300}, 4, 0, {"식비", "교통", "카페", "쇼핑"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatsStackedBarChart chart(propsOf(monthsOf({c.amounts}, c.names)));
        const QList<StackedBarChartCanvas::Segment> pieces = chart.canvas()->segments(0);
        ASSERT_EQ(pieces.size(), c.coloured + (c.rest > 0 ? 1 : 0));
        // Each piece must start where the one below ended. For the six categories the ends are
        // 600, 1,100, 1,500 and 1,800, and the grey piece reaches from there to 2,100.
        double running = 0;
        for (int i = 0; i < c.coloured; ++i) {
            EXPECT_EQ(pieces[i].colour, QColor::fromRgba(statsChartRankColor(i))) << i;
            EXPECT_DOUBLE_EQ(pieces[i].from, running);
            running += double(c.amounts[size_t(i)]);
            EXPECT_DOUBLE_EQ(pieces[i].to, running);
        }
        if (c.rest > 0) {
            EXPECT_EQ(pieces.last().colour, QColor::fromRgba(kStatsChartFallbackGrey));
            EXPECT_DOUBLE_EQ(pieces.last().to - pieces.last().from, double(c.rest));
        }
        EXPECT_EQ(chart.legendTexts(), c.legend);
    }
}

TEST_F(StatsStackedBarChartTest, OnlyAReloadOfTheSameBucketsAnimatesTheBars) {
    StackedBarChartCanvas canvas;
    // The first data has nothing to move from, so it appears without an animation.
    canvas.setChart(monthsOf({{100}, {200}}), {});
    EXPECT_FALSE(canvas.isAnimating());
    canvas.setChart(monthsOf({{300}, {200}}), {});
    EXPECT_TRUE(canvas.isAnimating());
    // The geometry the tests and tap areas use is the target's at once.
    EXPECT_DOUBLE_EQ(canvas.barRect(0).top(), canvas.yOf(300));
    // Runs the event loop until the animation ends, for two seconds at most, so the last step
    // starts from a canvas at rest.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !canvas.isAnimating(); }, 2000));
    // Other buckets mean other bars, and a bar must not appear to grow out of one that stood for a
    // different period.
    canvas.setChart(stackedChartOf(StatsChartAxis::month, stackedMonthBuckets(2025, 3), {{5}}, {"식비"}), {});
    EXPECT_FALSE(canvas.isAnimating());
}

TEST_F(StatsStackedBarChartTest, OneNonEmptyBarHasNoTopLine) {
    StackedBarChartCanvas canvas;
    // January's 0 adds no point, which leaves February's alone.
    canvas.setChart(monthsOf({{0}, {500}}), {});
    EXPECT_EQ(canvas.topLinePoints().size(), 1);  // fewer than two: nothing drawn
}

TEST_F(StatsStackedBarChartTest, TooltipsNameTheBucketAndTheAmount) {
    const QList<StatsChartBucket> weeks{{QDate(2025, 3, 10).startOfDay(), calendar::endOfDay(QDate(2025, 3, 16))}};
    struct Case {
        AppLanguage language;
        StatsChartData data;
        int bar;
        const char* want;
    };
    // A month takes two lines, its name and then the amount. A week takes one line and is named by
    // its first day, so the week of 10 to 16 March reads 3/10.
    const Case cases[] = {
        {AppLanguage::English, monthsOf({{0}, {0}, {5000}}), 2, "Month 3\n5,000"},
        {AppLanguage::Korean, monthsOf({{0}, {0}, {5000}}), 2, "3월\n5,000"},
        {AppLanguage::Japanese, monthsOf({{0}, {0}, {5000}}), 2, "3月\n5,000"},
        {AppLanguage::English, stackedChartOf(StatsChartAxis::week, weeks, {{12345}}, {"식비"}), 0, "3/10  12,345"},
    };
    for (const Case& c : cases) {
        // Set before the canvas is made and kept until the end of the case, so every text is
        // produced in the case's language.
        ScopedLanguage language(c.language);
        StackedBarChartCanvas canvas;
        canvas.setAvailableWidth(600);
        canvas.setChart(c.data, {});
        EXPECT_EQ(canvas.tooltipText(c.bar), QString::fromUtf8(c.want));
        // The pointer over the bar widens it and shows its tooltip.
        hover(&canvas, canvas.barRect(c.bar).center());
        EXPECT_EQ(canvas.tooltipBar(), c.bar);
        // The bar under the pointer is 24 wide, the others 20. In the week case bar 0 is itself
        // under the pointer, hence the condition on the next check.
        EXPECT_DOUBLE_EQ(canvas.barRect(c.bar).width(), 24);
        if (c.bar > 0) EXPECT_DOUBLE_EQ(canvas.barRect(0).width(), 20);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&canvas, &leave);
        EXPECT_EQ(canvas.tooltipBar(), std::nullopt);
    }
}

TEST_F(StatsStackedBarChartTest, ATapAreaHandsItsBarToTheOwner) {
    StatsStackedBarChartProps props = propsOf(monthsOf({{100}, {0}, {300}}));
    QList<QDate> tapped;
    // The callback writes to a list declared before the chart, so the list outlives every call the
    // chart can make.
    props.onBarTap = [&](const StatsChartBar& bar) { tapped << bar.bucket.start.date(); };
    StatsStackedBarChart chart(props);
    chart.resize(600, 400);
    chart.show();
    QApplication::processEvents();
    auto* area = chart.canvas()->findChild<QWidget*>(statsChartBarTapKey(2));
    ASSERT_NE(area, nullptr);
    // The canvas computes in fractions but a widget needs whole pixels, so the area is the
    // rectangle rounded outwards.
    EXPECT_EQ(area->geometry(), chart.canvas()->tapAreaRect(2).toAlignedRect());
    // The area covers the full height of the plot, 178 − 22 = 156, however short the bar is, so a
    // tap above a low bar counts as well.
    EXPECT_EQ(area->geometry().top(), 22);
    EXPECT_EQ(area->geometry().height(), 156);
    // Over the tap area the chart still follows the pointer.
    hover(area, QPointF(5, 100));
    EXPECT_EQ(chart.canvas()->tooltipBar(), 2);
    // Moves the tooltip to another bar, so that the last check can only pass if the press itself
    // brought it back to bar 2.
    hover(chart.canvas(), chart.canvas()->barRect(0).center());
    EXPECT_EQ(chart.canvas()->tooltipBar(), 0);
    QTest::mouseClick(area, Qt::LeftButton);
    // The owner receives the bar's bucket, and the third month bucket starts on 1 March.
    EXPECT_EQ(tapped, QList<QDate>{QDate(2025, 3, 1)});
    // The press moved the chart's pointer too: its tooltip shows.
    EXPECT_EQ(chart.canvas()->tooltipBar(), 2);
}

TEST_F(StatsStackedBarChartTest, TheCurrentBucketIsCentredOncePerRequest) {
    // 300 wide with slots of 72: April's centre is at 3 × 72 + 36 = 252, so
    // the view starts at 252 − 150 = 102.
    StatsStackedBarChart chart(propsOf(std::nullopt));
    chart.resize(300, 400);
    chart.show();
    QApplication::processEvents();
    QScrollBar* bar = chart.scrollArea()->horizontalScrollBar();
    chart.setProps(propsOf(monthsOf({{100}, {200}, {300}, {400}})));
    QApplication::processEvents();
    // The scroll range is 864 − 300 = 564, so 102 is reached without being cut off at either end.
    EXPECT_EQ(bar->value(), 102);

    // The user scrolls away; a reload of the same request stays there.
    bar->setValue(0);
    chart.setProps(propsOf(monthsOf({{100}, {200}, {300}, {999}})));
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);

    // Another year centres again.
    StatsStackedBarChartProps other = propsOf(monthsOf({{100}, {200}, {300}, {999}}));
    other.selectedYear = 2024;
    other.resetKey.selectedYear = 2024;
    chart.setProps(other);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 102);
}

TEST_F(StatsStackedBarChartTest, TheWheelAndShiftWheelScrollSideways) {
    StatsStackedBarChart chart(propsOf(monthsOf({{100}})));
    chart.resize(300, 400);
    chart.show();
    QApplication::processEvents();
    QScrollBar* bar = chart.scrollArea()->horizontalScrollBar();
    // Showing the chart may already have scrolled to the current month, so the test starts from a
    // known position.
    bar->setValue(0);
    QWidget* viewport = chart.scrollArea()->viewport();
    const QPointF at(50, 50);
    QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    const int afterWheel = bar->value();
    EXPECT_GT(afterWheel, 0);
    // With Shift held the movement arrives on the horizontal axis of the event instead of the
    // vertical one. Both forms must move the bar the same way, and neither has reached the end of
    // the range of 564.
    QWheelEvent shifted(at, viewport->mapToGlobal(at), QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::ShiftModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &shifted);
    EXPECT_GT(bar->value(), afterWheel);
}

TEST_F(StatsStackedBarChartTest, TheYearSelectorOffersTheYearsAndReportsTheChoice) {
    ScopedLanguage language(AppLanguage::Korean);
    StatsStackedBarChartProps props = propsOf(monthsOf({{100}}));
    EXPECT_FALSE(props.showsYearPicker());
    StatsStackedBarChart without(props);
    // isHidden reports an explicit hide, so it works here although this chart is never shown; a
    // visibility check would pass for any child of an unshown window.
    EXPECT_TRUE(without.yearSelector()->isHidden());

    QList<int> chosen;
    props.yearOptions = {2025, 2024, 2023};
    props.onYearChanged = [&](int year) { chosen << year; };
    StatsStackedBarChart chart(props);
    chart.show();
    QApplication::processEvents();
    ASSERT_FALSE(chart.yearSelector()->isHidden());
    EXPECT_EQ(chart.yearSelector()->text(), QStringLiteral("2025년"));
    // The click has to return while the menu is still open, since the lines below inspect and use
    // it.
    chart.yearSelector()->click();
    ASSERT_NE(chart.yearMenu(), nullptr);
    const QList<QAction*> actions = chart.yearMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[1]->text(), QStringLiteral("2024년"));
    // The years keep the order they were given in, and the selected one, 2025, is the bold entry.
    EXPECT_TRUE(actions[0]->font().bold());
    EXPECT_FALSE(actions[1]->font().bold());
    actions[1]->trigger();
    EXPECT_EQ(chosen, QList<int>{2024});
    chart.yearMenu()->close();
}

}  // namespace
}  // namespace quillet::test
