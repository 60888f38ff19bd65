/*
 * Runs the statistics tab inside the main window once in Seoul's time zone and once in New York's,
 * where the clock changes give days of 23 and 25 hours. Tests write rows with spend and earn, open
 * the tab and work the page through chooseMode, chooseEntryType and click, which let it settle
 * before the next check. The custom range and the shared scope are written into the container's
 * state instead. A change to the scripted access reaches the page only once its provider is
 * invalidated.
 */
#include "main_window_road_test.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/time/calendar.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/domain/stats_period_service.h"
#include "features/stats/presentation/desktop/calendar_month_selector.h"
#include "features/stats/presentation/desktop/desktop_income_category_panel.h"
#include "features/stats/presentation/desktop/desktop_income_stats_content.h"
#include "features/stats/presentation/desktop/desktop_income_stats_layout.h"
#include "features/stats/presentation/desktop/desktop_period_income_stats_content.h"
#include "features/stats/presentation/desktop/desktop_period_stats_content.h"
#include "features/stats/presentation/desktop/desktop_personal_stats_content.h"
#include "features/stats/presentation/desktop/desktop_stats_wrapper.h"
#include "features/stats/presentation/stats_period_providers.h"
#include "features/stats/presentation/widgets/daily_trend_line_chart.h"
#include "features/stats/presentation/widgets/desktop_income_category_row.h"
#include "features/stats/presentation/widgets/desktop_kpi_tile.h"
#include "features/stats/presentation/widgets/desktop_kpi_tile_row.h"
#include "features/stats/scripted_ledger_stats_source.h"
#include "platform/clock/fake_clock.h"
#include "support/ready_shared_access.h"
#include "support/scoped_language.h"
#include "support/scoped_time_zone.h"
#include "theme/app_colors.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <qcoro/qcorotask.h>

namespace quillet {
namespace {

using test::processEventsUntil;

// The source is taken by value and so lives in the coroutine's own frame, whatever becomes of the
// caller's copy.
QCoro::Task<std::shared_ptr<LedgerStatsSource>> roadSourceOf(std::shared_ptr<LedgerStatsSource> source) { co_return source; }

// Local time in the zone in force at the call, so the zone must be set first. The same date and
// hour give different millisecond values in Seoul and New York.
QDateTime roadMoment(int year, int month, int day, int hour = 0) { return QDateTime(QDate(year, month, day), QTime(hour, 0)); }

// The statistics tab of the running application (the sidebar's fourth
// tab) on a real ledger file, driven by its own controls: the mode menu,
// the expense / income switch and the period arrows. The shared-ledger
// access is scripted, and so is the shared group's statistics source; the
// clock stands on Wednesday 16 April 2025. The page's own tests drive it
// alone; these drive it inside the main window.
class StatsTabRoadTest : public test::MainWindowRoadTest, public ::testing::WithParamInterface<const char*> {
protected:
    StatsTabRoadTest() : zone(GetParam()) {}
    void SetUp() override {
        MainWindowRoadTest::SetUp();
        // The factory holds its own share of the source, so it does not depend on this fixture's
        // member.
        std::shared_ptr<test::ScriptedLedgerStatsSource> scripted = group;
        // The access override reads the member each time it runs, which is why a test can assign
        // access and then invalidate the provider. The list has to be complete before openTab,
        // since openWindow copies it into the container.
        extraOverrides = {sharedLedgerStatsSourceFactoryProvider.overrideWithValue(
                              [scripted](Ref&, const QString&, const QString&) { return roadSourceOf(scripted); }),
                          sharedLedgerAccessProvider.overrideWith([this](Ref&) -> QCoro::Task<SharedLedgerAccess> { co_return access; }),
                          // Won in every zone: the amounts below are written in it.
                          currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW")))};
    }
    // Hides the base class's openTab(int), which is therefore called by its full name.
    void openTab() {
        MainWindowRoadTest::openWindow(QSize(1440, 1000), roadMoment(2025, 4, 16, 18));
        MainWindowRoadTest::openTab(3);
        // The page must be visible before anything else, because page() dereferences the lookup
        // unchecked.
        ASSERT_TRUE(processEventsUntil([&] { return visibleStatsPage() != nullptr; }));
        settle();
    }
    DesktopStatsWrapper* visibleStatsPage() const {
        for (QWidget* widget : window->findChildren<QWidget*>(QStringLiteral("DesktopStatsWrapper")))
            if (auto* page = dynamic_cast<DesktopStatsWrapper*>(widget); page && page->isVisible()) return page;
        return nullptr;
    }
    // Looked up on each call, so the reference belongs to the page that is visible now. Call it
    // only after openTab has found one.
    DesktopStatsWrapper& page() const { return *visibleStatsPage(); }
    // Waits first for the ledger's date range to load, then handles events a little longer so that
    // follow-up work can run. Neither result is checked: a wait that runs out shows up in the
    // expectation after it.
    void settle() {
        processEventsUntil([&] { return !container->read(statsDataDateRangeProvider).isLoading; });
        processEventsUntil([] { return false; }, 30);
    }
    // The mode menu's entry, as a click on it does.
    void chooseMode(StatsPeriodMode mode) {
        // Triggers the action without opening the menu. A mode that has no entry there changes
        // nothing.
        for (QAction* action : page().periodModeMenu()->menu()->actions())
            if (action->objectName() == QStringLiteral("desktop_stats_period_mode_") + statsPeriodModeName(mode)) action->trigger();
        settle();
    }
    void chooseEntryType(bool income) {
        QTest::mouseClick(page().entryTypeSegment(income), Qt::LeftButton);
        settle();
    }
    void click(QAbstractButton* button) {
        // Null means there is nothing to press, which lets incomeMonth and the income test pass
        // over a hidden today chip.
        if (!button) return;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    void spend(double amount, const QDateTime& when) {
        // Goes straight to the ledger. A test that does this with the page open raises
        // expenseDataVersionProvider afterwards, so that the page reads again.
        db->insert(QStringLiteral("expenses"), Row{{"store", QStringLiteral("Mart")}, {"amount", amount}, {"categoryId", QStringLiteral("food")},
                                                   {"date", when.toMSecsSinceEpoch()}, {"is_excluded_from_budget", 0}});
    }
    void earn(const QString& id, double amount, const QDateTime& when) {
        // All incomes share one category, so a month's category panel has one row at the most.
        db->insert(QStringLiteral("incomes"),
                   Row{{"id", id}, {"amount", amount}, {"category_id", QStringLiteral("salary")}, {"date", when.toMSecsSinceEpoch()}});
    }
    // The monthly income body of a month, reached with the arrows from the current one.
    DesktopIncomeStatsLayout* incomeMonth(int year, int month) {
        chooseMode(StatsPeriodMode::monthly);
        chooseEntryType(true);
        // Starts again from the current month, because the loop below only steps back. June 2024
        // is ten steps from April 2025. A disabled arrow ends the loop early, and the check on the
        // body's year and month then reports it.
        click(page().todayChip()->isHidden() ? nullptr : page().todayChip());
        while (page().range()->start().date() > QDate(year, month, 1) && page().previousButton()->isEnabled()) click(page().previousButton());
        auto* body = dynamic_cast<DesktopIncomeStatsContent*>(page().body());
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and null is returned for the caller to check.
        EXPECT_TRUE(body);
        if (!body) return nullptr;
        EXPECT_EQ(QDate(body->year(), body->month(), 1), QDate(year, month, 1));
        // The layout is returned after its load has ended or the wait has run out, so callers
        // still wait for the figures they expect.
        processEventsUntil([&] { return !body->layoutView()->isLoading(); });
        return body->layoutView();
    }
    static QStringList tileValues(DesktopIncomeStatsLayout* layout) {
        QStringList values;
        for (DesktopKpiTile* tile : layout->tiles()) values << tile->value()->text();
        return values;
    }

    // Members are built in this order: the zone comes first, so that the clock after it stands at
    // 14:00 in that zone.
    test::ScopedTimeZone zone;
    FakeClock clock{roadMoment(2025, 4, 16, 14)};
    test::ScopedLanguage korean{AppLanguage::Korean};
    std::shared_ptr<test::ScriptedLedgerStatsSource> group = std::make_shared<test::ScriptedLedgerStatsSource>();
    // The state until a test assigns another; the tests do so before they switch to the shared
    // scope.
    SharedLedgerAccess access = SharedLedgerAccessAccountRequired{};
};

TEST_P(StatsTabRoadTest, EachScopeEntryTypeAndModeHasItsBodyAndStepsKeepOnlyTheMonthlyOne) {
    // An expense in an earlier year gives the page periods to step back to; without one the back
    // arrow stays disabled.
    spend(1000, roadMoment(2024, 1, 5, 12));
    openTab();
    // Resolved from the fake clock, so the expected keys name the running week and year without
    // spelling out their dates.
    const StatsPeriodRange week = StatsPeriodService::resolve(StatsPeriodMode::weekly, std::nullopt, clock.now());
    const StatsPeriodRange year = StatsPeriodService::resolve(StatsPeriodMode::yearly, std::nullopt, clock.now());
    struct Case {
        StatsPeriodMode mode;
        bool income;
        QString key;
        // The pointer from the cast turns into a bool, so a missing body and one of another class
        // both fail.
        std::function<bool(QWidget*)> isBody;
    };
    // The weekly and yearly keys carry their period while the monthly ones do not. That is why a
    // step to another month can keep its body and a step to another week cannot.
    const std::vector<Case> cases = {
        {StatsPeriodMode::monthly, false, "desktop-monthly-expense", [](QWidget* w) { return dynamic_cast<DesktopPersonalStatsContent*>(w); }},
        {StatsPeriodMode::monthly, true, "desktop-monthly-income", [](QWidget* w) { return dynamic_cast<DesktopIncomeStatsContent*>(w); }},
        {StatsPeriodMode::weekly, false, "desktop-period-expense-" + DesktopStatsWrapper::periodTreeKey(week),
         [](QWidget* w) { return dynamic_cast<DesktopPeriodStatsContent*>(w); }},
        {StatsPeriodMode::weekly, true, "desktop-period-income-" + DesktopStatsWrapper::periodTreeKey(week),
         [](QWidget* w) { return dynamic_cast<DesktopPeriodIncomeStatsContent*>(w); }},
        {StatsPeriodMode::yearly, false, "desktop-period-expense-" + DesktopStatsWrapper::periodTreeKey(year),
         [](QWidget* w) { return dynamic_cast<DesktopPeriodStatsContent*>(w); }},
        {StatsPeriodMode::yearly, true, "desktop-period-income-" + DesktopStatsWrapper::periodTreeKey(year),
         [](QWidget* w) { return dynamic_cast<DesktopPeriodIncomeStatsContent*>(w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        chooseMode(c.mode);
        chooseEntryType(c.income);
        EXPECT_EQ(page().bodyKey(), c.key);
        EXPECT_TRUE(c.isBody(page().body()));
    }
    // The range goes in before the mode, so the custom mode never starts without one. It ends on 9
    // March 2025, which has only 23 hours in New York.
    container->setState(statsCustomRangeProvider, std::optional(StatsDateRange{roadMoment(2025, 3, 3), calendar::endOfDay(QDate(2025, 3, 9))}));
    container->setState(statsPeriodModeProvider, StatsPeriodMode::custom);
    settle();
    for (bool income : {false, true}) {
        chooseEntryType(income);
        EXPECT_TRUE(page().bodyKey().startsWith(income ? QStringLiteral("desktop-period-income-custom-")
                                                       : QStringLiteral("desktop-period-expense-custom-")));
    }

    // A step back a month keeps the monthly body and its chart mode; a step back a week makes a new body.
    chooseMode(StatsPeriodMode::monthly);
    // The loop above ended on income, so expenses have to be chosen again.
    chooseEntryType(false);
    auto* monthly = dynamic_cast<DesktopPersonalStatsContent*>(page().body());
    ASSERT_TRUE(monthly);
    ASSERT_TRUE(processEventsUntil([&] { return !monthly->kpiRow()->isLoading(); }));
    // The chart holds this switch itself. Finding it still on after the step shows that the body
    // was kept, not built again with the same look.
    monthly->trendChart()->toggleCumulative(true);
    click(page().previousButton());
    EXPECT_EQ(page().body(), monthly);
    EXPECT_EQ(page().range()->start(), roadMoment(2025, 3, 1));
    EXPECT_TRUE(monthly->trendChart()->cumulative());
    monthly->trendChart()->toggleCumulative(false);
    chooseMode(StatsPeriodMode::weekly);
    // Kept for its address only and not dereferenced after the step, since the old body may be
    // gone by then.
    QWidget* thisWeek = page().body();
    const QString thisKey = page().bodyKey();
    click(page().previousButton());
    EXPECT_NE(page().bodyKey(), thisKey);
    EXPECT_NE(page().body(), thisWeek);
    // The running week began on Monday 14 April, so one step back starts on the 7th.
    EXPECT_EQ(page().range()->start(), roadMoment(2025, 4, 7));

    // The shared scope, whatever the personal mode: the gate's body per group and entry type.
    access = test::readyAccess({QStringLiteral("g1")}, QStringLiteral("g1"), {{QStringLiteral("g1"), QStringLiteral("Home")}});
    // The new access is assigned before the provider is invalidated, so the next read gives the
    // ready group g1.
    container->invalidate(sharedLedgerAccessProvider);
    container->setState(ledgerScopeProvider, LedgerScope::shared);
    settle();
    // The mode is still weekly here, yet the key names only the group and the entry type: the
    // personal mode has no say in the shared scope.
    for (bool income : {false, true}) {
        chooseEntryType(income);
        const QString key = QStringLiteral("desktop-shared-stats-g1-") + (income ? "income" : "expense");
        EXPECT_TRUE(processEventsUntil([&] { return page().bodyKey() == key; })) << page().bodyKey().toStdString();
    }
}

TEST_P(StatsTabRoadTest, TheNavigatorOffersOnlyPeriodsThatHaveBegunAndNamesThemWhole) {
    // Without any data there is no period before, in any mode.
    openTab();
    // In an empty ledger even the running period has nothing before it, so the arrow must be off
    // in each mode.
    for (StatsPeriodMode mode : {StatsPeriodMode::weekly, StatsPeriodMode::monthly, StatsPeriodMode::yearly}) {
        chooseMode(mode);
        EXPECT_FALSE(page().previousButton()->isEnabled()) << statsPeriodModeName(mode).toStdString();
    }

    // June 2023 lies before the running week, month and year alike, so this one row opens the way
    // back in all three modes.
    spend(1000, roadMoment(2023, 6, 5, 12));
    // The row was written past the page, so the raised version is what makes it read the ledger's
    // date range again.
    container->setState(expenseDataVersionProvider, container->read(expenseDataVersionProvider) + 1);
    settle();
    struct Case {
        StatsPeriodMode mode;
        QString current;  // the label of the running period
    };
    // The clock stands on Wednesday 16 April 2025, so the week runs from Monday the 14th to Sunday
    // the 20th.
    for (const Case& c : {Case{StatsPeriodMode::weekly, "4/14 ~ 4/20"}, Case{StatsPeriodMode::monthly, "2025년 4월"},
                          Case{StatsPeriodMode::yearly, "2025년"}}) {
        SCOPED_TRACE(statsPeriodModeName(c.mode).toStdString());
        chooseMode(c.mode);
        EXPECT_EQ(page().periodLabel()->text(), c.current);  // a running week: Monday to Sunday
        // In the running period there is no way forward and no need for the today chip.
        EXPECT_FALSE(page().nextButton()->isEnabled());
        EXPECT_TRUE(page().todayChip()->isHidden());
        EXPECT_TRUE(page().previousButton()->isEnabled());
        // One step back turns both round: the forward arrow works and the chip appears. The chip
        // then leads back to the first state, label included.
        click(page().previousButton());
        EXPECT_TRUE(page().nextButton()->isEnabled());
        EXPECT_FALSE(page().todayChip()->isHidden());
        click(page().todayChip());
        EXPECT_FALSE(page().nextButton()->isEnabled());
        EXPECT_TRUE(page().todayChip()->isHidden());
        EXPECT_EQ(page().periodLabel()->text(), c.current);
    }
    // A custom range across the new year carries both years.
    container->setState(statsCustomRangeProvider, std::optional(StatsDateRange{roadMoment(2024, 12, 20), calendar::endOfDay(QDate(2025, 1, 10))}));
    container->setState(statsPeriodModeProvider, StatsPeriodMode::custom);
    settle();
    // Each end carries its year because the two differ; the running week above is named without
    // one.
    EXPECT_EQ(page().periodLabel()->text(), QStringLiteral("2024년 12/20 ~ 2025년 1/10"));
    // A custom range has no neighbour to step to, so both arrows are hidden, not just disabled.
    EXPECT_TRUE(page().previousButton()->isHidden());
    EXPECT_TRUE(page().nextButton()->isHidden());

    // The shared scope: the month selector, neither the navigator nor the menu; the switch only once the gate is ready.
    access = SharedLedgerAccessError{};
    // With an error as the access the gate does not become ready, so the switch between expenses
    // and income stays hidden while the month selector already shows.
    container->invalidate(sharedLedgerAccessProvider);
    container->setState(ledgerScopeProvider, LedgerScope::shared);
    settle();
    EXPECT_TRUE(page().entryTypeSwitch()->isHidden());
    EXPECT_FALSE(page().monthSelector()->isHidden());
    EXPECT_TRUE(page().periodNavigator()->isHidden());
    EXPECT_TRUE(page().periodModeMenu()->isHidden());
    access = test::readyAccess({QStringLiteral("g1")}, QStringLiteral("g1"), {{QStringLiteral("g1"), QStringLiteral("Home")}});
    container->invalidate(sharedLedgerAccessProvider);
    settle();
    // The ready access arrives through a task, so the switch may appear only after settle has
    // returned.
    EXPECT_TRUE(processEventsUntil([&] { return !page().entryTypeSwitch()->isHidden(); }));
    EXPECT_FALSE(page().monthSelector()->isHidden());
    EXPECT_TRUE(page().periodNavigator()->isHidden());
    EXPECT_TRUE(page().periodModeMenu()->isHidden());
}

TEST_P(StatsTabRoadTest, TheIncomeBodiesCountTheirDaysByDateAndCompareWithTheMonthBefore) {
    // April counts 13,000 + 3,000 = 16,000 up to today, the 16th, which makes 1,000 a day. The
    // 5,000 of the 17th would show at once as a third item and a total of 21,000.
    earn("apr", 13000, roadMoment(2025, 4, 10, 9));
    earn("mon", 3000, roadMoment(2025, 4, 14, 9));  // this week's Monday
    earn("tomorrow", 5000, roadMoment(2025, 4, 17, 9));
    earn("mar", 3100, roadMoment(2025, 3, 3, 12));      // March: 31 days under a 23-hour day in New York
    earn("mar2", 12900, roadMoment(2025, 3, 20, 12));   // March's total is April's
    earn("nov", 3000, roadMoment(2024, 11, 3, 12));     // November: 30 days under a 25-hour day
    earn("dec", 3100, roadMoment(2024, 12, 5, 12));
    earn("small", 0.4, roadMoment(2024, 6, 2, 9));      // a total of 0
    earn("may", 50000, roadMoment(2024, 4, 5, 9));      // May 2024 has none after April's
    spend(1000, roadMoment(2023, 6, 5, 12));            // earlier months to step to
    openTab();

    struct Case {
        int year, month;
        QStringList tiles;  // total, count, daily average, change
        QString changeIcon;
    };
    // March: 16,000 over 31 days is 516; cutting New York's short month to 30 days would give 533.
    // November: 3,000 over 30 days is 100; rounding its extra hour up to a 31st day would give 96.
    // December's change is 3,100 - 3,000 = +100. March and November are compared with empty
    // months, so their change equals their total, and May 2024 falls by April's 50,000.
    const std::vector<Case> cases = {
        // Today's month: tomorrow's income left out, 16 days so far; as much as March: +0, rising.
        {2025, 4, {"+16,000원", "2건", "+1,000원", "+0원"}, "trending_up"},
        {2025, 3, {"+16,000원", "2건", "+516원", "+16,000원"}, "trending_up"},
        {2024, 12, {"+3,100원", "1건", "+100원", "+100원"}, "trending_up"},
        {2024, 11, {"+3,000원", "1건", "+100원", "+3,000원"}, "trending_up"},
        {2024, 6, {"+0원", "1건", "+0원", "+0원"}, "trending_up"},
        {2024, 5, {"+0원", "0건", "+0원", "-50,000원"}, "trending_down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(c.year).arg(c.month).toStdString());
        // Each case starts from the current month again, so the order of the cases does not
        // matter.
        DesktopIncomeStatsLayout* layout = incomeMonth(c.year, c.month);
        ASSERT_TRUE(layout);
        // The texts themselves are waited for, because the monthly body is kept from step to step
        // and may still show the month it came from.
        ASSERT_TRUE(processEventsUntil([&] { return tileValues(layout) == c.tiles; })) << tileValues(layout).join(" | ").toStdString();
        EXPECT_EQ(layout->tiles().at(3)->iconName(), c.changeIcon);
        // A change of +0 counts as rising, so it takes the success colour and the upward icon;
        // only a loss gets the other pair.
        EXPECT_EQ(layout->tiles().at(3)->colour(), c.changeIcon == "trending_down" ? QColor::fromRgba(0xFFF59E0B) : AppColors::success);
        auto* panel = static_cast<DesktopIncomeCategoryPanel*>(layout->panel());
        // The income of 0.4 keeps its row although the total shows as 0, and its share must be a
        // plain 0 and not the result of dividing by that total.
        if (c.year == 2024 && c.month == 6) {
            ASSERT_EQ(panel->rows().size(), 1);
            EXPECT_EQ(panel->rows().at(0)->share(), 0.0);
        }
        // A month without income has no rows, rather than a row of zero.
        if (c.year == 2024 && c.month == 5) EXPECT_TRUE(panel->rows().isEmpty());
    }

    // The week and the year average over their elapsed days; period bodies offer no compare switch; a custom range has no chart.
    chooseMode(StatsPeriodMode::weekly);
    // The cases ended in May 2024, so the chip, if it shows, brings the page back to the running
    // week.
    click(page().todayChip()->isHidden() ? nullptr : page().todayChip());
    auto* week = dynamic_cast<DesktopPeriodIncomeStatsContent*>(page().body());
    ASSERT_TRUE(week);
    ASSERT_TRUE(processEventsUntil([&] { return !week->layoutView()->isLoading(); }));
    // Only Monday's 3,000 counts: the 13,000 belongs to the week before and the 5,000 to tomorrow.
    // Over the 14th, 15th and 16th that is 1,000 a day.
    EXPECT_EQ(tileValues(week->layoutView()), (QStringList{"+3,000원", "1건", "+1,000원"}));  // Monday to today: 3 days
    EXPECT_TRUE(week->layoutView()->chartCard());
    EXPECT_TRUE(static_cast<DesktopIncomeCategoryPanel*>(week->layoutView()->panel())->compareSwitch()->isHidden());
    chooseMode(StatsPeriodMode::yearly);
    auto* year = dynamic_cast<DesktopPeriodIncomeStatsContent*>(page().body());
    ASSERT_TRUE(year);
    ASSERT_TRUE(processEventsUntil([&] { return !year->layoutView()->isLoading(); }));
    // The four are 13,000 + 3,000 + 3,100 + 12,900 = 32,000. The days are 31 + 28 + 31 + 16 = 106,
    // and 32,000 / 106 = 301.9.
    EXPECT_EQ(tileValues(year->layoutView()), (QStringList{"+32,000원", "4건", "+301원"}));  // 106 days, cut to a whole amount
    // The range is in place before the mode changes, as in the other tests. It covers the whole of
    // March, with the clock change inside it in New York.
    container->setState(statsCustomRangeProvider, std::optional(StatsDateRange{roadMoment(2025, 3, 1), calendar::endOfDay(QDate(2025, 3, 31))}));
    container->setState(statsPeriodModeProvider, StatsPeriodMode::custom);
    settle();
    auto* custom = dynamic_cast<DesktopPeriodIncomeStatsContent*>(page().body());
    ASSERT_TRUE(custom);
    ASSERT_TRUE(processEventsUntil([&] { return !custom->layoutView()->isLoading(); }));
    // The week above has a chart card, so its absence here comes from the custom range and not
    // from the income side.
    EXPECT_EQ(custom->layoutView()->chartCard(), nullptr);
    EXPECT_TRUE(static_cast<DesktopIncomeCategoryPanel*>(custom->layoutView()->panel())->compareSwitch()->isHidden());
    // The 759/760 and 899/900 widths stay with the page's own tests: inside the
    // main window at its smallest the body is still wider than 900 pixels.
}

INSTANTIATE_TEST_SUITE_P(Zones, StatsTabRoadTest, ::testing::Values("Asia/Seoul", "America/New_York"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the zone's own name with its slash cannot serve.
                             return info.param == std::string("Asia/Seoul") ? std::string("Seoul") : std::string("NewYork");
                         });

}  // namespace
}  // namespace quillet
