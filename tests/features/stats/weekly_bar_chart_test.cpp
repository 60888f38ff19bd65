/*
 * Checks the chart of one week's daily spending: its axis, bar colours, tooltips and taps. A week
 * is built from seven amounts and, where a tooltip needs them, seven counts, and is handed to the
 * chart with a tap callback, an optional selected day, a currency unit and a locale. Most checks
 * query the widget directly; only the tap test has to size and show it. The clock makes index 2
 * today.
 */
#include "features/stats/presentation/widgets/weekly_bar_chart.h"

#include "platform/clock/fake_clock.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"
#include "theme/scheme_colors.h"
#include "widgets/row_painting.h"

#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace quillet::test {
namespace {

// Index 0 is Monday 14 April and index 6 Sunday 20 April. Left out, the counts are all zero, which
// is enough for tests that never look at them.
QList<DailyExpenseData> weekOf(const std::array<qint64, 7>& amounts, const std::array<int, 7>& counts = {}) {
    QList<DailyExpenseData> days;
    for (int i = 0; i < 7; ++i) days.append({QDate(2025, 4, 14 + i).startOfDay(), amounts[size_t(i)], counts[size_t(i)]});
    return days;
}

// The clock stands on Wednesday 16 April 2025, the third day of the week shown.
class WeeklyBarChartTest : public ::testing::Test {
protected:
    FakeClock clock{QDateTime(QDate(2025, 4, 16), QTime(14, 30))};
};

TEST_F(WeeklyBarChartTest, TheAxisRunsToAFifthAboveTheLargestDayWithoutLabelsAtItsEnds) {
    struct Case {
        const char* what;
        std::array<qint64, 7> amounts;
        double maxY;
        double grid;
        QStringList labels;
    };
    // The largest day plus a fifth gives the top, 50,000 × 1.2 = 60,000, and a quarter of that is
    // the grid step, 15,000. A week of zeros gets a top of 10,000. The empty first and last labels
    // keep their places in the list, so there are always five entries.
    const Case cases[] = {
        {"a week of zeros", {}, 10000, 2500, {"", "2,500", "5,000", "7,500", ""}},
        {"a largest day of 50,000", {1000, 50000, 0, 20000, 0, 0, 300}, 60000, 15000, {"", "15,000", "30,000", "45,000", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WeeklyBarChart chart(weekOf(c.amounts), {}, std::nullopt, QStringLiteral("원"), QStringLiteral("ko_KR"));
        EXPECT_DOUBLE_EQ(chart.maxY(), c.maxY);
        EXPECT_DOUBLE_EQ(chart.gridInterval(), c.grid);
        EXPECT_EQ(chart.leftAxisLabels(), c.labels);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(chart.isNoSpendDay(i), c.amounts[size_t(i)] == 0) << i;
    }
}

TEST_F(WeeklyBarChartTest, TheSelectedDayKeepsItsColourWhenItIsToday) {
    WeeklyBarChart chart(weekOf({100, 200, 300, 0, 0, 0, 0}), {}, 2, QStringLiteral("원"), QStringLiteral("ko_KR"));
    const SchemeColors& scheme = SchemeColors::of(&chart);
    // The colours below depend on this day being both selected and today. Selection wins with
    // tertiary; once it is cleared, today shows the full primary colour, while other days get
    // primary at 0.6.
    ASSERT_TRUE(chart.isToday(2));
    EXPECT_EQ(chart.barColour(2), scheme.tertiary);
    EXPECT_EQ(chart.barColour(0), row_painting::withAlpha(scheme.primary, 0.6));
    chart.setDailyData(chart.dailyData(), std::nullopt);
    EXPECT_EQ(chart.barColour(2), scheme.primary);
}

TEST_F(WeeklyBarChartTest, TooltipsGiveTheAmountWithItsUnitThenTheCount) {
    struct Case {
        AppLanguage language;
        const char* unit;
        const char* locale;
        const char* want;
    };
    // The won and yen signs follow the amount, the dollar sign goes in front of it.
    const Case cases[] = {
        {AppLanguage::Korean, "원", "ko_KR", "12,300원\n3건"},
        {AppLanguage::Japanese, "円", "ja_JP", "12,300円\n3件"},
        {AppLanguage::English, "$", "en_US", "$12,300\n3 items"},
    };
    for (const Case& c : cases) {
        ScopedLanguage language(c.language);
        WeeklyBarChart chart(weekOf({0, 12300, 0, 0, 0, 0, 0}, {0, 3, 0, 0, 0, 0, 0}), {}, std::nullopt,
                             QString::fromUtf8(c.unit), QString::fromLatin1(c.locale));
        EXPECT_EQ(chart.tooltipText(1), QString::fromUtf8(c.want));
    }
}

TEST_F(WeeklyBarChartTest, ABarAndItsLabelReportTheSameDay) {
    QList<std::pair<int, QDateTime>> taps;
    WeeklyBarChart chart(weekOf({100, 200, 300, 400, 0, 0, 0}), [&](int index, const QDateTime& date) { taps.append({index, date}); },
                         std::nullopt, QStringLiteral("원"), QStringLiteral("ko_KR"));
    // The touch areas are computed from the widget's size, so it is set before any of them is
    // asked for.
    chart.resize(700, chart.sizeHint().height());
    chart.show();
    // Sunday, index 6, has no spending, so this also covers a tap on a day without a visible
    // amount.
    for (int day : {0, 3, 6}) {
        QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.barTouchArea(day).center().toPoint());
        QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.labelBox(day).center().toPoint());
        // An empty corner of the label box counts too.
        QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.labelBox(day).bottomLeft().toPoint() + QPoint(1, -1));
    }
    ASSERT_EQ(taps.size(), 9);
    for (int i = 0; i < 9; ++i) {
        // Three clicks were made per day, so taps 0 to 2 belong to day 0, 3 to 5 to day 3 and 6 to
        // 8 to day 6.
        const int day = std::array<int, 3>{0, 3, 6}[size_t(i / 3)];
        EXPECT_EQ(taps[i].first, day) << i;
        EXPECT_EQ(taps[i].second, QDate(2025, 4, 14 + day).startOfDay()) << i;
    }
    // A press on a bar also shows its tooltip.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.barTouchArea(2).center().toPoint());
    EXPECT_EQ(chart.tooltipDay(), 2);
}

}  // namespace
}  // namespace quillet::test
