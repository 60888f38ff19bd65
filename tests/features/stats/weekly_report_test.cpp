/*
 * Checks how a month's expenses become Monday-to-Sunday weeks, and how those weeks reach the
 * screen. The rules are tried in three layers: the plain function fed with hand-made rows, the
 * providers read through a container, and the tabs widget driven with real mouse clicks. The
 * container-based tests share one fixture that fixes Korean as the locale and won as the currency,
 * and they repeat in several time zones. The badge, the compact amounts and the bar heights need
 * no container and are called directly.
 */
#include "support/recording_navigator.h"
#include "scripted_ledger_stats_source.h"
#include "stats_test_env.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/domain/weekly_expense_data.h"
#include "features/stats/presentation/weekly_expense_data_providers.h"
#include "features/stats/presentation/widgets/weekly_report_tabs.h"
#include "features/stats/presentation/widgets/weekly_report_week_view.h"
#include "support/scoped_language.h"

#include <QTabBar>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <functional>

namespace quillet::test {
namespace {

const QLocale kKorean(QLocale::Korean, QLocale::SouthKorea);

DaySpendingEntry spend(double amount, const QDateTime& when, bool excluded = false) {
    return DaySpendingEntry{when.toMSecsSinceEpoch(), amount, QStringLiteral("food"), excluded};
}

// Wraps a source that is already there in a task, since the factory override has to return one.
// The pointer is taken by value, so the coroutine frame owns its own reference and does not lean
// on the lambda's capture.
QCoro::Task<std::shared_ptr<LedgerStatsSource>> readyWeeklySource(std::shared_ptr<LedgerStatsSource> source) { co_return source; }

class WeeklyReportTest : public StatsContainerTest {
protected:
    // Replaces the inherited container before the test body runs. A test that needs further
    // overrides builds another one through koreanLocale, so the locale and currency stay the same.
    WeeklyReportTest() { container = std::make_unique<ProviderContainer>(koreanLocale()); }
    static std::vector<Override> koreanLocale(std::vector<Override> more = {}) {
        more.push_back(appLocaleProvider.overrideWithValue(kKorean));
        more.push_back(currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))));
        return more;
    }
};

// The weeks of a month as one table: where the month starts and ends
// decides which week is partial and what each compares with.
TEST_P(WeeklyReportTest, WeeksOfAMonthCompareWithTheWeekBefore) {
    // The optional fields separate two situations: nullopt means the week has nothing to be
    // compared with, while 0 means the earlier week exists and had no spending.
    struct Case {
        const char* name;
        QDate month;
        QList<DaySpendingEntry> rows;
        int weeks;
        int firstWeekDays;
        std::optional<qint64> firstPrevious;
        std::optional<qint64> secondPrevious;
        int lastWeekDays;
        qint64 firstTotal;
    };
    // Some rows are there to be left out. In September the 9999 of 24 August lies before the
    // comparison week, which sums to 1000 + 500 = 1500, and the excluded 50 stays out of the 300.
    // In June the 800 of 30 May shares a calendar week with 1 June, yet week 1 neither counts it
    // nor compares with it.
    const Case cases[] = {
        // 1 September 2025 is a Monday: week 1 is whole and compares with 25-31 August.
        {"monday start", {2025, 9, 1},
         {spend(9999, at(2025, 8, 24, 12)), spend(1000, at(2025, 8, 25, 9)), spend(500, at(2025, 8, 31, 23, 30)),
          spend(300, at(2025, 9, 1, 0, 0)), spend(50, at(2025, 9, 2, 8), /*excluded=*/true)},
         5, 7, 1500, 300, 2, 300},
        // 1 June 2025 is a Sunday: week 1 holds one day and has no comparison;
        // week 2 compares with that day.
        {"sunday start", {2025, 6, 1}, {spend(800, at(2025, 5, 30, 9)), spend(700, at(2025, 6, 1, 10)), spend(100, at(2025, 6, 2, 10))},
         6, 1, std::nullopt, 700, 1, 700},
        // 31 March 2025 is a Monday: the month ends with a one-day week.
        {"monday end", {2025, 3, 1}, {spend(42, at(2025, 3, 31, 21))}, 6, 2, std::nullopt, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<WeeklyExpenseData> weeks = weeklyExpenseDataOf(c.month, c.rows, kKorean);
        // A wrong count must end the test here, because first() and at(1) below need those entries
        // to exist.
        ASSERT_EQ(weeks.size(), c.weeks);
        EXPECT_EQ(weeks.first().days.size(), c.firstWeekDays);
        // A partial first week starts on the 1st itself and is not padded back to its Monday.
        EXPECT_EQ(weeks.first().days.first().date, QDate(c.month.year(), c.month.month(), 1).startOfDay());
        EXPECT_EQ(weeks.first().previousWeekTotal, c.firstPrevious);
        EXPECT_EQ(weeks.at(1).previousWeekTotal, c.secondPrevious);
        EXPECT_EQ(weeks.last().days.size(), c.lastWeekDays);
        EXPECT_EQ(weeks.first().total, c.firstTotal);
        for (int i = 0; i < weeks.size(); ++i) EXPECT_EQ(weeks.at(i).weekNumber, i + 1);
        EXPECT_EQ(weeks.last().days.last().date.date(), calendar::lastDayOfMonth(c.month));
    }
}

TEST_P(WeeklyReportTest, ADaysSumIsCutToWholeUnitsAfterEveryExpense) {
    // 100.9 gives 100; 100 + 200.9 gives 300 (not 301, nor 301.8 cut once).
    addExpense(100.9, at(2025, 4, 9, 10));
    addExpense(200.9, at(2025, 4, 9, 11));
    // If the excluded row were counted, the day would come to 5300.
    addExpense(5000, at(2025, 4, 9, 12), /*excluded=*/true);
    const QList<WeeklyExpenseData> weeks = settled(weeklyExpenseDataProvider(at(2025, 4, 1)));
    ASSERT_EQ(weeks.size(), 5);
    // April 2025 starts on a Tuesday, so week 1 has six days, index 1 is the week from Monday the
    // 7th, and its day 2 is Wednesday the 9th.
    const WeeklyExpenseData& second = weeks.at(1);  // 7-13 April
    EXPECT_EQ(second.days.at(2).date.date(), QDate(2025, 4, 9));
    EXPECT_EQ(second.days.at(2).amount, 300);
    EXPECT_EQ(second.total, 300);
    EXPECT_EQ(second.days.at(0).weekdayLabel, QStringLiteral("월"));
}

TEST_P(WeeklyReportTest, AGroupsWeeksComeFromItsSourceAndItsFailureIsAnError) {
    auto group = std::make_shared<ScriptedLedgerStatsSource>();
    group->expenses = {scriptedExpense(1234.5, at(2025, 4, 15, 9))};
    // The factory ignores its arguments and hands out the same scripted source each time, so the
    // test can read the recorded ranges and add a failure later.
    container = std::make_unique<ProviderContainer>(koreanLocale({sharedLedgerStatsSourceFactoryProvider.overrideWithValue(
        [group](Ref&, const QString&, const QString&) { return readyWeeklySource(group); })}));
    const LedgerRef ledger = LedgerRef::shared(QStringLiteral("g1"));
    const QList<WeeklyExpenseData> weeks = settled(ledgerWeeklyExpenseDataProvider({ledger, at(2025, 4, 1)}));
    ASSERT_EQ(weeks.size(), 5);
    // 15 April falls in the third week, 14-20 April, and 1234.5 is cut to 1234.
    EXPECT_EQ(weeks.at(2).total, 1234);
    ASSERT_FALSE(group->expenseRanges.isEmpty());
    EXPECT_EQ(group->expenseRanges.first().first.date(), QDate(2025, 3, 24));  // the Monday a week before week 1
    EXPECT_EQ(group->expenseRanges.first().second.date(), QDate(2025, 4, 30));

    // A failed read gives no weeks; the tabs say there is no data.
    group->failures[QStringLiteral("getExpensesByDateRange")] = QStringLiteral("offline");
    RecordingNavigator navigator;
    // May has not been read above, so the April weeks that are already settled cannot answer for
    // it.
    WeeklyReportTabs tabs(*container, at(2025, 5, 1), ledger, &navigator);
    // Waits for any state but loading, so a wrong final state fails the next line instead of
    // running into the timeout.
    ASSERT_TRUE(processEventsUntil([&] { return tabs.shown() != WeeklyReportTabs::Shown::loading; }));
    EXPECT_EQ(tabs.shown(), WeeklyReportTabs::Shown::empty);
}

TEST_P(WeeklyReportTest, TheTabsOpenOnTheCurrentWeekAndADayWithSpendingOpensItsSearch) {
    addExpense(4200, at(2025, 4, 15, 10));
    RecordingNavigator navigator;
    WeeklyReportTabs tabs(*container, at(2025, 4, 1), LedgerRef::personal(), &navigator);
    // Size and visibility come before the clicks, whose positions are taken from the laid-out
    // columns.
    tabs.resize(560, 300);
    tabs.show();
    ASSERT_TRUE(processEventsUntil([&] { return tabs.shown() == WeeklyReportTabs::Shown::weeks; }));
    EXPECT_EQ(tabs.tabBar()->count(), 5);
    EXPECT_EQ(tabs.selectedIndex(), 2);  // 14-20 April holds the 16th
    EXPECT_EQ(tabs.tabBar()->currentIndex(), 2);

    WeeklyReportWeekView* week = tabs.weekView();
    EXPECT_TRUE(week->isDayTappable(1));   // Tuesday the 15th
    EXPECT_FALSE(week->isDayTappable(0));  // nothing spent on Monday
    // A day without spending still gets a stub of 4, and the 4200 of Tuesday, the highest day of
    // its week, gets the full 80.
    EXPECT_DOUBLE_EQ(week->dayBar(0).height(), 4);
    EXPECT_DOUBLE_EQ(week->dayBar(1).height(), 80);
    QTest::mouseClick(week, Qt::LeftButton, {}, week->dayColumn(0).center().toPoint());
    // Checked between the two clicks, while a link pushed from the empty Monday could still be
    // told apart.
    EXPECT_TRUE(navigator.pushed.isEmpty());
    // The whole column counts, also its empty space above the bar.
    QTest::mouseClick(week, Qt::LeftButton, {}, QPoint(int(week->dayColumn(1).center().x()), int(week->dayColumn(1).top() + 2)));
    EXPECT_EQ(navigator.pushed, QStringList{QStringLiteral("/expense/search?autoFocus=false&year=2025&month=4&day=15")});
    // Month and day carry no leading zero, and the group id is percent-encoded, so the space in "a
    // b" becomes %20. A personal ledger, as above, has no groupId at all.
    EXPECT_EQ(WeeklyReportTabs::daySearchLink(QDate(2025, 4, 5), LedgerRef::shared(QStringLiteral("a b"))),
              QStringLiteral("/expense/search?autoFocus=false&year=2025&month=4&day=5&groupId=a%20b"));

    // A past month opens on its first week.
    WeeklyReportTabs march(*container, at(2025, 3, 1), LedgerRef::personal(), &navigator);
    ASSERT_TRUE(processEventsUntil([&] { return march.shown() == WeeklyReportTabs::Shown::weeks; }));
    EXPECT_EQ(march.selectedIndex(), 0);
}

// Day and week borders follow local midnight, so each fixture test runs once per zone.
INSTANTIATE_TEST_SUITE_P(Zones, WeeklyReportTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

// The total is set on its own and not summed from the amounts, so a badge case needs only two
// numbers.
WeeklyExpenseData weekOf(qint64 total, std::optional<qint64> previous, QList<qint64> amounts = {}) {
    WeeklyExpenseData week;
    week.weekNumber = 2;
    week.total = total;
    week.previousWeekTotal = previous;
    for (int i = 0; i < amounts.size(); ++i) week.days.append({QDate(2025, 3, 10 + i).startOfDay(), amounts.at(i), QString()});
    return week;
}

TEST(WeeklyReportBadgeTest, TheBadgeShowsTheChangeOnlyAgainstASpendingWeek) {
    ScopedLanguage korean(AppLanguage::Korean);
    const CurrencyFormatter won(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    // A previous week of 0 gives no badge, just like a missing one.
    EXPECT_FALSE(weeklyReportBadge(weekOf(5000, 0), won));
    EXPECT_FALSE(weeklyReportBadge(weekOf(5000, std::nullopt), won));
    const std::optional<WeeklyReportBadge> flat = weeklyReportBadge(weekOf(5000, 5000), won);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->trend, WeeklyReportBadge::Trend::flat);
    // The expected text is built with the same formatter, which leaves the notation of won amounts
    // out of this test.
    EXPECT_EQ(flat->text, QStringLiteral("전주 대비 ") + won.format(0));
    EXPECT_EQ(flat->color, QColor(0x9E, 0x9E, 0x9E));
    const std::optional<WeeklyReportBadge> up = weeklyReportBadge(weekOf(7000, 5000), won);
    EXPECT_EQ(up->trend, WeeklyReportBadge::Trend::up);
    EXPECT_EQ(up->color, QColor(0xEF, 0x44, 0x44));
    const std::optional<WeeklyReportBadge> down = weeklyReportBadge(weekOf(3000, 5000), won);
    EXPECT_EQ(down->trend, WeeklyReportBadge::Trend::down);
    // The text carries the size of the change without a sign: 3000 - 5000 shows as 2000, and the
    // trend alone tells the direction.
    EXPECT_EQ(down->text, QStringLiteral("전주 대비 ") + won.format(2000));
    ScopedLanguage english(AppLanguage::English);
    // Korean puts the phrase before the amount and English after it.
    EXPECT_EQ(weeklyReportBadge(weekOf(3000, 5000), won)->text, won.format(2000) + QStringLiteral(" vs last week"));
}

TEST(WeeklyReportBadgeTest, CompactAmountsSwitchFormAtOneAndTenThousand) {
    struct Case {
        qint64 amount;
        const char* korean;
        const char* english;
    };
    // 9999 rounds to 10.0 thousands but keeps the one-decimal form, because the form is chosen by
    // the amount before rounding. 123456 is cut to 12 ten-thousands, and English shows the same
    // precision as 120K, not 123K.
    const Case cases[] = {{999, "999", "999"},       {1000, "1.0천", "1.0K"},     {9999, "10.0천", "10.0K"},
                          {10000, "1만", "10K"},     {123456, "12만", "120K"},    {0, "0", "0"}};
    for (const Case& c : cases) {
        {
            // The inner block ends the Korean scope before English is set for the same amount.
            ScopedLanguage korean(AppLanguage::Korean);
            EXPECT_EQ(weeklyReportCompactAmount(c.amount), QString::fromUtf8(c.korean)) << c.amount;
        }
        ScopedLanguage english(AppLanguage::English);
        EXPECT_EQ(weeklyReportCompactAmount(c.amount), QString::fromUtf8(c.english)) << c.amount;
    }
    // Two zeros must not divide by zero and give the minimum of 4. 1 of 1000 would be 0.08 of 80
    // and is raised to 4, while 500 of 1000 is exactly half, 40.
    EXPECT_DOUBLE_EQ(weeklyReportBarHeight(0, 0), 4);
    EXPECT_DOUBLE_EQ(weeklyReportBarHeight(1, 1000), 4);
    EXPECT_DOUBLE_EQ(weeklyReportBarHeight(500, 1000), 40);
}

}  // namespace
}  // namespace quillet::test
