/*
 * Runs the desktop weekly summary page, its cards and its day sheet against a ledger filled by the
 * test, and checks what the user would read, click and see. The fixture joins a provider
 * container, a source whose reads can be held or made to fail, and the page, which has to go
 * before the container it was built on. Page tests add expenses or set failure flags first, then
 * open the page, wait for a loaded state with a chart, and act through clicks or view model
 * intents. The card tests build their widgets directly and need no container. The last two tests
 * cover the route to the page and the loading state of two neighbouring pages.
 */
#include "stats_test_env.h"
#include "held_weekly_source.h"
#include "scripted_ledger_stats_source.h"

#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/currency/currency_provider.h"
#include "features/stats/domain/category_analysis_service.h"
#include "features/stats/domain/weekly_summary_service.h"
#include "features/stats/presentation/desktop/desktop_category_analysis_screen.h"
#include "features/stats/presentation/desktop/desktop_category_detail_screen.h"
#include "features/stats/presentation/desktop/desktop_weekly_summary_screen.h"
#include "features/stats/presentation/weekly_summary_providers.h"
#include "features/stats/presentation/weekly_summary_view_model.h"
#include "features/stats/presentation/widgets/daily_expense_bottom_sheet.h"
#include "features/stats/presentation/widgets/top_categories_card.h"
#include "features/stats/presentation/widgets/week_comparison_card.h"
#include "features/stats/presentation/widgets/weekly_bar_chart.h"
#include "core/shell/shell_providers.h"
#include "support/qt_printers.h"
#include "support/scratch_preferences.h"
#include "support/scoped_language.h"
#include "theme/app_colors.h"
#include "theme/summary_card_colors.h"
#include "widgets/sheet_frame.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Our widget classes carry no meta-object of their own, so they are found by
// name and cast.
template <typename Widget>
Widget* childNamed(const QObject* parent, const char* name) {
    // The lookup goes by object name through all descendants, and the cast then checks the class.
    // The result is null both when nothing has that name and when the widget found is of another
    // type, so a renamed widget shows up here as null.
    return dynamic_cast<Widget*>(parent->findChild<QWidget*>(QString::fromLatin1(name)));
}
DailyExpenseBottomSheet* sheetIn(const SheetFrame* frame) { return childNamed<DailyExpenseBottomSheet>(frame, "dailyExpenseBottomSheet"); }

// Shared fixture for the whole suite. The base class supplies the ledger that addExpense writes
// to; this class adds the category cache, the container and the page.
class DesktopWeeklySummaryScreenTest : public StatsLedgerTest {
protected:
    void SetUp() override {
        StatsLedgerTest::SetUp();
        // The cache is reached through static calls, so it outlives a single test. The ids must
        // match those passed to addExpense, otherwise "food" and "cafe" have no name or icon to
        // show.
        CategoryService::replaceCache({Category{.id = "food", .name = "Food", .emoji = "restaurant"},
                                       Category{.id = "cafe", .name = "Cafe", .emoji = "local_cafe"}});
    }
    void TearDown() override {
        // The order matters: the page was constructed from *container, so it is destroyed first,
        // queued events then get a turn while the providers still exist, and the container
        // follows. The category cache and the base ledger go last.
        screen.reset();
        QCoreApplication::processEvents();
        container.reset();
        CategoryService::resetCacheForTesting();
        StatsLedgerTest::TearDown();
    }

    // Dollars, scratch preferences and the weekly summary over `source`.
    void makeContainer() {
        // The service override is a lambda over this, so it picks up the member source when the
        // service is built. Tests keep their hold on the same object and can switch its failure
        // flags before or after this call.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(scratchPreferences()),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("USD"))),
            weeklySummaryServiceProvider.overrideWith([this](Ref&) { return std::make_shared<WeeklySummaryService>(source); })});
    }
    // The page over the personal ledger of the database, once its week is in.
    DesktopWeeklySummaryScreen& openScreen() {
        makeContainer();
        screen = std::make_unique<DesktopWeeklySummaryScreen>(*container);
        // A real size and a shown window are needed because tapBar clicks at positions taken from
        // the laid-out chart, and daySheets counts visible frames.
        screen->resize(1100, 820);
        screen->show();
        settle();
        return *screen;
    }
    // Null while the week is loading or has failed. Ask again after events have run rather than
    // keeping the pointer, since it points into a state that the view model may have replaced.
    const WeeklySummaryLoaded* loaded() const { return std::get_if<WeeklySummaryLoaded>(&screen->viewModel().state()); }
    void settle() {
        // Both conditions are awaited because the view model can reach its loaded state before the
        // page has built the chart. On a timeout the message prints the state it got stuck in.
        EXPECT_TRUE(processEventsUntil([&] { return loaded() && screen->chart(); })) << toString(screen->viewModel().state()).toStdString();
    }
    QString distanceText() const {
        return screen->findChild<QLabel*>(QStringLiteral("weekly_summary_week_distance"))->text();
    }
    // The day sheets on screen.
    QList<SheetFrame*> daySheets() const {
        QList<SheetFrame*> shown;
        // The search starts from the window, so it also finds frames that are not children of the
        // page itself. A closed frame may linger in the object tree for a while, which is why
        // hidden ones are left out.
        for (SheetFrame* frame : screen->window()->findChildren<SheetFrame*>(QStringLiteral("dailyExpenseSheetDialog")))
            if (frame->isVisible()) shown << frame;
        return shown;
    }
    void tapBar(int day) {
        WeeklyBarChart* chart = screen->chart();
        // The day is an index from the start of the week: with a week starting on Monday 14 April,
        // 0 is the 14th and 1 is Tuesday the 15th.
        QTest::mouseClick(chart, Qt::LeftButton, {}, chart->barTouchArea(day).center().toPoint());
    }
    bool waitForSheets(int count) {
        return processEventsUntil([&] { return daySheets().size() == count; });
    }

    // The expected texts in this suite are English unless a test sets another language in an inner
    // scope.
    ScopedLanguage english{AppLanguage::English};
    std::shared_ptr<HeldWeeklySource> source = std::make_shared<HeldWeeklySource>();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<DesktopWeeklySummaryScreen> screen;
};

// Builds the card directly with three changes: none, a rise and a fall. A change of exactly 0 has
// neither badge nor line, while the others carry their sign and one decimal, so -3.0 reads
// "-3.0%".
TEST_P(DesktopWeeklySummaryScreenTest, TheComparisonCardShowsItsBadgeAndLineOnlyForAChange) {
    struct Case {
        double change;
        const char* badge;  // none: no badge and no line
        QColor text;
        const char* line;
    };
    const Case cases[] = {
        {0.0, nullptr, {}, nullptr},
        {12.5, "+12.5%", SummaryCardColors::riseText, "Spent more than last week"},
        {-3.0, "-3.0%", SummaryCardColors::fallText, "Saved more than last week!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // The range ends at the last second of Sunday, and the label must still read 3/9 and not
        // slip to the next day.
        WeekComparisonCard card(1234567, c.change, at(2025, 3, 3), at(2025, 3, 9, 23, 59, 59), QStringLiteral("$"), QStringLiteral("en_US"));
        EXPECT_EQ(card.rangeLabel()->text(), "3/3 - 3/9");
        EXPECT_EQ(card.totalLabel()->text(), "$1,234,567");
        if (!c.badge) {
            EXPECT_EQ(card.badge(), nullptr);
            EXPECT_EQ(card.description(), nullptr);
            continue;
        }
        ASSERT_NE(card.badgeText(), nullptr);
        EXPECT_EQ(card.badgeText()->text(), c.badge);
        EXPECT_TRUE(card.badgeText()->styleSheet().contains(cssColour(c.text))) << card.badgeText()->styleSheet().toStdString();
        ASSERT_NE(card.description(), nullptr);
        EXPECT_EQ(card.description()->text(), c.line);
    }
    // Yen and won follow the number.
    WeekComparisonCard won(8000, 0, at(2025, 3, 3), at(2025, 3, 9), QStringLiteral("원"), QStringLiteral("ko_KR"));
    EXPECT_EQ(won.totalLabel()->text(), "8,000원");
}

TEST_P(DesktopWeeklySummaryScreenTest, TopCategoriesRankTheirRowsOrShowTheEmptyCard) {
    // The rows are already in descending order, so this checks that the card keeps the order
    // given, not that it sorts. The shares are chosen to round in both directions: 48.04 becomes
    // 48.0% and 19.96 becomes 20.0%.
    const QList<CategorySummary> three{{"food", "Food", "restaurant", 12000, 48.04},
                                       {"cafe", "Cafe", "local_cafe", 8000, 32.0},
                                       {"other", "Other", "more_horiz", 5000, 19.96}};
    const struct {
        AppLanguage language;
        const char* heading;
        const char* empty;
    } languages[] = {{AppLanguage::Korean, "지출 카테고리 TOP 3", "이번 주 지출 내역이 없어요"},
                     {AppLanguage::Japanese, "支出カテゴリー TOP 3", "今週の支出履歴がありません"},
                     {AppLanguage::English, "Top 3 Spending Categories", "No expenses this week"}};
    for (const auto& language : languages) {
        ScopedLanguage scoped(language.language);
        // Symbol and number locale are passed in apart from the interface language, so the yen
        // amounts must come out the same in all three rounds while the heading changes.
        TopCategoriesCard card(three, QStringLiteral("円"), QStringLiteral("ja_JP"));
        EXPECT_EQ(card.heading()->text(), QString::fromUtf8(language.heading));
        ASSERT_EQ(card.rows().size(), 3);
        QStringList shares, amounts;
        QList<QColor> ranks;
        for (QWidget* row : card.rows()) {
            shares << row->findChild<QLabel*>(QStringLiteral("top_category_share"))->text();
            amounts << row->findChild<QLabel*>(QStringLiteral("top_category_amount"))->text();
            // The colour is read from a property on the rank widget, so the check needs no style
            // sheet parsing or pixels.
            ranks << row->findChild<QWidget*>(QStringLiteral("top_category_rank"))->property("rankColour").value<QColor>();
        }
        EXPECT_EQ(shares, (QStringList{"48.0%", "32.0%", "20.0%"}));
        EXPECT_EQ(amounts, (QStringList{"12,000円", "8,000円", "5,000円"}));
        EXPECT_EQ(ranks, (QList<QColor>{SummaryCardColors::gold, SummaryCardColors::silver, SummaryCardColors::bronze}));

        TopCategoriesCard empty({}, QStringLiteral("円"), QStringLiteral("ja_JP"));
        EXPECT_EQ(empty.heading(), nullptr);
        ASSERT_NE(empty.emptyCard(), nullptr);
        EXPECT_EQ(empty.findChild<QLabel*>(QStringLiteral("top_categories_empty_text"))->text(), QString::fromUtf8(language.empty));
    }
    EXPECT_EQ(SummaryCardColors::rankColor(4), SummaryCardColors::otherRank);
}

// The week shown on the page: its total and change, the arrows and the label
// that leads back to the current week; a week without spending has the empty card.
TEST_P(DesktopWeeklySummaryScreenTest, NextIsDisabledOnTheCurrentWeekOnlyAndTheLabelLeadsBack) {
    // This week adds up to 1500 + 500 = 2000 and the week before to 1000, hence the "+100.0%"
    // below. The third expense falls in the week of 7 April.
    addExpense(1500, at(2025, 4, 14, 9), false, QStringLiteral("food"));
    addExpense(500, at(2025, 4, 15, 12), false, QStringLiteral("cafe"));
    addExpense(1000, at(2025, 4, 8, 9));
    openScreen();
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("week_comparison_total"))->text(), "$2,000");
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("week_comparison_badge_text"))->text(), "+100.0%");
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("weekly_summary_month"))->text(), "April 2025");
    EXPECT_EQ(distanceText(), "This week");
    EXPECT_FALSE(screen->nextButton()->isEnabled());
    EXPECT_TRUE(screen->previousButton()->isEnabled());
    EXPECT_EQ(childNamed<TopCategoriesCard>(screen.get(), "top_categories_card")->rows().size(), 2);

    // Five steps back from 14 April pass 7 April, 31 March, 24 March and 17 March and end on 10
    // March. The wording changes from "Last week" to a count at the second step.
    const char* const distances[] = {"Last week", "2w ago", "3w ago", "4w ago", "5w ago"};
    for (const char* distance : distances) {
        screen->previousButton()->click();
        settle();
        EXPECT_EQ(distanceText(), distance);
        EXPECT_TRUE(screen->nextButton()->isEnabled()) << distance;
        EXPECT_TRUE(screen->previousButton()->isEnabled()) << distance;
    }
    // Five weeks back nothing was spent.
    EXPECT_EQ(loaded()->summary.weekStart, at(2025, 3, 10));
    EXPECT_NE(childNamed<TopCategoriesCard>(screen.get(), "top_categories_card")->emptyCard(), nullptr);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("week_comparison_badge_text")), nullptr);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("weekly_summary_month"))->text(), "March 2025");

    screen->nextButton()->click();
    settle();
    EXPECT_EQ(distanceText(), "4w ago");
    // From four weeks back, one click on the label returns straight to the current week, without
    // passing through the weeks between.
    static_cast<QPushButton*>(screen->weekLabelButton())->click();
    settle();
    EXPECT_EQ(loaded()->summary.weekStart, at(2025, 4, 14));
    EXPECT_EQ(distanceText(), "This week");
    EXPECT_FALSE(screen->nextButton()->isEnabled());
}

// Follows the two sides of an open sheet: the page's own daySheetOpen flag and the view model's
// selected day. They can disagree, as after Escape, and the next tap must still work from there.
TEST_P(DesktopWeeklySummaryScreenTest, ADaySheetOpensOncePerTapAndOnlyItsCloseControlClearsTheDay) {
    addExpense(8500, at(2025, 4, 15, 12), false, QStringLiteral("food"));
    addExpense(5600, at(2025, 4, 15, 15), false, QStringLiteral("cafe"));
    openScreen();
    tapBar(1);
    ASSERT_TRUE(waitForSheets(1));
    EXPECT_TRUE(screen->daySheetOpen());
    EXPECT_EQ(sheetIn(daySheets().first())->rows().size(), 2);

    // A new state with a day while the sheet is open opens no second one.
    awaitTask(screen->viewModel().onIntent(TapDailyBar{2, at(2025, 4, 16)}));
    ASSERT_TRUE(loaded()->showDailyBottomSheet);
    EXPECT_EQ(loaded()->selectedDayIndex, 2);
    // One sheet is already there, so waiting for a count of one would succeed at once. A few fixed
    // rounds of events give a wrongly opened second sheet the chance to appear.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(daySheets().size(), 1);

    // Escape closes it without a word to the view model: the day stays selected.
    QTest::keyClick(sheetIn(daySheets().first()), Qt::Key_Escape);
    ASSERT_TRUE(waitForSheets(0));
    // The frame disappearing and the page's flag are awaited separately. The flag has to be down
    // before the next tap, because an open sheet keeps another from opening.
    EXPECT_TRUE(processEventsUntil([&] { return !screen->daySheetOpen(); }));
    EXPECT_TRUE(loaded()->showDailyBottomSheet);
    EXPECT_EQ(loaded()->selectedDayIndex, 2);

    // The next tap opens it again; its close control clears the day.
    tapBar(1);
    ASSERT_TRUE(waitForSheets(1));
    EXPECT_EQ(loaded()->selectedDayIndex, 1);
    daySheets().first()->findChild<QToolButton*>(QStringLiteral("daily_expense_close"))->click();
    ASSERT_TRUE(waitForSheets(0));
    EXPECT_TRUE(processEventsUntil([&] { return !loaded()->showDailyBottomSheet; }));
    EXPECT_FALSE(loaded()->selectedDayIndex);
    EXPECT_FALSE(loaded()->selectedDayExpenses);
    EXPECT_TRUE(processEventsUntil([&] { return !screen->daySheetOpen(); }));
}

TEST_P(DesktopWeeklySummaryScreenTest, ADayWhoseReadFailedOpensAsADayWithoutSpending) {
    addExpense(8500, at(2025, 4, 15, 12));
    // The day does have an expense, so the celebration seen below comes from the failed read and
    // not from an empty ledger. The week itself still loads, which openScreen relies on.
    source->failDay = true;
    openScreen();
    tapBar(1);
    ASSERT_TRUE(waitForSheets(1));
    auto* sheet = sheetIn(daySheets().first());
    EXPECT_NE(sheet->celebration(), nullptr);
    EXPECT_EQ(sheet->list(), nullptr);
    daySheets().first()->reject();
    ASSERT_TRUE(waitForSheets(0));
}

TEST_P(DesktopWeeklySummaryScreenTest, AFailedWeekShowsItsMessageAndRetryLoadsItAgain) {
    source->failRange = true;
    // Holding the read keeps the page in its loading state long enough to look at it. The page is
    // built by hand here because openScreen would wait for a week that is going to fail.
    source->gates.held = true;
    makeContainer();
    screen = std::make_unique<DesktopWeeklySummaryScreen>(*container);
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("weekly_summary_loading")), nullptr);
    // The hold is lifted before the waiting reads are released, so that reads starting later are
    // not caught again.
    source->gates.held = false;
    source->gates.releaseAll();
    screen->show();
    QPushButton* retry = nullptr;
    // The assignment inside the condition is intended: it keeps the button for the click below and
    // ends the wait once the pointer is not null.
    ASSERT_TRUE(processEventsUntil([&] { return (retry = screen->findChild<QPushButton*>(QStringLiteral("weekly_summary_retry"))); }));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("category_screen_error_text"))->text(), "Failed to read the week");
    EXPECT_EQ(retry->text(), "Retry");
    // Cleared before the click, since the retry reads the week again from this same source.
    source->failRange = false;
    retry->click();
    settle();
    EXPECT_EQ(loaded()->summary.weekStart, at(2025, 4, 14));
}

TEST_P(DesktopWeeklySummaryScreenTest, TheRouteOpensThePage) {
    makeContainer();
    const ScreenFactory registry = DesktopScreenRegistry().factory();
    // Other routes, such as "/", get a blank widget, so their pages need no providers in this
    // container. The factory is captured by reference and declared before the navigator, so it
    // outlives it.
    DesktopNavigator navigator(*container, [&registry](const PageContext& context) -> QWidget* {
        if (context.page.screen == QStringLiteral("DesktopWeeklySummaryScreen")) return registry(context);
        return new QWidget;
    });
    navigator.resize(1000, 700);
    navigator.show();
    navigator.go(QStringLiteral("/"));
    navigator.push(QStringLiteral("/stats/weekly"));
    DesktopWeeklySummaryScreen* page = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (page = dynamic_cast<DesktopWeeklySummaryScreen*>(navigator.topScreen())); }));
    // The fixture's settle cannot be used here: it looks at the screen member, which stays null
    // because the navigator creates the page.
    EXPECT_TRUE(processEventsUntil([&] { return page->chart() != nullptr; }));
}

// The sibling statistics pages start on this month, loading (their reads
// held until the pages have been looked at).
TEST_P(DesktopWeeklySummaryScreenTest, TheCategoryPagesStartOnThisMonthWhileLoading) {
    // This container replaces the analysis service and not the weekly one, so makeContainer is not
    // used. Both pages are locals and are destroyed before TearDown drops the container.
    auto held = std::make_shared<ScriptedLedgerStatsSource>();
    held->calls.held = true;
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        sharedPreferencesProvider.overrideWithValue(scratchPreferences()),
        currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("USD"))),
        categoryAnalysisServiceFutureProvider.overrideWithValue(std::make_shared<CategoryAnalysisService>(held))});
    DesktopCategoryAnalysisScreen analysis(*container);
    DesktopCategoryDetailScreen detail(*container, QStringLiteral("food"));
    // Gives the pages time to start their reads, so the loading checks below hold because the
    // reads are held and not because nothing has run yet.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(analysis.filter(), stats::PeriodFilter::thisMonth);
    EXPECT_TRUE(analysis.loading());
    EXPECT_EQ(detail.filter(), stats::PeriodFilter::thisMonth);
    EXPECT_TRUE(detail.loading());
    held->calls.held = false;
    held->calls.releaseAll();
    EXPECT_TRUE(processEventsUntil([&] { return !analysis.loading() && !detail.loading(); }));
}

// Runs each test above once per entry in kStatsZones, as week starts and day limits depend on the
// time zone. Without this line the TEST_P bodies would have no instances to run.
INSTANTIATE_TEST_SUITE_P(Zones, DesktopWeeklySummaryScreenTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
