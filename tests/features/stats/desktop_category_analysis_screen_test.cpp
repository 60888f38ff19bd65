/*
 * Runs the desktop category analysis screen against a test ledger, and its donut chart on its own,
 * and checks texts, sections, cards, routes and logged events. A test writes its spends, builds
 * the screen, waits until loading() turns false, then reads the result through accessors or by
 * object name. Loads are asynchronous, so a newly chosen period needs another wait before it is
 * read. A second fixture swaps the ledger for a scripted source that holds its answers, so a test
 * decides when loads finish.
 */
#include "stats_test_env.h"

#include "support/recording_navigator.h"
#include "scripted_ledger_stats_source.h"

#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/stats/domain/category_analysis_service.h"
#include "features/stats/presentation/desktop/desktop_category_analysis_card.h"
#include "features/stats/presentation/desktop/desktop_category_analysis_screen.h"
#include "features/stats/presentation/desktop/desktop_category_donut_chart.h"
#include "features/stats/presentation/desktop/desktop_category_period_chips.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "support/scratch_preferences.h"
#include "widgets/row_painting.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

class DesktopCategoryAnalysisScreenTest : public StatsContainerTest {
protected:
    // The category service is awaited before the container is made, so no screen starts while that
    // service is still being set up. The expected amounts, such as 0원, depend on the fixed won
    // currency.
    void SetUp() override {
        StatsContainerTest::SetUp();
        awaitTask(CategoryService::getInstance());
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(scratchPreferences()),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW")))});
    }
    // Runs the event loop until the first load is over. The check is an EXPECT because an ASSERT
    // returns without a value and can't stand in a function that returns the screen. After a
    // time-out the screen is handed back still loading, so callers have to check before they
    // dereference its analysis.
    std::unique_ptr<DesktopCategoryAnalysisScreen> loadedScreen() {
        auto screen = std::make_unique<DesktopCategoryAnalysisScreen>(*container, &navigator);
        EXPECT_TRUE(processEventsUntil([&] { return !screen->loading(); }));
        return screen;
    }
    static QString textOf(QWidget& root, const char* name) {
        QLabel* label = root.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    RecordingNavigator navigator;
    ScopedLanguage korean{AppLanguage::Korean};
};

TEST_P(DesktopCategoryAnalysisScreenTest, AnEmptyPeriodShowsItsRangeAndAZeroTotalOverTheEmptyView) {
    auto screen = loadedScreen();
    ASSERT_TRUE(screen->analysis());
    EXPECT_NE(screen->findChild<QPushButton*>(QStringLiteral("category_period_chip_thisMonth")), nullptr);
    EXPECT_EQ(textOf(*screen, "category_analysis_range"), "4월 1일 ~ 30일");
    EXPECT_EQ(textOf(*screen, "category_analysis_total"), "0원");
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("category_screen_empty")), nullptr);
    EXPECT_EQ(screen->donut(), nullptr);
    EXPECT_TRUE(screen->cards().isEmpty());
}

TEST_P(DesktopCategoryAnalysisScreenTest, SectionsFromFivePercentCarryTitlesAndColoursRepeatAfterTen) {
    // Twelve categories: 400 + 9 × 50 + 45 + 105 = 1,000; 50 is exactly 5 %, 45 below it.
    const char* ids[] = {"food", "transport", "shopping", "culture", "medical", "education",
                         "living", "communication", "beauty", "gift", "other", "cafe"};
    const qint64 amounts[] = {400, 105, 50, 50, 50, 50, 50, 50, 50, 50, 50, 45};
    for (int i = 0; i < 12; ++i) addExpense(double(amounts[i]), at(2025, 4, 2 + i % 10), false, QString::fromLatin1(ids[i]));
    auto screen = loadedScreen();
    ASSERT_TRUE(screen->analysis());
    const QList<CategoryAnalysisItem>& items = screen->analysis()->categories;
    ASSERT_EQ(items.size(), 12);
    ASSERT_NE(screen->donut(), nullptr);
    const QList<DesktopCategoryDonutSection>& sections = screen->donut()->sections();
    ASSERT_EQ(sections.size(), 12);
    // 50 of 1,000 is exactly 5 % and keeps its title, while 45 is 4.5 % and gets an empty one. The
    // limit is inclusive and holds for the exact share, not for one rounded up to 5.
    EXPECT_EQ(sections[2].title, "5%");
    EXPECT_EQ(sections[11].title, "");
    EXPECT_EQ(sections[10].colour, sections[0].colour);
    EXPECT_EQ(sections[10].colour, DesktopCategoryAnalysisScreen::categoryColour(0));
    EXPECT_EQ(screen->legendNames().size(), 10);
    EXPECT_EQ(screen->legendNames().value(0), items[0].categoryName);
    EXPECT_EQ(screen->cards().size(), 12);
}

// Five spends give five cards in falling order of amount. Against a budget of 10,000 the first
// three stand at 100, 80 and 70 %. The fourth has a budget of 0, which has to count as no budget,
// and the fifth is given none here.
TEST_P(DesktopCategoryAnalysisScreenTest, BudgetRowsShowOnlyWithABudgetAndTakeTheirStatusColour) {
    db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (500000, 1, '2024-01-01T00:00:00.000')"));
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 10000 WHERE id IN ('food', 'transport', 'shopping')"));
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 0 WHERE id = 'living'"));
    addSpends({{10000, at(2025, 4, 2), "food"}, {8000, at(2025, 4, 2), "transport"}, {7000, at(2025, 4, 2), "shopping"},
               {6000, at(2025, 4, 2), "living"}, {5000, at(2025, 4, 2), "medical"}});
    // The budgets go in by plain SQL, past the services, so the provider is invalidated before a
    // screen reads it; a service made earlier might answer without them.
    container->invalidate(categoryAnalysisServiceFutureProvider);
    auto screen = loadedScreen();
    const QList<DesktopCategoryAnalysisCard*> cards = screen->cards();
    ASSERT_EQ(cards.size(), 5);
    struct Want {
        const char* badge;  // none without a budget row
        QRgb colour;
        bool redBorder;
    };
    const Want wants[] = {{"100% 사용", 0xFFF44336, true}, {"80% 사용", 0xFFFF9800, false}, {"70% 사용", 0xFF4CAF50, false},
                          {nullptr, 0, false}, {nullptr, 0, false}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const CategoryAnalysisItem& item = screen->analysis()->categories[i];
        EXPECT_EQ(cards[i]->borderColour() == row_painting::withAlpha(QColor::fromRgba(0xFFF44336), 0.5), wants[i].redBorder);
        if (!wants[i].badge) {
            EXPECT_EQ(cards[i]->budgetBadge(), nullptr);
            continue;
        }
        ASSERT_NE(cards[i]->budgetBadge(), nullptr);
        EXPECT_EQ(cards[i]->budgetBadge()->text(), QString::fromUtf8(wants[i].badge));
        EXPECT_EQ(DesktopCategoryAnalysisCard::budgetStatusColour(item), QColor::fromRgba(wants[i].colour));
    }
}

// The first click is on the chip that is already selected. It is still logged, as a change from
// thisMonth to thisMonth, so two clicks give two events. The only spend is in April, so the screen
// returns to this month before a card can be clicked.
TEST_P(DesktopCategoryAnalysisScreenTest, EveryChipReloadsAndLogsItsChangeAndACardOpensTheEncodedDetail) {
    RecordedAnalytics analytics;
    addExpense(1000, at(2025, 4, 2), false, QStringLiteral("a/b c"));
    auto screen = loadedScreen();
    screen->findChild<QPushButton*>(QStringLiteral("category_period_chip_thisMonth"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return !screen->loading(); }));
    screen->findChild<QPushButton*>(QStringLiteral("category_period_chip_lastMonth"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return !screen->loading(); }));
    const std::vector<Json> changes = analytics.named(QStringLiteral("stats_period_changed"));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(jsonString(changes[0]["from_period"]), "thisMonth");
    EXPECT_EQ(jsonString(changes[0]["to_period"]), "thisMonth");
    EXPECT_EQ(jsonString(changes[1]["to_period"]), "lastMonth");
    EXPECT_EQ(screen->filter(), stats::PeriodFilter::lastMonth);
    EXPECT_EQ(textOf(*screen, "category_analysis_range"), "3월 1일 ~ 31일");

    screen->choosePeriod(stats::PeriodFilter::thisMonth);
    ASSERT_TRUE(processEventsUntil([&] { return !screen->loading(); }));
    ASSERT_EQ(screen->cards().size(), 1);
    QTest::mouseClick(screen->cards()[0], Qt::LeftButton);
    // The slash and the space of the id are escaped; a bare slash would split the id into two path
    // segments.
    EXPECT_EQ(navigator.pushed, QStringList({QStringLiteral("/stats/category/a%2Fb%20c")}));
    ASSERT_EQ(analytics.count(QStringLiteral("stats_category_tapped")), 1);
    EXPECT_EQ(jsonString(analytics.named(QStringLiteral("stats_category_tapped"))[0]["source"]), "desktop_category_analysis");
}

// April holds food 400 and cafe 100; March holds transport 300, food 100 and shopping 50. Sections
// are paired by position, not by category: the first moves from 400 to 300, the second stays at
// 100 although food stood at 400 before, and the third, with nothing to start from, is 50 at once.
TEST_P(DesktopCategoryAnalysisScreenTest, TheDonutMovesFromTheLastOneAcrossALoadAndStartsAfreshAfterTheEmptyView) {
    addSpends({{400, at(2025, 4, 2), "food"}, {100, at(2025, 4, 3), "cafe"}, {300, at(2025, 3, 2), "transport"},
               {100, at(2025, 3, 3), "food"}, {50, at(2025, 3, 4), "shopping"}});
    auto screen = loadedScreen();
    ASSERT_NE(screen->donut(), nullptr);
    EXPECT_FALSE(screen->donut()->changing());  // the first donut shows its sections at once

    screen->choosePeriod(stats::PeriodFilter::lastMonth);
    ASSERT_TRUE(processEventsUntil([&] { return !screen->loading(); }));
    DesktopCategoryDonutChart* donut = screen->donut();
    ASSERT_NE(donut, nullptr);
    ASSERT_EQ(donut->sections().size(), 3);
    // The change runs on the clock and may be over before the wait returns, so the values in
    // between are checked only while it runs, within bounds that hold at any moment of it.
    if (donut->changing()) {
        // Section by section from the earlier donut; the third had no earlier one.
        const QList<DesktopCategoryDonutSection> drawn = donut->drawnSections();
        EXPECT_GE(drawn[0].value, 300);
        EXPECT_LE(drawn[0].value, 400);
        EXPECT_DOUBLE_EQ(drawn[1].value, 100);
        EXPECT_DOUBLE_EQ(drawn[2].value, 50);
    }
    ASSERT_TRUE(processEventsUntil([&] { return !donut->changing(); }));
    EXPECT_DOUBLE_EQ(donut->drawnSections()[0].value, 300);
    EXPECT_DOUBLE_EQ(donut->drawnSections()[1].value, 100);

    // With the empty view in between there is no earlier donut to move from, so the next one has
    // to show its sections at once, like the first.
    screen->choosePeriod(stats::PeriodFilter::thisWeek);  // nothing spent: the empty view
    ASSERT_TRUE(processEventsUntil([&] { return !screen->loading(); }));
    EXPECT_EQ(screen->donut(), nullptr);
    screen->choosePeriod(stats::PeriodFilter::thisMonth);
    ASSERT_TRUE(processEventsUntil([&] { return !screen->loading(); }));
    ASSERT_NE(screen->donut(), nullptr);
    EXPECT_FALSE(screen->donut()->changing());
}

// Needs no ledger and no time zone, hence a plain TEST. The constructor takes the new sections
// first and the earlier ones second, and until time passes drawnSections() gives the earlier
// values under the new titles.
TEST(DesktopCategoryDonutChartTest, AChangeRunsLinearlyOverItsTimeFromTheEarlierSections) {
    const QList<DesktopCategoryDonutSection> before{{400, QColor(0x6366F1), "80%"}, {100, QColor(0x22C55E), "20%"}};
    const QList<DesktopCategoryDonutSection> after{{100, QColor(0x6366F1), "25%"}, {300, QColor(0x22C55E), "75%"}};
    DesktopCategoryDonutChart donut(after, before);
    ASSERT_TRUE(donut.changing());
    EXPECT_DOUBLE_EQ(donut.drawnSections()[0].value, 400);
    EXPECT_EQ(donut.drawnSections()[0].title, "25%");  // the titles are the new ones throughout
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(processEventsUntil([&] { return !donut.changing(); }));
    // The timer starts after the chart was built, so part of the change may already be over; the
    // 20 ms allow for that. There is no upper limit, as a busy machine may take longer.
    EXPECT_GE(timer.elapsed(), DesktopCategoryDonutChart::kChangeMs - 20);
    EXPECT_DOUBLE_EQ(donut.drawnSections()[1].value, 300);
    EXPECT_FALSE(DesktopCategoryDonutChart(after).changing());
}

// The page is kept across loads: last month reached from a full month (more
// cards and legend entries, budget rows, other icons) looks as it does
// reached from an empty one, where its cards and entries are all made anew.
TEST_P(DesktopCategoryAnalysisScreenTest, AKeptPageShowsTheNextPeriodAsAPageMadeForIt) {
    db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (500000, 1, '2024-01-01T00:00:00.000')"));
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 10000 WHERE id IN ('food', 'cafe', 'shopping')"));
    container->invalidate(categoryAnalysisServiceFutureProvider);
    addSpends({{9000, at(2025, 3, 2), "transport"}, {4000, at(2025, 3, 3), "food"}, {800, at(2025, 3, 4), "medical"}});
    // Each call opens a new screen on this month, moves it to last month and returns a picture of
    // it. Only what April holds differs between the two calls, so the pictures can be compared as
    // a whole.
    const auto lastMonthImage = [&] {
        auto screen = loadedScreen();
        screen->resize(1100, 1300);
        screen->show();
        screen->choosePeriod(stats::PeriodFilter::lastMonth);
        // The wait includes the donut's change: from a full month the ring moves, and a picture
        // taken halfway would differ from the one reached from the empty view.
        EXPECT_TRUE(processEventsUntil([&] { return !screen->loading() && screen->donut() && !screen->donut()->changing(); }));
        EXPECT_EQ(screen->cards().size(), 3);
        EXPECT_EQ(screen->cards().value(0) ? screen->cards()[0]->budgetBadge() : nullptr, nullptr);
        QCoreApplication::processEvents();
        return screen->grab().toImage();
    };
    // Has to be taken before the April spends go in, while the screen still opens on an empty
    // month.
    const QImage fromEmpty = lastMonthImage();
    addSpends({{12000, at(2025, 4, 2), "food"}, {9000, at(2025, 4, 2), "cafe"}, {7000, at(2025, 4, 3), "shopping"},
               {5000, at(2025, 4, 3), "living"}, {3000, at(2025, 4, 4), "culture"}});
    const QImage fromFull = lastMonthImage();
    EXPECT_TRUE(fromFull == fromEmpty);
}

// Loads held by the source, to answer them in any order.
class DesktopCategoryAnalysisHeldTest : public DesktopCategoryAnalysisScreenTest {
protected:
    // The parent's container is replaced by one whose analysis service reads from the scripted
    // source. The source is set to hold before any screen exists, so even the first load waits
    // until a test releases it.
    void SetUp() override {
        DesktopCategoryAnalysisScreenTest::SetUp();
        source = std::make_shared<ScriptedLedgerStatsSource>();
        source->calls.held = true;
        auto service = std::make_shared<CategoryAnalysisService>(source);
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(scratchPreferences()),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
            categoryAnalysisServiceFutureProvider.overrideWithValue(service)});
    }
    std::shared_ptr<ScriptedLedgerStatsSource> source;
};

// Three loads are open at once: this month from the constructor, then this week, then this month
// again. The screen has to settle on the third, whether it is answered ahead of the others or
// released together with them.
TEST_P(DesktopCategoryAnalysisHeldTest, OnlyTheLatestLoadIsShownWhateverOrderTheAnswersComeIn) {
    for (const bool latestFirst : {true, false}) {
        SCOPED_TRACE(latestFirst);
        DesktopCategoryAnalysisScreen screen(*container, &navigator);
        ASSERT_TRUE(processEventsUntil([&] { return source->calls.pending() == 1; }));
        screen.choosePeriod(stats::PeriodFilter::thisWeek);
        screen.choosePeriod(stats::PeriodFilter::thisMonth);
        ASSERT_TRUE(processEventsUntil([&] { return source->calls.pending() == 3; }));
        if (latestFirst) {
            source->calls.releaseLatest();
            QCoreApplication::processEvents();
            EXPECT_FALSE(screen.loading());
        }
        // With latestFirst the two older answers arrive only now. Had the one for this week been
        // taken over, the range below would show that week's dates; the very first load asks for
        // the same month as the last, so the range can't tell those two apart.
        source->calls.releaseAll();
        QCoreApplication::processEvents();
        ASSERT_FALSE(screen.loading());
        ASSERT_TRUE(screen.analysis());
        EXPECT_EQ(screen.filter(), stats::PeriodFilter::thisMonth);
        EXPECT_EQ(textOf(screen, "category_analysis_range"), "4월 1일 ~ 30일");
    }
}

TEST_P(DesktopCategoryAnalysisHeldTest, LeavingDuringALoadLeavesNothingBehind) {
    auto screen = std::make_unique<DesktopCategoryAnalysisScreen>(*container, &navigator);
    ASSERT_TRUE(processEventsUntil([&] { return source->calls.pending() == 1; }));
    // The screen is destroyed while its load is held, so the answer released next belongs to a
    // screen that is gone. Besides the count of open calls, the test shows that running the events
    // then does not crash.
    screen.reset();
    source->calls.releaseAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(source->calls.pending(), 0);
}

// gtest treats the derived fixture as a suite of its own, so each fixture needs its own line here;
// without it the TEST_P cases of that fixture would not run.
INSTANTIATE_TEST_SUITE_P(Zones, DesktopCategoryAnalysisScreenTest, ::testing::ValuesIn(kStatsZones), statsZoneName);
INSTANTIATE_TEST_SUITE_P(Zones, DesktopCategoryAnalysisHeldTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
