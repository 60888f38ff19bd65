/*
 * Checks the two desktop category cards, the helpers that build their search links, and the stored
 * switch between daily and cumulative trend. The period card is given a finished analysis and
 * shows it at once, while the monthly card loads its own from the ledger, so its tests wait until
 * body() is there. A card without spending has no body and shows a message instead. Clicks end in
 * routes recorded by the navigator, and settings go through a preferences file in a temporary
 * folder that the fixture shares with the container.
 */
#include "stats_test_env.h"

#include "support/recording_navigator.h"

#include "core/currency/currency_provider.h"
#include "core/shell/compare_toggle_notifier.h"
#include "core/shell/shell_providers.h"
#include "features/stats/domain/stats_period_service.h"
#include "features/stats/presentation/cycle_label_helper.h"
#include "features/stats/presentation/daily_trend_display_mode.h"
#include "features/stats/presentation/desktop_category_search_query.h"
#include "features/stats/presentation/widgets/desktop_category_analysis_panel.h"
#include "features/stats/presentation/widgets/desktop_category_panel_body.h"
#include "features/stats/presentation/widgets/desktop_mini_donut.h"
#include "features/stats/presentation/widgets/desktop_period_category_panel.h"
#include "platform/prefs/preferences.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

// Makes an analysis of the first 0 to 6 shares; a higher count would read past the array. The
// first five shares add up to 1 and the sixth is 0, so with four categories they come to only
// 0.9234. The percentages are set straight from the table, not worked out from the total.
CategoryAnalysisEntity analysisOf(int categories) {
    CategoryAnalysisEntity analysis;
    analysis.startDate = at(2025, 4, 14);
    analysis.endDate = at(2025, 4, 20, 23, 59, 59);
    const double shares[] = {0.4, 0.3, 0.1234, 0.1, 0.0766, 0.0};
    for (int i = 0; i < categories; ++i) {
        const qint64 amount = qint64(shares[i] * 100000);
        analysis.categories.append(CategoryAnalysisItem{.categoryId = QStringLiteral("c%1").arg(i),
                                                        .categoryName = QStringLiteral("Category %1").arg(i),
                                                        .emoji = QStringLiteral("restaurant"),
                                                        .amount = amount,
                                                        .percentage = shares[i]});
        analysis.totalAmount += amount;
    }
    return analysis;
}

class DesktopCategoryPanelsTest : public StatsContainerTest {
protected:
    // The preferences are kept as a member as well as handed to the container, so a test can store
    // a setting before the panel or provider that reads it is made.
    void SetUp() override {
        StatsContainerTest::SetUp();
        awaitTask(CategoryService::getInstance());
        preferences = std::make_shared<Preferences>(folder.filePath(QStringLiteral("preferences.json")));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(preferences),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW")))});
    }
    StatsPeriodRange week() const { return StatsPeriodService::resolve(StatsPeriodMode::weekly, std::nullopt, clock.now()); }

    QTemporaryDir folder;
    std::shared_ptr<Preferences> preferences;
    RecordingNavigator navigator;
    ScopedLanguage korean{AppLanguage::Korean};
};

// Four categories fill the four rows and leave no rest row. With five or six the rest is gathered
// in one extra row and one extra slice, so the ring stays at five slices while the tooltip grows
// from one line to two.
TEST_P(DesktopCategoryPanelsTest, TheFourLargestGetRowsAndTheRestOneRowWithATooltipLinePerCategory) {
    struct Case {
        int categories;
        int rings;
        const char* restLabel;  // none without a rest row
        int restLines;
    };
    const Case cases[] = {{4, 4, nullptr, 0}, {5, 5, "그 외 1개", 1}, {6, 5, "그 외 2개", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.categories);
        DesktopPeriodCategoryPanel panel(*container, analysisOf(c.categories), week(), &navigator);
        ASSERT_NE(panel.body(), nullptr);
        EXPECT_EQ(panel.body()->rows().size(), 4);
        EXPECT_EQ(panel.body()->donut()->slices()->size(), c.rings);
        if (!c.restLabel) {
            EXPECT_EQ(panel.body()->restRow(), nullptr);
            continue;
        }
        ASSERT_NE(panel.body()->restRow(), nullptr);
        EXPECT_EQ(panel.body()->restRow()->nameLabel()->text(), QString::fromUtf8(c.restLabel));
        EXPECT_EQ(panel.body()->restRow()->property("restLines").toStringList().size(), c.restLines);
        EXPECT_EQ(panel.body()->restRow()->dotColour(), DesktopCategoryPanelBody::kRestColour);
    }
    // Shares print with one decimal; the ring gets them as they are, never normalised.
    DesktopPeriodCategoryPanel panel(*container, analysisOf(4), week(), &navigator);
    EXPECT_EQ(panel.body()->rows()[2]->shareLabel()->text(), "12.3%");
    double ring = 0;
    for (const DesktopDonutSlice& slice : *panel.body()->donut()->slices()) ring += slice.value;
    // 0.4 + 0.3 + 0.1234 + 0.1 = 0.9234. A ring scaled up to a full circle would give 1 and fail
    // here; the tolerance only allows for floating-point sums.
    EXPECT_NEAR(ring, 0.9234, 1e-9);
    EXPECT_EQ(DesktopCategoryPanelBody::shareText(0.1234), "12.3%");
}

TEST_P(DesktopCategoryPanelsTest, APeriodCardOpensTheSearchOfItsPeriodByCategoryIdOrWhole) {
    const StatsPeriodRange range = week();
    DesktopPeriodCategoryPanel panel(*container, analysisOf(5), range, &navigator);
    QTest::mouseClick(panel.body()->rows()[1], Qt::LeftButton);
    QTest::mouseClick(panel.body()->restRow(), Qt::LeftButton);
    const QString span = searchSpanQuery(range.start(), range.effectiveEnd());
    // The routes stand in the order of the clicks. The second row carries its category id, c1,
    // while the rest row stands for several categories and so searches the period without one.
    EXPECT_EQ(navigator.pushed, QStringList({QStringLiteral("/expense/search?autoFocus=false&categoryId=c1&") + span,
                                             QStringLiteral("/expense/search?autoFocus=false&") + span}));

    DesktopPeriodCategoryPanel empty(*container, analysisOf(0), range, &navigator);
    EXPECT_EQ(empty.body(), nullptr);
    EXPECT_EQ(empty.content()->findChild<QLabel*>(QStringLiteral("category_panel_message"))->text(), "지출 데이터가 없습니다");
}

// The clock stands on 16 April 2025, so the link for April stops at the last millisecond of that
// day and not on the 30th. March and February are over and run to the 31st and the 28th.
TEST_P(DesktopCategoryPanelsTest, AMonthLinkEndsTodayForTheCurrentMonthAndOnTheLastDayForAPastOne) {
    struct Case {
        int month;
        QDateTime end;
    };
    const Case cases[] = {{4, at(2025, 4, 16, 23, 59, 59, 999)}, {3, at(2025, 3, 31, 23, 59, 59, 999)}, {2, at(2025, 2, 28, 23, 59, 59, 999)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        EXPECT_EQ(desktopCalendarMonthSearchQuery(2025, c.month, clock.now()), searchSpanQuery(at(2025, c.month, 1), c.end));
    }
    // The name is percent-encoded as UTF-8. Its & has to become %26, or the query would be split
    // there and the category cut short.
    EXPECT_EQ(desktopCalendarMonthCategorySearchLink(2025, 3, clock.now(), QStringLiteral("식비 & 간식")),
              QStringLiteral("/expense/search?autoFocus=false&category=%EC%8B%9D%EB%B9%84%20%26%20%EA%B0%84%EC%8B%9D&") +
                  searchSpanQuery(at(2025, 3, 1), at(2025, 3, 31, 23, 59, 59, 999)));
}

// reviewStarts() counts the loads the card has begun. Setting the same year, month and counter
// again begins none; raising the counter from 0 to 1 begins a second for the same month, which
// picks up the added 500 and turns 3,000 into 3,500; a new month begins a third.
TEST_P(DesktopCategoryPanelsTest, AMonthlyCardReviewsAgainOnlyWhenTheMonthOrTheReloadCounterChanges) {
    addSpends({{12000, at(2025, 4, 2)}, {3000, at(2025, 4, 3), "transport"}});
    DesktopCategoryAnalysisPanel panel(*container, 2025, 4, 0, &navigator);
    ASSERT_TRUE(processEventsUntil([&] { return panel.body() != nullptr; }));
    EXPECT_EQ(panel.reviewStarts(), 1);
    panel.setPeriod(2025, 4, 0);
    panel.setPeriod(2025, 4, 0);
    EXPECT_EQ(panel.reviewStarts(), 1);
    addExpense(500, at(2025, 4, 4), false, QStringLiteral("transport"));
    panel.setPeriod(2025, 4, 1);
    EXPECT_EQ(panel.reviewStarts(), 2);
    ASSERT_TRUE(processEventsUntil([&] { return panel.body() != nullptr; }));
    EXPECT_EQ(panel.body()->rows()[1]->amountLabel()->text(), "3,500원");

    // A row searches by the category's name over the calendar month.
    QTest::mouseClick(panel.body()->rows()[0], Qt::LeftButton);
    EXPECT_EQ(navigator.pushed.value(0), desktopCalendarMonthCategorySearchLink(2025, 4, clock.now(), panel.body()->rows()[0]->nameLabel()->text()));
    panel.setPeriod(2025, 3, 1);
    EXPECT_EQ(panel.reviewStarts(), 3);
    // March has no spends, so the body has to give way to the message; waiting for both keeps
    // April's content from passing as the result.
    ASSERT_TRUE(processEventsUntil([&] { return !panel.body() && panel.content()->findChild<QLabel*>(QStringLiteral("category_panel_message")); }));
}

TEST_P(DesktopCategoryPanelsTest, CompareOnWithAPreviousMonthShowsTheDifferenceBadges) {
    addSpends({{10000, at(2025, 3, 5)}, {5000, at(2025, 3, 6), "transport"}, {12000, at(2025, 4, 2)}, {5000, at(2025, 4, 3), "transport"},
               {700, at(2025, 4, 3), "shopping"}});
    preferences->setBool(CompareToggleNotifier::kPreferenceKey, true);
    DesktopCategoryAnalysisPanel panel(*container, 2025, 4, 0, &navigator);
    // The panel is not shown in this test, so isVisible() would be false for the switch in either
    // case. isHidden() tells whether the switch itself was hidden, which is what the wait needs.
    ASSERT_TRUE(processEventsUntil([&] { return panel.body() && !panel.compareSwitch()->isHidden(); }));
    ASSERT_TRUE(container->read(compareToggleProvider)->state());
    // The rows are used again after compare is switched off, so the toggle has to change these
    // same widgets in place and not build new ones.
    const QList<DesktopCompactCategoryRow*>& rows = panel.body()->rows();
    ASSERT_EQ(rows.size(), 3);
    for (DesktopCompactCategoryRow* row : rows) EXPECT_TRUE(row->showsBadge());
    EXPECT_EQ(rows[0]->badgeLabel()->text(), "+2,000원");
    // Transport is 5,000 in both months, and a difference of zero is shown as a dash, not as +0원.
    EXPECT_EQ(rows[1]->badgeLabel()->text(), "-");
    EXPECT_EQ(rows[2]->badgeLabel()->text(), "+700원");  // nothing the month before counts as 0

    // Switching compare off brings the shares back.
    awaitTask(container->read(compareToggleProvider)->toggle());
    EXPECT_FALSE(rows[0]->showsBadge());
    // April comes to 12,000 + 5,000 + 700 = 17,700, so the first row returns to about 67.8 %.
    EXPECT_EQ(rows[0]->shareLabel()->text(), DesktopCategoryPanelBody::shareText(12000.0 / 17700.0));
}

// restoreLater() only queues the read, so the mode is still daily until events run and then
// changes once. Restoring a stored mode is not a user's choice and must not be logged; a toggle to
// another mode is both stored and logged.
TEST_P(DesktopCategoryPanelsTest, AStoredCumulativeModeShowsAfterAFirstFrameInTheDailyMode) {
    RecordedAnalytics analytics;
    preferences->setBool(DailyTrendDisplayMode::kPreferenceKey, true);
    DailyTrendDisplayMode mode(preferences);
    QList<bool> seen;
    QObject::connect(&mode, &DailyTrendDisplayMode::modeChanged, [&](bool cumulative) { seen << cumulative; });
    mode.restoreLater();
    EXPECT_FALSE(mode.cumulative());
    QCoreApplication::processEvents();
    EXPECT_TRUE(mode.cumulative());
    EXPECT_EQ(seen, QList<bool>({true}));
    EXPECT_EQ(analytics.count(QStringLiteral("stats_chart_view_mode_changed")), 0);

    mode.toggleCumulative(true);  // the same mode: nothing
    mode.toggleCumulative(false);
    EXPECT_EQ(preferences->getBool(DailyTrendDisplayMode::kPreferenceKey), std::optional<bool>(false));
    ASSERT_EQ(analytics.count(QStringLiteral("stats_chart_view_mode_changed")), 1);
    EXPECT_EQ(jsonString(analytics.named(QStringLiteral("stats_chart_view_mode_changed"))[0]["mode"]), "daily");

    // A chart gone before the store is read never switches.
    auto gone = std::make_unique<DailyTrendDisplayMode>(preferences);
    // The store holds the cumulative mode again, so a late read would have something to switch.
    // The object is destroyed before events run, and the queued read must not touch it.
    preferences->setBool(DailyTrendDisplayMode::kPreferenceKey, true);
    gone->restoreLater();
    gone.reset();
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(Zones, DesktopCategoryPanelsTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
