/*
 * Checks the shared-ledger body against a scripted group holding one expense and one income, in
 * each of the suite's time zones. The provider container swaps in that group as the statistics
 * source and counts how often a source is asked for. The header is driven with mouse clicks whose
 * routes a recording navigator collects; the body is driven with F5 after the group's data has
 * been altered, which shows that the reload really reads again.
 */
#include "support/recording_navigator.h"
#include "scripted_ledger_stats_source.h"
#include "stats_test_env.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/domain/stats_period_service.h"
#include "features/stats/presentation/desktop/ledger_stats_content.h"
#include "features/stats/presentation/desktop/ledger_stats_summary_header.h"
#include "features/stats/presentation/desktop/monthly_report_content.h"
#include "features/stats/presentation/ledger_summary_search_nav.h"
#include "features/stats/presentation/monthly_report_loader.h"
#include "features/stats/presentation/widgets/ledger_summary_card.h"
#include "core/shell/shell_providers.h"
#include "platform/prefs/preferences.h"

#include <QTest>

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

QCoro::Task<std::shared_ptr<LedgerStatsSource>> countedSource(std::shared_ptr<LedgerStatsSource> source, int* builds) {
    // Counted when the coroutine runs, so the figure is the number of builds rather than of reads.
    ++*builds;
    co_return source;
}

// The shared body of a group: the header's links and figures, the body's
// view key and the refresh that asks for a new statistics source.
class LedgerStatsContentTest : public StatsContainerTest {
protected:
    void SetUp() override {
        StatsContainerTest::SetUp();
        group->expenses = {scriptedExpense(4200, at(2025, 4, 3, 10))};
        group->incomes = {scriptedIncome(QStringLiteral("pay"), 10000, at(2025, 4, 2, 9))};
        // Copies for the closure: it shares ownership of the group and writes to the counter
        // through a pointer, without holding the fixture itself.
        std::shared_ptr<ScriptedLedgerStatsSource> scripted = group;
        int* builds = &sourceBuilds;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(env.folder() + QStringLiteral("/preferences.json"))),
            appLocaleProvider.overrideWithValue(QLocale(QLocale::Korean, QLocale::SouthKorea)),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
            sharedLedgerStatsSourceFactoryProvider.overrideWithValue(
                [scripted, builds](Ref&, const QString&, const QString&) { return countedSource(scripted, builds); })});
    }

    std::shared_ptr<ScriptedLedgerStatsSource> group = std::make_shared<ScriptedLedgerStatsSource>();
    int sourceBuilds = 0;
    const LedgerRef ledger = LedgerRef::shared(QStringLiteral("g1"));
    // Anchored on 1 April and resolved against the fixture's clock; the running month counts 16
    // days up to its effective end.
    const StatsPeriodRange april = StatsPeriodService::resolve(StatsPeriodMode::monthly, at(2025, 4, 1), clock.now());
};

TEST_P(LedgerStatsContentTest, TheHeaderShowsTheGroupsFiguresAndOpensItsSearchesAndReport) {
    RecordingNavigator navigator;
    LedgerStatsSummaryHeader header(*container, ledger, april, /*showIncome=*/false, &navigator);
    // The total and the income flag may settle at different moments, so both are awaited.
    // showIncome is false, yet the flag alone brings the income and net rows.
    ASSERT_TRUE(processEventsUntil([&] { return header.card()->props().summary.expenseTotal == 4200 && header.card()->props().hasAnyIncome; }));
    EXPECT_EQ(header.card()->props().periodDays, 16);
    EXPECT_EQ(header.card()->figures().rows.size(), 3);  // the group has incomes
    header.resize(480, header.sizeHint().height());
    header.show();
    LedgerSummaryCard* card = header.card();
    // The card is given the size it is laid out for, so that the rectangles of currentLayout()
    // match the points clicked.
    card->resize(480, card->heightForWidth(480));
    const LedgerSummaryCardLayout layout = card->currentLayout();
    // With incomes the rows run income, expense, net, so index 1 is the expense row.
    QTest::mouseClick(card, Qt::LeftButton, {}, layout.rows.at(1).area.center().toPoint());
    QTest::mouseClick(card, Qt::LeftButton, {}, layout.budgetLink.center().toPoint());
    EXPECT_EQ(navigator.pushed, (QStringList{LedgerSummarySearchNav::expenseUrl(april.start(), april.effectiveEnd(), ledger),
                                             QStringLiteral("/shared/budget/report")}));
    // A personal ledger goes to another route, which also carries a source parameter.
    EXPECT_EQ(LedgerStatsSummaryHeader::budgetReportLink(LedgerRef::personal()), QStringLiteral("/budget/report?source=stats_ledger_card"));
}

TEST_P(LedgerStatsContentTest, TheBodyIsKeyedByEntryTypeAndLedgerAndARefreshAsksForANewSource) {
    EXPECT_EQ(LedgerStatsContent::bodyKey(StatsEntryType::expense, ledger), QStringLiteral("monthly-expense-g1"));
    // A personal key ends at the entry type, with no ledger id.
    EXPECT_EQ(LedgerStatsContent::bodyKey(StatsEntryType::income, LedgerRef::personal()), QStringLiteral("monthly-income"));

    RecordingNavigator navigator;
    LedgerStatsContent content(*container, ledger, april, StatsPeriodMode::monthly, StatsEntryType::expense, &navigator);
    MonthlyReportContent* expense = content.expenseContent();
    ASSERT_NE(expense, nullptr);
    EXPECT_EQ(expense->objectName(), QStringLiteral("monthly-expense-g1"));
    ASSERT_TRUE(processEventsUntil([&] { return expense->loader()->review().has_value(); }));
    EXPECT_EQ(expense->loader()->review()->totalAmount, 4200);
    // Taken after the first review has arrived, so that the comparisons below see just the
    // refresh.
    const int builds = sourceBuilds;
    const int generation = expense->loader()->loadGeneration();

    // The loaded review already holds 4,200, so seeing 5,100 takes another read of the group.
    group->expenses.first().amount = 5100;
    QTest::keyClick(expense, Qt::Key_F5);
    ASSERT_TRUE(processEventsUntil([&] { return expense->loader()->review() && expense->loader()->review()->totalAmount == 5100; }));
    EXPECT_GT(sourceBuilds, builds);                                  // a new source for the shared ledger
    EXPECT_EQ(expense->loader()->loadGeneration(), generation + 1);   // one quiet reload
    EXPECT_FALSE(expense->loader()->isLoading());
}

INSTANTIATE_TEST_SUITE_P(Zones, LedgerStatsContentTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
