/*
 * Tests how incomes are split into calendar weeks, the report that draws those weeks as bars, and
 * the desktop content that shows the report beside a year chart. The first test calls the week
 * builder directly, and the second gives the report widget incomes and clicks a row. The last
 * builds the content over a scripted shared ledger and has to let events run, because the chart
 * and the weeks arrive some time after the content is made or its month is set.
 */
#include "support/recording_navigator.h"
#include "scripted_ledger_stats_source.h"
#include "stats_test_env.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/income/domain/income_search_nav.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/domain/income_week.h"
#include "features/stats/presentation/desktop/income_stats_content.h"
#include "features/stats/presentation/widgets/income_bar_chart.h"
#include "features/stats/presentation/widgets/income_weekly_report.h"
#include "core/shell/shell_providers.h"
#include "platform/prefs/preferences.h"
#include "support/temp_dir.h"

#include <QTest>

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

// The id is made from the moment, so incomes in one test need different moments to have different
// ids.
Income incomeOn(double amount, const QDateTime& when) {
    return scriptedIncome(QStringLiteral("i") + QString::number(when.toMSecsSinceEpoch()), amount, when);
}

// The source is taken by value, so the coroutine holds its own share and does not lean on the
// capture of the lambda that calls it.
QCoro::Task<std::shared_ptr<LedgerStatsSource>> readyIncomeSource(std::shared_ptr<LedgerStatsSource> source) { co_return source; }

using IncomeWeeklyReportTest = StatsZoneTest;

TEST_P(IncomeWeeklyReportTest, AMonthSplitsIntoCalendarWeeksWithRoundedTotals) {
    const BudgetCycle may = monthCycle(2024, 5);  // Wednesday 1 to Friday 31 May
    const QList<IncomeWeek> weeks = buildIncomeWeeks(
        may, {incomeOn(1000.4, at(2024, 5, 7, 9)), incomeOn(1000.4, at(2024, 5, 12, 23, 59)), incomeOn(500, at(2024, 5, 31, 8))});
    QStringList spans;
    for (const IncomeWeek& week : weeks) spans << IncomeWeeklyReport::spanText(week);
    // The weeks run from Monday to Sunday but are cut at the month's edges, so the first begins on
    // Wednesday the 1st and the last ends on Friday the 31st.
    EXPECT_EQ(spans, (QStringList{"5/1 ~ 5/5", "5/6 ~ 5/12", "5/13 ~ 5/19", "5/20 ~ 5/26", "5/27 ~ 5/31"}));
    // Both incomes fall in 6 to 12 May and add up to 2000.8, so the total is 2001; rounding each
    // first would give 2000.
    EXPECT_EQ(weeks.at(1).total, 2001);  // the week's sum rounded, not each income
    EXPECT_EQ(weeks.at(0).total, 0);
    EXPECT_EQ(weeks.at(4).total, 500);
    // The index counts from 1, so the week at position 4 has index 5.
    EXPECT_EQ(weeks.at(4).index, 5);

    // A cycle from a Monday to a Monday: a whole first week, a one-day last one.
    const QList<IncomeWeek> march = buildIncomeWeeks(cycleOf({2025, 3, 3}, {2025, 3, 31}), {});
    ASSERT_EQ(march.size(), 5);
    // The end is the week's last day, not the day after, so a whole week spans a difference of six
    // days.
    EXPECT_EQ(march.first().start.daysTo(march.first().end), 6);
    EXPECT_EQ(march.last().start, march.last().end);
}

TEST_P(IncomeWeeklyReportTest, BarsFollowTheBestWeekAndARowSearchesItsOwnDays) {
    RecordingNavigator navigator;
    IncomeWeeklyReport report(std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW"))), &navigator);
    const LedgerRef group = LedgerRef::shared(QStringLiteral("g1"));
    report.setReport(monthCycle(2024, 5), {incomeOn(4000, at(2024, 5, 8)), incomeOn(1000, at(2024, 5, 14))}, group);
    // The 4000 of 8 May is in the second week, which is the best and fills its bar. The 1000 of 14
    // May is in the third and gives 1000 / 4000 = 0.25.
    EXPECT_DOUBLE_EQ(report.barFraction(0), 0);
    EXPECT_DOUBLE_EQ(report.barFraction(1), 1);
    EXPECT_DOUBLE_EQ(report.barFraction(2), 0.25);
    report.setReport(monthCycle(2024, 5), {}, group);
    // The best total is 0 here, so the fraction must come out as 0 and not as 0 divided by 0.
    EXPECT_DOUBLE_EQ(report.barFraction(1), 0);  // no week has income

    report.resize(480, report.heightForWidth(480));
    report.show();
    // The area is asked for once the widget has its size. The row answers the click although its
    // week has no income.
    QTest::mouseClick(&report, Qt::LeftButton, {}, report.rowArea(0).center().toPoint());
    ASSERT_EQ(navigator.pushed.size(), 1);
    // From Wednesday the 1st, not from the Monday before.
    EXPECT_EQ(navigator.pushed.first(), IncomeSearchNav::rangeUrl(at(2024, 5, 1), at(2024, 5, 5, 23, 59, 59, 999), std::nullopt, group));
    EXPECT_TRUE(navigator.pushed.first().contains(QStringLiteral("cycleStart=2024-05-01T00%3A00%3A00")));
    // The group goes along in the address, so the search stays on the same shared ledger.
    EXPECT_TRUE(navigator.pushed.first().endsWith(QStringLiteral("&groupId=g1")));
}

TEST_P(IncomeWeeklyReportTest, TheContentKeepsAPickedYearWithinAYearAndShowsIncomesUpToToday) {
    auto group = std::make_shared<ScriptedLedgerStatsSource>();
    group->incomes = {incomeOn(3000, at(2025, 4, 2, 9)), incomeOn(7000, at(2025, 4, 20, 9))};  // the 20th is after today
    // Declared before the container and so destroyed after it, since the preferences file lies in
    // this folder.
    TempDir prefs;
    ProviderContainer container{std::vector<Override>{
        sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(prefs.path() + QStringLiteral("/prefs.json"))),
        appLocaleProvider.overrideWithValue(QLocale(QLocale::Korean, QLocale::SouthKorea)),
        currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
        sharedLedgerStatsSourceFactoryProvider.overrideWithValue(
            [group](Ref&, const QString&, const QString&) { return readyIncomeSource(group); })}};
    RecordingNavigator navigator;
    IncomeStatsContent content(container, at(2025, 3, 1), nullptr, LedgerRef::shared(QStringLiteral("g1")), &navigator);
    EXPECT_EQ(content.selectedYear(), 2025);
    // The year chart comes once the header's card has its figures.
    ASSERT_TRUE(processEventsUntil([&] { return content.yearChart() != nullptr; }));
    // Calls the chart's own callback, the way a picked year reaches the content.
    content.yearChart()->params().onYearChanged(2023);
    EXPECT_EQ(content.selectedYear(), 2023);
    EXPECT_EQ(content.yearChart()->params().anchor, at(2023, 1, 1));
    content.setMonth(at(2025, 4, 1), nullptr);
    EXPECT_EQ(content.selectedYear(), 2023);  // March to April keeps it
    // The weeks arrive later than the report itself, so the wait is for both.
    ASSERT_TRUE(processEventsUntil([&] { return content.weeklyReport() && !content.weeklyReport()->weeks().isEmpty(); }));
    qint64 total = 0;
    for (const IncomeWeek& week : content.weeklyReport()->weeks()) total += week.total;
    // The 7000 is in April too but dated after today, so it stays out of the weeks.
    EXPECT_EQ(total, 3000);
    EXPECT_FALSE(content.weeklyTitle()->isHidden());
    // Goes from a month of 2025 to one of 2024, and this change of year drops the picked 2023.
    content.setMonth(at(2024, 12, 1), nullptr);
    EXPECT_EQ(content.selectedYear(), 2024);  // another year resets it
    EXPECT_EQ(content.yearChart()->params().anchor, at(2024, 1, 1));
    // Lets work started by the last change of month run on while the content and the container
    // still live.
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(Zones, IncomeWeeklyReportTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
