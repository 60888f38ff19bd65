/*
 * Checks the category pie at two levels: the chart widget with its rows, taps and comparison, and
 * the donut painter's geometry without a widget. The chart gives its first four categories a slice
 * of their own and gathers those after them into one grey slice, which is also its last row. The
 * painter turns shares into angles and label positions in `layout` and decides in `shouldRepaint`
 * whether a change needs new painting. The last test joins both levels by counting how often the
 * chart paints its donut.
 */
#include "features/stats/presentation/widgets/category_pie_chart.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_formatter.h"
#include "features/stats/presentation/widgets/category_pie_compare_toggle_chip.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

CategorySpending pieCategory(const char* id, const char* name, qint64 amount, double share) {
    return CategorySpending{QString::fromLatin1(id), QString::fromUtf8(name), {}, amount, share};
}

// Largest first and 100000 in total, so a share is the amount divided by 100000. The fifth is the
// one that ends up in the rest.
QList<CategorySpending> fiveCategories() {
    return {pieCategory("food", "식비", 50000, 0.5), pieCategory("cafe", "카페", 20000, 0.2),
            pieCategory("bus", "교통", 15000, 0.15), pieCategory("shop", "쇼핑", 10000, 0.1),
            pieCategory("gift", "선물", 5000, 0.05)};
}

class CategoryPieChartTest : public ::testing::Test {
protected:
    // Applied before a test builds its chart.
    CategoryPieChartTest() { AppTheme::apply(*qApp, false); }
    std::shared_ptr<const CurrencyFormatter> formatter =
        std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    ScopedLanguage korean{AppLanguage::Korean};
};

TEST_F(CategoryPieChartTest, TheFirstFourGetSlicesAndTheRestOneGreySlice) {
    CategoryPieChart none(formatter, {});
    EXPECT_EQ(none.sizeHint(), QSize(0, 0));
    EXPECT_TRUE(none.labels().isEmpty());

    // Exactly four is the limit: no rest and no grey slice yet.
    CategoryPieChart four(formatter, {.categories = fiveCategories().mid(0, 4)});
    EXPECT_EQ(four.labels(), QStringList({"식비", "카페", "교통", "쇼핑"}));
    EXPECT_TRUE(four.rest().isEmpty());
    EXPECT_FALSE(four.colours().contains(CategoryPieChart::kRestColour));

    CategoryPieChart five(formatter, {.categories = fiveCategories()});
    ASSERT_EQ(five.labels().size(), 5);
    EXPECT_EQ(five.labels().last(), "그 외");
    // The row tells how many categories the rest holds, while the slice label above leaves the
    // count out.
    EXPECT_EQ(five.rowLabel(4), "그 외 1개");
    EXPECT_EQ(five.colours().last(), CategoryPieChart::kRestColour);
    EXPECT_EQ(five.colours()[0], QColor::fromRgba(0xFF6366F1));
    EXPECT_EQ(five.amounts().last(), 5000);
    EXPECT_DOUBLE_EQ(five.shares().last(), 0.05);
    EXPECT_EQ(five.shareText(0), "50.0%");

    QList<CategorySpending> tapped;
    QList<CategorySpending> other;
    CategoryPieChart tappable(formatter, {.categories = fiveCategories(),
                                          .onCategoryTap = [&](const CategorySpending& c) { tapped << c; },
                                          .onOtherTap = [&](const QList<CategorySpending>& rest) { other = rest; }});
    // Given a size first, since the points to tap are taken from the row rectangles.
    tappable.resize(480, tappable.sizeHint().height());
    // Row 1 is a category of its own and must call `onCategoryTap`; row 4 is the rest and must
    // call `onOtherTap` with the categories in it.
    for (int row : {1, 4}) {
        const QPoint at = tappable.rowRect(row).center();
        // A release alone, without a press before it, is enough to count as a tap.
        QMouseEvent press(QEvent::MouseButtonRelease, at, tappable.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&tappable, &press);
    }
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped[0].categoryId, "cafe");
    ASSERT_EQ(other.size(), 1);
    EXPECT_EQ(other[0].categoryId, "gift");
}

TEST(CategoryPieDonutTest, SmallSlicesGoUnlabelledButCountForTheWidestAndANarrowCanvasKeepsRadius40) {
    const QStringList labels{"Food", "An unusually long category name", "Cafe"};
    const CategoryPieDonutPainter donut({0.6, 0.01, 0.39}, {Qt::red, Qt::green, Qt::blue}, labels, Qt::black, Qt::gray);
    // The slice of 1% gets no label, so the two labels left belong to the slices at 0 and 2.
    const CategoryPieDonutPainter::Layout wide = donut.layout({800, 280});
    ASSERT_EQ(wide.labels.size(), 2);
    EXPECT_EQ(wide.labels[0].text, "Food(60.0%)");
    EXPECT_EQ(wide.labels[1].text, "Cafe(39.0%)");
    // Has to match the font the painter measures with, or the widths compared below would differ.
    QFont font(QStringLiteral("Pretendard"));
    font.setPixelSize(10);
    font.setWeight(QFont::Medium);
    const double widest = QFontMetricsF(font).horizontalAdvance(CategoryPieDonutPainter::labelText(labels[1], 0.01));
    EXPECT_DOUBLE_EQ(wide.widestLabel, widest);
    // The radius is what half the width leaves beside the widest label and 30 pixels, at most 140
    // - 20 = 120 from the height, and at least 40.
    EXPECT_DOUBLE_EQ(wide.outerRadius, std::max(40.0, std::min(400 - (widest + 30), 140 - 20.0)));
    // The ring starts at 12 o'clock, runs clockwise and the last slice closes it.
    EXPECT_DOUBLE_EQ(wide.startAngles[0], -M_PI / 2);
    // From -90 degrees a full turn ends at 270, which is 3π/2. The sweeps are summed in floating
    // point, hence the tolerance.
    EXPECT_NEAR(wide.startAngles.last() + wide.sweeps.last(), 3 * M_PI / 2, 1e-12);
    // A sweep of 216 degrees from the top has its middle at 18 degrees past 3 o'clock, on the
    // right.
    EXPECT_TRUE(wide.labels[0].rightSide);

    // Half of 120 is 60, and taking off 30 leaves at most 30 even before the label's width, so the
    // minimum of 40 applies.
    EXPECT_DOUBLE_EQ(donut.layout({120, 280}).outerRadius, 40);
    // Shares that add up to 0 give no slices at all.
    EXPECT_TRUE(CategoryPieDonutPainter({0, 0}, {Qt::red}, {"a", "b"}, Qt::black, Qt::gray).layout({400, 280}).sweeps.isEmpty());
    EXPECT_EQ(CategoryPieDonutPainter::labelText("x", std::nan("")), "x(NaN%)");
}

TEST(CategoryPieDonutTest, CrowdedLabelsMoveOnlyDownAndAtLeast18Apart) {
    // Four thin slices together on the right, one big on the left.
    const CategoryPieDonutPainter donut({0.03, 0.03, 0.03, 0.03, 0.88}, {Qt::red}, {"a", "b", "c", "d", "e"}, Qt::black,
                                        Qt::gray);
    // The thin slices take 10.8 degrees each, the first 43.2 after 12 o'clock, so their labels
    // crowd at the upper right. One colour will do, as just the geometry is read.
    const CategoryPieDonutPainter::Layout shape = donut.layout({600, 280});
    QList<CategoryPieLabelInfo> right;
    for (const CategoryPieLabelInfo& info : shape.labels) {
        EXPECT_GE(info.adjustedY, info.naturalY);
        if (info.rightSide) right << info;
    }
    ASSERT_EQ(right.size(), 4);
    // Labels come in order from top to bottom, so comparing neighbours is enough. The tiny
    // allowance is for rounding.
    for (qsizetype i = 1; i < right.size(); ++i) EXPECT_GE(right[i].adjustedY - right[i - 1].adjustedY, 18 - 1e-9);
}

// New texts with the same count leave the painting valid; a change of shares, slice colours, label
// count or the colour after the labels does not.
TEST(CategoryPieDonutTest, ALabelTextChangeAloneDoesNotRepaint) {
    const CategoryPieDonutPainter before({0.5, 0.5}, {Qt::red, Qt::blue}, {"a", "b"}, Qt::black, Qt::gray);
    EXPECT_FALSE(CategoryPieDonutPainter({0.5, 0.5}, {Qt::red, Qt::blue}, {"x", "y"}, Qt::black, Qt::gray).shouldRepaint(before));
    EXPECT_TRUE(CategoryPieDonutPainter({0.4, 0.6}, {Qt::red, Qt::blue}, {"a", "b"}, Qt::black, Qt::gray).shouldRepaint(before));
    EXPECT_TRUE(CategoryPieDonutPainter({0.5, 0.5}, {Qt::red, Qt::green}, {"a", "b"}, Qt::black, Qt::gray).shouldRepaint(before));
    EXPECT_TRUE(CategoryPieDonutPainter({0.5, 0.5}, {Qt::red, Qt::blue}, {"a"}, Qt::black, Qt::gray).shouldRepaint(before));
    EXPECT_TRUE(CategoryPieDonutPainter({0.5, 0.5}, {Qt::red, Qt::blue}, {"a", "b"}, Qt::white, Qt::gray).shouldRepaint(before));
}

TEST_F(CategoryPieChartTest, CompareShowsTheDifferenceWhoseColoursTheIncomeFlagReverses) {
    // An empty map means there is nothing to compare with, so the toggle is missing and compare
    // mode has no effect even when asked for.
    CategoryPieChart unavailable(formatter, {.categories = fiveCategories(), .previousAmounts = QMap<QString, qint64>{},
                                             .isCompareMode = true});
    EXPECT_EQ(unavailable.compareToggle(), nullptr);
    EXPECT_FALSE(unavailable.isShowingCompare());

    // Leaves out the third and fourth categories on purpose. Food gives 50000 - 60000 = -10000,
    // cafe is unchanged, and gift is found in the rest row.
    const QMap<QString, qint64> previous{{"food", 60000}, {"cafe", 20000}, {"gift", 1000}};
    std::optional<bool> toggledTo;
    CategoryPieChart spending(formatter, {.categories = fiveCategories(), .previousAmounts = previous,
                                          .isCompareMode = true, .onCompareToggle = [&](bool value) { toggledTo = value; }});
    ASSERT_NE(spending.compareToggle(), nullptr);
    EXPECT_TRUE(spending.isShowingCompare());
    spending.compareToggle()->toggle();
    EXPECT_EQ(toggledTo, false);  // called with the negation of compare mode
    const QColor red = QColor::fromRgba(0xFFEF4444), green = QColor::fromRgba(0xFF22C55E), amber = QColor::fromRgba(0xFFF59E0B);
    // Less than before, the same, absent before (compared against 0), and the rest against its ids' sum.
    EXPECT_EQ(spending.differenceText(0), formatter->formatSigned(-10000));
    EXPECT_EQ(spending.differenceColour(0), green);
    EXPECT_EQ(spending.differenceText(1), "-");
    EXPECT_EQ(spending.differenceText(2), "+" + formatter->format(15000));
    EXPECT_EQ(spending.differenceColour(2), red);
    EXPECT_EQ(spending.previousAmount(4), 1000);

    // The same amounts as income: less than before turns from green to amber, more from red to
    // green.
    CategoryPieChart income(formatter, {.categories = fiveCategories(), .previousAmounts = previous, .isCompareMode = true,
                                        .isIncome = true});
    EXPECT_EQ(income.differenceColour(0), amber);
    EXPECT_EQ(income.differenceColour(2), green);
}

TEST_F(CategoryPieChartTest, SwitchingCompareCrossFadesAndTheDonutIsNotPaintedAgainForALabel) {
    // A single entry is enough to make comparing available.
    const QMap<QString, qint64> previous{{"food", 1}};
    CategoryPieChart chart(formatter, {.categories = fiveCategories(), .previousAmounts = previous});
    chart.resize(480, chart.sizeHint().height());
    // Grabbing renders the widget without showing it, and so causes the first donut painting.
    chart.grab();
    EXPECT_EQ(chart.donutPaints(), 1);
    EXPECT_DOUBLE_EQ(chart.compareProgress(), 0);
    // A copy of the current options, so that the shares and amounts stay equal and just the mode
    // and one name change.
    CategoryPieChart::Options options = chart.options();
    options.isCompareMode = true;
    options.categories[0].categoryName = QStringLiteral("Renamed");
    chart.setOptions(options);
    chart.grab();
    // The rows had to change, but the donut is reused: its shares and colours are the same.
    EXPECT_EQ(chart.donutPaints(), 1);
    // Long enough for the cross-fade to run out; its progress must then be exactly 1.
    QTest::qWait(260);
    EXPECT_DOUBLE_EQ(chart.compareProgress(), 1);
}

}  // namespace
}  // namespace quillet::test
