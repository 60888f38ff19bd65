/*
 * Checks the desktop detail screen of one category and its daily line chart: the amounts per day,
 * the list of spending days, the title, and the error view with its retry. A test adds spends,
 * sets currency and language if they matter, and builds the screen for a category id through a
 * helper that waits for the load. The container has to be in place before the screen, which takes
 * its providers from it. The chart is also built directly from made-up days, without a load.
 */
#include "stats_test_env.h"

#include "scripted_ledger_stats_source.h"

#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/stats/domain/category_analysis_service.h"
#include "features/stats/presentation/desktop/desktop_category_daily_line_chart.h"
#include "features/stats/presentation/desktop/desktop_category_detail_screen.h"
#include "support/scoped_language.h"
#include "support/scratch_preferences.h"

#include <QLabel>
#include <QPushButton>

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

class DesktopCategoryDetailScreenTest : public StatsContainerTest {
protected:
    void SetUp() override {
        StatsContainerTest::SetUp();
        awaitTask(CategoryService::getInstance());
        useCurrency("KRW");
    }
    // Replaces the whole container, so a screen built on the earlier one must be gone by then.
    // Extra overrides come in through more, which is how a test puts its own analysis service
    // beside the usual preferences and currency.
    void useCurrency(const char* code, std::vector<Override> more = {}) {
        more.push_back(sharedPreferencesProvider.overrideWithValue(scratchPreferences()));
        more.push_back(currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QString::fromLatin1(code))));
        container = std::make_unique<ProviderContainer>(std::move(more));
    }
    // Loading also ends when a load fails, so this returns a screen in its error state just as
    // well as a filled one.
    std::unique_ptr<DesktopCategoryDetailScreen> loadedScreen(const QString& id) {
        auto screen = std::make_unique<DesktopCategoryDetailScreen>(*container, id);
        EXPECT_TRUE(processEventsUntil([&] { return !screen->loading(); }));
        return screen;
    }
    static QString textOf(QWidget& root, const char* name) {
        QLabel* label = root.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
};

// The only spend belongs to another category and must not leak in. The 30 days of April are still
// there, each with an amount of zero.
TEST_P(DesktopCategoryDetailScreenTest, ACategoryWithoutSpendingShowsAZeroDayPerDayAndTheEmptyListText) {
    ScopedLanguage korean(AppLanguage::Korean);
    addExpense(5000, at(2025, 4, 3), false, QStringLiteral("transport"));
    auto screen = loadedScreen(QStringLiteral("food"));
    ASSERT_TRUE(screen->dailyAmounts());
    EXPECT_EQ(screen->dailyAmounts()->size(), 30);
    EXPECT_EQ(textOf(*screen, "category_detail_total"), "0원");
    ASSERT_NE(screen->chart(), nullptr);
    // The interval is otherwise a quarter of the highest amount, which would be 0 here and give no
    // usable grid, so it falls back to 1.
    EXPECT_EQ(screen->chart()->gridInterval(), 1.0);
    EXPECT_EQ(textOf(*screen, "category_detail_list_empty"), "지출 내역이 없습니다");
    EXPECT_EQ(screen->title()->text(), CategoryService::getNameSync(QStringLiteral("food")));
}

TEST_P(DesktopCategoryDetailScreenTest, TheChartTitlesEveryNthPointAndDotsOnlyShortPeriods) {
    struct Case {
        int days;
        int step;
        bool dots;
    };
    // The steps equal the number of days divided by 7, rounded up: 14 gives 2, 15 gives 3 and 31
    // gives 5, so at most seven points get a title. 14 and 15 also lie on the two sides of the
    // limit for dots.
    const Case cases[] = {{7, 1, true}, {14, 2, true}, {15, 3, false}, {21, 3, false}, {31, 5, false}};
    const auto formatter = container->read(currencyFormatterProvider);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        QList<DailyAmount> days;
        for (int i = 0; i < c.days; ++i) days.append({at(2025, 3, 1).addDays(i), qint64(i * 100)});
        DesktopCategoryDailyLineChart chart(days, formatter);
        EXPECT_EQ(chart.labelStep(), c.step);
        EXPECT_EQ(chart.showsDots(), c.dots);
        const QStringList titles = chart.bottomTitles();
        ASSERT_EQ(titles.size(), c.days);
        for (int i = 0; i < c.days; ++i) EXPECT_EQ(titles[i].isEmpty(), i % c.step != 0) << i;
        EXPECT_EQ(titles[0], "3/1");
        // Day i holds i × 100, so the highest amount is (days - 1) × 100; with 31 days that is
        // 3,000 and the interval 750.
        EXPECT_DOUBLE_EQ(chart.gridInterval(), (c.days - 1) * 100 / 4.0);
        EXPECT_EQ(chart.tooltipText(1), QStringLiteral("3/2\n") + formatter->format(100));
        // The valid indexes end at days - 1, so this asks one past the end and has to get an empty
        // text instead of reading outside the list.
        EXPECT_EQ(chart.tooltipText(c.days), "");
    }
    DesktopCategoryDailyLineChart month({}, formatter);
    EXPECT_EQ(month.gridInterval(), 1.0);
}

TEST_P(DesktopCategoryDetailScreenTest, TheListRunsNewestFirstInTheCurrencysPatternAndSkipsZeroDays) {
    struct Case {
        const char* currency;
        AppLanguage language;
        QStringList rows;
    };
    // Each language is set apart from the currency where it matters: yen under English still gives
    // Japanese dates, and dollars under Japanese give English ones. The 900 spent on transport
    // must not appear, and neither do the days without spending.
    const Case cases[] = {
        {"KRW", AppLanguage::Korean, {"4월 10일 (목)|8,000원", "4월 2일 (수)|3,000원"}},
        {"JPY", AppLanguage::English, {"4月10日(木)|8,000円", "4月2日(水)|3,000円"}},
        {"USD", AppLanguage::Japanese, {"Apr 10 (Thu)|$8,000", "Apr 2 (Wed)|$3,000"}},
    };
    addSpends({{3000, at(2025, 4, 2)}, {8000, at(2025, 4, 10)}, {900, at(2025, 4, 5), "transport"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        ScopedLanguage language(c.language);
        useCurrency(c.currency);
        auto screen = loadedScreen(QStringLiteral("food"));
        EXPECT_EQ(screen->listRows(), c.rows);
    }
}

// The page is kept across loads: last month reached from a month of many
// spending days looks as it does reached from a month without any.
TEST_P(DesktopCategoryDetailScreenTest, AKeptPageShowsTheNextPeriodAsAPageMadeForIt) {
    ScopedLanguage korean(AppLanguage::Korean);
    addSpends({{3000, at(2025, 3, 2), "food"}, {5000, at(2025, 3, 9), "food"}, {1200, at(2025, 3, 30), "food"}});
    const auto lastMonthImage = [&] {
        auto screen = loadedScreen(QStringLiteral("food"));
        screen->resize(1100, 800);
        screen->show();
        screen->choosePeriod(stats::PeriodFilter::lastMonth);
        EXPECT_TRUE(processEventsUntil([&] { return !screen->loading(); }));
        EXPECT_EQ(screen->listRows().size(), 3);
        QCoreApplication::processEvents();
        return screen->grab().toImage();
    };
    const QImage fromEmpty = lastMonthImage();
    // Added only after the first picture. April now has twelve rows and a peak of 12,000, and both
    // the list and the chart's scale have to come down to March's three rows and peak of 5,000.
    for (int day = 1; day <= 12; ++day) addExpense(1000.0 * day, at(2025, 4, day), false, QStringLiteral("food"));
    const QImage fromFull = lastMonthImage();
    EXPECT_TRUE(fromFull == fromEmpty);
}

// An id that matches no category is not an error: the load goes through, and the title is the same
// name that the id other gets.
TEST_P(DesktopCategoryDetailScreenTest, AnUnknownIdLoadsUnderTheFallbackTitle) {
    ScopedLanguage korean(AppLanguage::Korean);
    auto screen = loadedScreen(QStringLiteral("no-such-category"));
    EXPECT_FALSE(screen->errorMessage());
    EXPECT_EQ(screen->title()->text(), CategoryService::getNameSync(QStringLiteral("no-such-category")));
    EXPECT_EQ(screen->title()->text(), CategoryService::getNameSync(QStringLiteral("other")));
}

TEST_P(DesktopCategoryDetailScreenTest, AFailedLoadShowsItsMessageAndRetriesOnTheButton) {
    ScopedLanguage english(AppLanguage::English);
    auto source = std::make_shared<ScriptedLedgerStatsSource>();
    source->failures.insert(QStringLiteral("getExpensesByDateRange"), QStringLiteral("disk is gone"));
    useCurrency("KRW", {categoryAnalysisServiceFutureProvider.overrideWithValue(std::make_shared<CategoryAnalysisService>(source))});
    auto screen = loadedScreen(QStringLiteral("food"));
    ASSERT_TRUE(screen->errorMessage());
    EXPECT_EQ(textOf(*screen, "category_screen_error_text"), *screen->errorMessage());
    // The failure is lifted before the click, so the retry on the same screen can succeed; the
    // message has to go and the 30 days of April appear.
    source->failures.clear();
    screen->findChild<QPushButton*>(QStringLiteral("category_screen_retry"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return !screen->loading(); }));
    EXPECT_FALSE(screen->errorMessage());
    EXPECT_EQ(screen->dailyAmounts()->size(), 30);
}

INSTANTIATE_TEST_SUITE_P(Zones, DesktopCategoryDetailScreenTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
