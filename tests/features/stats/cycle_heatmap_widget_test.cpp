/*
 * Checks the spending heatmap of a budget cycle from the inside out: first the grid that maps
 * calendar dates to rows and columns, then the functions that pick cell and text colours, then the
 * finished widget. The grid and the colours are called directly with tables of cases. The widget
 * tests share a fixture that fixes the language, the theme and the clock, and records opened
 * routes in a list. Where a test sets dailyData the widget shows that list; the last test leaves
 * it unset, so the days come from a provider whose answer the test holds back, fails or lets
 * through.
 */
#include "features/stats/presentation/widgets/cycle_heatmap_widget.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/stats/presentation/cycle_label_helper.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "platform/state/provider_container.h"
#include "support/held_calls.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include "stats_test_env.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillet::test {
namespace {

// Runs a fixed five rounds of events, since work done in one round, such as a resumed coroutine,
// may post more for the next. It waits for no condition, so a test still has to check the state it
// expects.
void settleHeatmap() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Hands the amounts to consecutive calendar days, stepping with addDays so that a 23-hour day
// cannot shift the dates. {100, 0, 200} from 1 April gives entries for the 1st, 2nd and 3rd; the
// zero day keeps its entry.
QList<DailyTrendData> daysOf(QDate first, const QList<qint64>& amounts) {
    QList<DailyTrendData> days;
    for (int i = 0; i < amounts.size(); ++i) days.append({first.addDays(i).startOfDay(), amounts[i]});
    return days;
}

// Fixes the currency to KRW so that formatted amounts do not depend on what the provider would
// otherwise give. A test passes its own overrides in `more` to have them in the same container.
std::vector<Override> heatmapOverrides(std::vector<Override> more = {}) {
    more.push_back(currencyFormatterProvider.overrideWithValue(
        std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW")))));
    return more;
}

// A coroutine of its own: a lambda's captures would be gone when it resumes.
QCoro::Task<QList<DailyTrendData>> heldTrend(HeldCalls* held, const bool* fail, QDate first) {
    HeldCalls::Awaiter gate = held->wait(QStringLiteral("trend"));
    co_await gate;
    // Read through the pointer only after the gate opens, so a test can still change the outcome
    // of a call that is already waiting.
    if (*fail) throw std::runtime_error("trend down");
    // Three days worth 1000 together; the failure test below looks for both numbers.
    co_return daysOf(first, {300, 0, 700});
}

// The grid is laid out by calendar date, so it also runs in New York, whose
// March has a 23-hour day.
class CycleHeatmapGridTest : public StatsZoneTest {};

// A cycle needs offset + days cells, where offset is the column of its first day with Monday as 0.
// March 2025 starts on a Saturday: 5 + 31 = 36 cells, one more than five weeks hold, so 6 rows.
// September starts on a Monday, and 0 + 30 fits in 5.
TEST_P(CycleHeatmapGridTest, WeeksStartOnMondayAndEveryDayOfTheCycleHasItsCell) {
    struct Case {
        const char* what;
        QDate first, last;
        int offset, rows, days;
    };
    const Case cases[] = {
        {"starting on a Monday", {2025, 9, 1}, {2025, 9, 30}, 0, 5, 30},
        {"starting on a Sunday", {2025, 8, 31}, {2025, 9, 29}, 6, 6, 30},
        {"31 days from a Sunday", {2025, 8, 31}, {2025, 9, 30}, 6, 6, 31},
        {"March over the spring change", {2025, 3, 1}, {2025, 3, 31}, 5, 6, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CycleHeatmapGridModel model = CycleHeatmapGridModel::of(cycleOf(c.first, c.last), {});
        EXPECT_EQ(model.offset, c.offset);
        EXPECT_EQ(model.rowCount, c.rows);
        EXPECT_EQ(model.dayCount, c.days);
        // Counting the valid dates over the whole grid catches a skipped day as well as a padding
        // cell that was given a date.
        int cells = 0;
        for (int row = 0; row < model.rowCount; ++row)
            for (int column = 0; column < 7; ++column) cells += model.dateAt(row, column).isValid();
        EXPECT_EQ(cells, c.days);
        // The cell before the first day must give no date. With offset 0 this asks for column -1,
        // so dateAt has to cope with a column outside the grid too.
        EXPECT_FALSE(model.dateAt(0, c.offset - 1).isValid());
        EXPECT_EQ(model.dateAt(0, c.offset), c.first);
        // The last day has index offset + days - 1. For March that is 35, so row 5, column 0:
        // Monday the 31st.
        EXPECT_EQ(model.dateAt((c.offset + c.days - 1) / 7, (c.offset + c.days - 1) % 7), c.last);
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, CycleHeatmapGridTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

TEST(CycleHeatmapColoursTest, TheAverageCountsSpendingDaysAndRatiosAtTheThresholdsStayBelow) {
    const QColor empty = CycleHeatmapPalette::forTheme(false).empty;
    // Days of 100, 0 and 200: the average is 150, so only above 225 turns red.
    const CycleHeatmapGridModel model = CycleHeatmapGridModel::of(monthCycle(2025, 4), daysOf({2025, 4, 1}, {100, 0, 200}));
    // 300 over the two spending days. Counting the zero day as well would give 100, and days above
    // 150 would already turn red.
    EXPECT_DOUBLE_EQ(model.average, 150);
    EXPECT_EQ(model.maximum, 200);
    struct Case {
        const char* what;
        qint64 amount, maximum;
        double average;
        bool highlight;
        QColor expected;
    };
    // The colour steps with amount / maximum: up to 0.4 gives 20, up to 0.7 gives 50, above that
    // 100. Overspend goes before the ratio and needs the marking, an average above zero and an
    // amount strictly over 1.5 times it: with 150 the limit is 225, which stays teal, and 226
    // turns red. An amount or a maximum of zero gives the empty colour.
    const Case cases[] = {
        {"nothing spent", 0, 200, 150, true, empty},
        {"exactly 1.5 x the average is not red", 225, 225, 150, true, cycleHeatmapHeatColour(100)},
        {"above 1.5 x the average is red", 226, 226, 150, true, cycleHeatmapOverspendColour()},
        {"red only with the marking", 226, 226, 150, false, cycleHeatmapHeatColour(100)},
        {"the busiest of the three days", 200, 200, 150, true, cycleHeatmapHeatColour(100)},
        {"a ratio of exactly 0.7", 70, 100, 0, true, cycleHeatmapHeatColour(50)},
        {"a ratio of exactly 0.4", 40, 100, 0, true, cycleHeatmapHeatColour(20)},
        {"a ratio just above 0.4", 41, 100, 0, true, cycleHeatmapHeatColour(50)},
        {"no average: never red", 500, 100, 0, true, cycleHeatmapHeatColour(100)},
        {"no maximum", 5, 0, 0, true, empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared as 8-bit rgba, because == on QColor also looks at the colour spec and the
        // 16-bit components.
        EXPECT_EQ(cycleHeatmapCellColour(c.amount, c.maximum, c.average, c.highlight, empty).rgba(), c.expected.rgba());
    }
    // Heat level 20 is an opacity of 20 %: 0.2 x 255 = 51. The red is not solid either; 179 of 255
    // is about 70 %.
    EXPECT_EQ(cycleHeatmapHeatColour(20).alpha(), 51);
    EXPECT_EQ(cycleHeatmapOverspendColour().alpha(), 179);
}

TEST(CycleHeatmapColoursTest, TheDayNumberTakesTheBetterContrastAfterBlendingAndWhiteOnATie) {
    const CycleHeatmapPalette& light = CycleHeatmapPalette::forTheme(false);
    const CycleHeatmapPalette& dark = CycleHeatmapPalette::forTheme(true);
    struct Case {
        const char* what;
        qint64 amount;
        QColor cell, darkText, lightText, backdrop, emptyDay, expected;
    };
    // The same 20 % teal needs light text in the dark theme and dark text in the light one,
    // because so thin a colour mostly shows the backdrop; the contrast has to be measured on the
    // blended colour. A day without spending skips the comparison and takes the colour given for
    // empty days.
    const Case cases[] = {
        {"full teal, light theme", 5, cycleHeatmapHeatColour(100), light.darkText, light.lightText, light.backdrop,
         light.gridLabel, light.darkText},
        {"20 % teal, dark theme", 5, cycleHeatmapHeatColour(20), dark.darkText, dark.lightText, dark.backdrop,
         dark.gridLabel, dark.lightText},
        {"20 % teal, light theme", 5, cycleHeatmapHeatColour(20), light.darkText, light.lightText, light.backdrop,
         light.gridLabel, light.darkText},
        {"a tie: both candidates alike", 5, QColor(0x777777), QColor(Qt::white), QColor(Qt::white), QColor(Qt::white),
         light.gridLabel, QColor(Qt::white)},
        {"a day without spending", 0, light.empty, light.darkText, light.lightText, light.backdrop, light.gridLabel,
         light.gridLabel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(resolveCycleHeatmapCellTextColor(c.amount, c.cell, c.darkText, c.lightText, c.backdrop, c.emptyDay).rgba(),
                  c.expected.rgba());
    }
}

class CycleHeatmapWidgetTest : public ::testing::Test {
protected:
    // The theme is set on the application object, which outlives the fixture, so the light one is
    // put back before each test.
    CycleHeatmapWidgetTest() { AppTheme::apply(*qApp, false); }

    // Leaves dailyData unset; a test that wants fixed days fills it in before it makes the widget.
    // The callback writes to `routes` of this fixture, so a widget made from these options must
    // not outlive the test.
    CycleHeatmapWidget::Options optionsFor(const BudgetCycle& cycle) {
        CycleHeatmapWidget::Options options;
        options.cycle = cycle;
        options.openRoute = [this](const QString& route) { routes << route; };
        return options;
    }

    ScopedLanguage english{AppLanguage::English};
    // Today lies inside each period of the painting test, so its border is part of what is
    // compared there.
    FakeClock clock{QDateTime(QDate(2025, 4, 16), QTime(14, 30))};
    QStringList routes;
};

TEST_F(CycleHeatmapWidgetTest, EntriesOutsideTheCycleCountOnlyInTheTotalAndTheMaximum) {
    ProviderContainer container{heatmapOverrides()};
    CycleHeatmapWidget::Options options = optionsFor(cycleOf({2025, 4, 1}, {2025, 4, 3}));
    options.highlightOverspend = true;
    options.dailyData = daysOf({2025, 3, 31}, {1000, 100, 0, 50, 9000});  // 31 March and 4 April lie outside
    CycleHeatmapWidget heatmap(container, std::move(options));
    heatmap.resize(480, 400);
    // All five entries add up: 1000 + 100 + 0 + 50 + 9000. The grid still holds three days only: 1
    // April 2025 is a Tuesday, so 1 + 3 cells fit in one row.
    EXPECT_EQ(heatmap.model().total, 10150);
    EXPECT_EQ(heatmap.model().maximum, 9000);
    EXPECT_EQ(heatmap.totalText(), heatmap.formatAmount(10150));
    EXPECT_EQ(heatmap.model().rowCount, 1);
    // A date outside the cycle has an empty rectangle, so it cannot be mistaken for a padding cell
    // of the first week.
    EXPECT_TRUE(heatmap.grid()->cellRect(QDate(2025, 3, 31)).isEmpty());
    EXPECT_FALSE(heatmap.grid()->cellRect(QDate(2025, 4, 1)).isEmpty());
    // The April days are small next to the outside maximum.
    EXPECT_EQ(heatmap.grid()->cellColour(QDate(2025, 4, 1)).rgba(), cycleHeatmapHeatColour(20).rgba());
    EXPECT_EQ(heatmap.grid()->tooltipText(QDate(2025, 4, 1)), "4/1: " + heatmap.formatAmount(100));
}

TEST_F(CycleHeatmapWidgetTest, TheLegendHasARedCellOnlyWithSpendingAndTheMarking) {
    ProviderContainer container{heatmapOverrides()};
    struct Case {
        const char* what;
        bool highlight;
        QList<qint64> amounts;
        qsizetype cells;
    };
    // Four cells are there in each case. The fifth is the red one, and it needs both the marking
    // and some spending; three days of zero count as nothing spent.
    const Case cases[] = {{"marking off", false, {100, 0, 200}, 4},
                          {"marking on", true, {100, 0, 200}, 5},
                          {"marking on, nothing spent", true, {0, 0, 0}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CycleHeatmapWidget::Options options = optionsFor(monthCycle(2025, 4));
        options.highlightOverspend = c.highlight;
        options.dailyData = daysOf({2025, 4, 1}, c.amounts);
        CycleHeatmapWidget heatmap(container, std::move(options));
        EXPECT_EQ(heatmap.legend()->cellColours().size(), c.cells);
    }
    CycleHeatmapWidget::Options empty = optionsFor(monthCycle(2025, 4));
    empty.highlightOverspend = true;
    empty.dailyData = QList<DailyTrendData>{};
    CycleHeatmapWidget heatmap(container, std::move(empty));
    // isVisible is false for a widget that was never shown, so the checks for hidden parts mean
    // something only after show().
    heatmap.show();
    EXPECT_EQ(heatmap.totalText(), heatmap.formatAmount(0));
    EXPECT_FALSE(heatmap.legend()->isVisible());  // the header alone
    EXPECT_FALSE(heatmap.grid()->isVisible());
}

// The card keeps its rounded ends and each colour's cell as images; what it
// paints from them must be what drawing every shape gives, in both themes,
// for a short card, a month with today's border and a long period cut by the view.
TEST_F(CycleHeatmapWidgetTest, PaintingFromTheKeptFrameAndStampsGivesThePixelsOfDrawingEachShape) {
    ProviderContainer container{heatmapOverrides()};
    struct Case {
        const char* what;
        bool dark;
        QDate first, last;
        QRect view;
    };
    const Case cases[] = {
        {"a month, light", false, {2025, 4, 1}, {2025, 4, 30}, {}},
        {"a month, dark", true, {2025, 4, 1}, {2025, 4, 30}, {}},
        {"three days", false, {2025, 4, 15}, {2025, 4, 17}, {}},
        {"two years cut by the view", false, {2024, 1, 1}, {2025, 12, 31}, {0, 700, 480, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppTheme::apply(*qApp, c.dark);
        CycleHeatmapWidget::Options options = optionsFor(cycleOf(c.first, c.last));
        options.highlightOverspend = true;
        QList<qint64> amounts;
        // Spreads the amounts without randomness, so a failure can be repeated: days 1, 2 and 3
        // get 2919, 838 and 3757. No day of a month comes out as zero, and different heat levels
        // lie next to each other.
        for (QDate day = c.first; day <= c.last; day = day.addDays(1)) amounts << (day.day() * 7919) % 5000;
        options.dailyData = daysOf(c.first, amounts);
        CycleHeatmapWidget heatmap(container, std::move(options));
        heatmap.resize(480, heatmap.heightForWidth(480));
        // Lets the widget be laid out and count as shown without a window appearing on the screen.
        heatmap.setAttribute(Qt::WA_DontShowOnScreen);
        heatmap.show();
        settleHeatmap();
        // A default QRect is null and stands for the whole widget here.
        const QRect view = c.view.isNull() ? heatmap.rect() : c.view.intersected(heatmap.rect());
        const auto paint = [&](bool kept) {
            heatmap.setPaintsFromKeptImages(kept);
            QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined memory. One opaque colour gives the three pictures the
            // same ground under smoothed or translucent edges.
            image.fill(QColor(0x40, 0x80, 0xC0));
            heatmap.render(&image, QPoint(), QRegion(view));
            return image;
        };
        // Direct drawing is the reference. The order of the next two matters: the first has to
        // build the images that the second then reuses.
        const QImage drawn = paint(false);
        const QImage kept = paint(true);
        const QImage keptAgain = paint(true);  // from the images kept by the first
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = kept.pixel(x, y);
                // Keeps the largest difference of a single channel at a single pixel; an average
                // would hide one misplaced edge.
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        EXPECT_LE(worst, 2);  // rounding of the kept images' premultiplied colours only
        // No tolerance here, since both pictures come from the same kept images.
        EXPECT_EQ(kept, keptAgain);
    }
    AppTheme::apply(*qApp, false);
}

TEST_F(CycleHeatmapWidgetTest, TheHeaderOpensTheCycleSearchAndADayItsDateWithTheSuffixAndTheGroup) {
    ProviderContainer container{heatmapOverrides()};
    CycleHeatmapWidget::Options options = optionsFor(monthCycle(2025, 4));
    // Only the 1st has spending, while the tap goes to the 9th: a day without an entry opens its
    // search as well.
    options.dailyData = daysOf({2025, 4, 1}, {100});
    options.searchQuerySuffix = QStringLiteral("&mode=income");
    options.ledger = LedgerRef::shared(QStringLiteral("g 1"));
    CycleHeatmapWidget heatmap(container, std::move(options));
    heatmap.resize(480, heatmap.heightForWidth(480));
    heatmap.show();
    settleHeatmap();
    heatmap.tapHeader();
    const QPoint cell = heatmap.grid()->cellRect(QDate(2025, 4, 9)).center();
    // Goes from date to rectangle and back, so the tap uses the date that a pointer at this
    // position would give.
    ASSERT_EQ(heatmap.grid()->dayAt(cell), QDate(2025, 4, 9));
    heatmap.tapDay(heatmap.grid()->dayAt(cell));
    ASSERT_EQ(routes.size(), 2);
    // The cycle or the date comes first, then the suffix as given, then the group, whose space has
    // to be encoded as %20.
    EXPECT_EQ(routes[0], "/expense/search?autoFocus=false&" + cycleSearchQuery(monthCycle(2025, 4)) + "&mode=income&groupId=g%201");
    EXPECT_EQ(routes[1], "/expense/search?autoFocus=false&year=2025&month=4&day=9&mode=income&groupId=g%201");
}

TEST_F(CycleHeatmapWidgetTest, AFailureBeforeAnyValueLeavesNothingAndAfterAValueKeepsTheDays) {
    int builds = 0;
    bool fail = true;
    // The coroutine keeps pointers to `held` and `fail`, so both are declared before the container
    // and outlive it.
    HeldCalls held;
    held.held = true;
    ProviderContainer container{heatmapOverrides({ledgerCycleDailyTrendProvider.overrideWith(
        [&](Ref&, const LedgerCycleKey& key) {
            ++builds;
            return heldTrend(&held, &fail, key.cycle.start.date());
        })})};
    // Declared after the container, so the host deletes its child widget while the container is
    // still alive.
    QWidget host;
    auto* first = new CycleHeatmapWidget(container, optionsFor(monthCycle(2025, 4)), &host);
    host.show();
    EXPECT_EQ(first->shown(), CycleHeatmapWidget::Shown::loading);
    // Holding ends before the release, so the builds after each invalidate can finish without
    // another one.
    held.held = false;
    held.releaseAll();
    settleHeatmap();
    EXPECT_EQ(first->shown(), CycleHeatmapWidget::Shown::nothing);
    EXPECT_FALSE(first->isVisible());

    fail = false;
    container.invalidate(ledgerCycleDailyTrendProvider);
    settleHeatmap();
    EXPECT_EQ(first->shown(), CycleHeatmapWidget::Shown::body);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->model().total, 1000);

    fail = true;
    container.invalidate(ledgerCycleDailyTrendProvider);
    settleHeatmap();
    // One first build and one per invalidate make three. Without this check the lines below could
    // pass on the old value although the second failure never happened.
    EXPECT_GE(builds, 3);
    EXPECT_EQ(first->shown(), CycleHeatmapWidget::Shown::body);
    EXPECT_EQ(first->days().size(), 3);
}

}  // namespace
}  // namespace quillet::test
