/*
 * Checks the statistics tab from the outside: tests set the scope, mode, anchor, custom range or
 * data version in the provider container, or call the page's own handlers, and then look at which
 * body is up, what the header shows and what was logged. DesktopStatsTabTest holds the page and a
 * scripted group; DesktopIncomeBodiesTest builds the income bodies alone on the same fixture.
 * Provider changes may land through the event loop, so settle or a wait comes before the check.
 * Today is April 16, 2025, a Wednesday, and the ledger starts empty.
 */
#include "support/recording_navigator.h"
#include "scripted_ledger_stats_source.h"
#include "stats_test_env.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/presentation/widgets/scoped_ledger_dropdown_chip.h"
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
#include "features/stats/presentation/desktop/ledger_stats_content.h"
#include "features/stats/presentation/stats_period_providers.h"
#include "features/stats/presentation/widgets/custom_period_dialog.h"
#include "features/stats/presentation/widgets/desktop_income_category_row.h"
#include "features/stats/presentation/widgets/desktop_category_analysis_panel.h"
#include "features/stats/presentation/widgets/desktop_kpi_tile.h"
#include "features/stats/presentation/widgets/stacked_bar_chart_canvas.h"
#include "features/stats/presentation/widgets/stats_stacked_bar_chart.h"
#include "support/ready_shared_access.h"
#include "support/painted_texts.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "support/scratch_preferences.h"
#include "support/visible_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

// A plain function, not a capturing lambda, because a coroutine keeps copies of its parameters but
// not of a lambda's captures: the source stays alive for as long as the task does.
QCoro::Task<std::shared_ptr<LedgerStatsSource>> scriptedSourceOf(std::shared_ptr<LedgerStatsSource> source) { co_return source; }

// The statistics tab on a real ledger file, with a shared-ledger access
// the test scripts and a scripted source for the shared group.
class DesktopStatsTabTest : public StatsContainerTest {
protected:
    // Runs the base first, then puts a container of its own in place, with won, a Korean locale
    // and scratch preferences. The group's one income is 10000 on April 2.
    void SetUp() override {
        StatsContainerTest::SetUp();
        group->incomes = {scriptedIncome(QStringLiteral("pay"), 10000, at(2025, 4, 2, 9))};
        // A copy for the factory to capture, so that it shares ownership of the source and needs
        // no pointer to the fixture.
        std::shared_ptr<ScriptedLedgerStatsSource> scripted = group;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(scratchPreferences()),
            appLocaleProvider.overrideWithValue(QLocale(QLocale::Korean, QLocale::SouthKorea)),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
            sharedLedgerStatsSourceFactoryProvider.overrideWithValue(
                [scripted](Ref&, const QString&, const QString&) { return scriptedSourceOf(scripted); }),
            sharedLedgerAccessProvider.overrideWith([this](Ref&) -> QCoro::Task<SharedLedgerAccess> {
                // Read anew on each run, so a test changes the access by setting the field and
                // then invalidating the provider. Setting the field alone doesn't reach the page.
                co_return access;
            })});
    }
    // Takes things down from the outside in: open dialogs are cancelled while their page exists,
    // and the page goes before the container it refers to.
    void TearDown() override {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
        page.reset();
        StatsContainerTest::TearDown();
    }

    // The new page is built before the assignment deletes the old one, so for a moment both stand
    // on the same container. A reference from an earlier call is dead after this.
    DesktopStatsWrapper& open(int width = 1280) {
        page = std::make_unique<DesktopStatsWrapper>(*container, &navigator);
        page->resize(width, 860);
        page->show();
        settle();
        return *page;
    }
    // Until the data range and the bodies' reads are in.
    void settle() {
        // The data span decides whether there is a previous period, so the header can't be checked
        // before it is in. The extra turn of the loop then delivers what the result has posted.
        processEventsUntil([&] { return !container->read(statsDataDateRangeProvider).isLoading; });
        QCoreApplication::processEvents();
    }
    // Stores before it invalidates, since the rerun reads the field. The scope stays as it is.
    void setAccess(SharedLedgerAccess next) {
        access = std::move(next);
        container->invalidate(sharedLedgerAccessProvider);
        settle();
    }
    // Makes g1, named Home, the current group and enters the shared scope. The access comes first
    // so that the gate has a group to show, and one settle covers both changes.
    void goShared() {
        access = test::readyAccess({QStringLiteral("g1")}, QStringLiteral("g1"), {{QStringLiteral("g1"), QStringLiteral("Home")}});
        container->invalidate(sharedLedgerAccessProvider);
        container->setState(ledgerScopeProvider, LedgerScope::shared);
        settle();
    }
    // Writes the provider directly. The menu's handler can't serve for the custom mode, where it
    // asks for a range in a dialog before the mode changes.
    void setMode(StatsPeriodMode mode) {
        container->setState(statsPeriodModeProvider, mode);
        settle();
    }
    // Goes through the menu's handler, as a user's choice would; callers assert the pointer before
    // they use it.
    CustomPeriodDialog* openDialog() {
        page->onPeriodModeSelected(StatsPeriodMode::custom);
        return visibleDialog<CustomPeriodDialog>(*page);
    }
    // In the order of the tiles: total, number of incomes, average per day and, for a month, the
    // change from the month before. A period body has just the first three.
    static QStringList tileValues(DesktopIncomeStatsLayout* layout) {
        QStringList values;
        for (DesktopKpiTile* tile : layout->tiles()) values << tile->value()->text();
        return values;
    }

    std::shared_ptr<ScriptedLedgerStatsSource> group = std::make_shared<ScriptedLedgerStatsSource>();
    // The start state has no group; a test that wants one calls goShared or setAccess.
    SharedLedgerAccess access = SharedLedgerAccessAccountRequired{};
    RecordingNavigator navigator;
    RecordedAnalytics analytics;
    // The texts expected below are Korean, so the language holds for the fixture's whole life.
    ScopedLanguage korean{AppLanguage::Korean};
    // Declared last so that it is destroyed first: it was given a pointer to navigator.
    std::unique_ptr<DesktopStatsWrapper> page;
};

// Leads one page through the pairings, because the key is what decides: a body is kept while its
// key stays the same and replaced when the key changes.
TEST_P(DesktopStatsTabTest, EachScopeEntryTypeAndModeHasItsBodyAndViewKey) {
    DesktopStatsWrapper& tab = open();
    const StatsPeriodRange week = StatsPeriodService::resolve(StatsPeriodMode::weekly, std::nullopt, clock.now());
    const StatsPeriodRange year = StatsPeriodService::resolve(StatsPeriodMode::yearly, std::nullopt, clock.now());
    // The key spells out the range in milliseconds. A running week ends today, so it goes from the
    // start of April 14 to the end of April 16, not of Sunday the 20th.
    EXPECT_EQ(DesktopStatsWrapper::periodTreeKey(week),
              QStringLiteral("weekly-%1-%2").arg(at(2025, 4, 14).toMSecsSinceEpoch()).arg(calendar::endOfDay(QDate(2025, 4, 16)).toMSecsSinceEpoch()));
    struct Case {
        StatsPeriodMode mode;
        bool income;
        QString key;
        // The lambdas return the cast pointer, which counts as true when the body is of that
        // class.
        std::function<bool(QWidget*)> isBody;
    };
    // The monthly keys carry no date, which lets one body serve one month after another; the
    // period keys hold the range and so change with each step.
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
        setMode(c.mode);
        tab.changeEntryType(c.income);
        EXPECT_EQ(tab.bodyKey(), c.key);
        EXPECT_TRUE(c.isBody(tab.body()));
    }
    // Custom: with a range of its own, one more period key.
    container->setState(statsCustomRangeProvider, std::optional(StatsDateRange{at(2025, 3, 3), calendar::endOfDay(QDate(2025, 3, 9))}));
    setMode(StatsPeriodMode::custom);
    tab.changeEntryType(false);
    // Just the beginning is compared, as the rest depends on the range.
    EXPECT_TRUE(tab.bodyKey().startsWith(QStringLiteral("desktop-period-expense-custom-")));
    tab.changeEntryType(true);
    EXPECT_TRUE(tab.bodyKey().startsWith(QStringLiteral("desktop-period-income-custom-")));

    // The shared scope, whatever the personal mode: the gate over the group's month.
    goShared();
    for (bool income : {false, true}) {
        tab.changeEntryType(income);
        const QString key = QStringLiteral("desktop-shared-stats-g1-") + (income ? "income" : "expense");
        // The group's content may arrive later than the scope, so the key is waited for instead of
        // being read at once.
        EXPECT_TRUE(processEventsUntil([&] { return tab.bodyKey() == key; })) << tab.bodyKey().toStdString();
    }
    // Switches made in the personal scope are logged too, so it is the last entry that belongs to
    // the shared scope.
    const std::vector<Json> logged = analytics.named(QStringLiteral("stats_entry_type_changed"));
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(jsonString(logged.back()["ledger_scope"]), "shared");
    EXPECT_EQ(jsonString(logged.back()["entry_type"]), "income");
}

TEST_P(DesktopStatsTabTest, StepsKeepTheMonthlyBodyAndReplaceTheWeeklyOne) {
    // Data from early 2024 leaves earlier periods to step back to.
    addExpense(1000, at(2024, 1, 5, 12));
    DesktopStatsWrapper& tab = open();
    QWidget* monthly = tab.body();
    tab.navigatePeriod(false);
    settle();
    // The same widget now shows another month, since the monthly key has no date in it.
    EXPECT_EQ(tab.body(), monthly);
    EXPECT_EQ(tab.range()->start(), at(2025, 3, 1));
    EXPECT_EQ(static_cast<DesktopPersonalStatsContent*>(tab.body())->categoryPanel()->objectName(), QStringLiteral("category_analysis_panel"));
    ASSERT_FALSE(analytics.named(QStringLiteral("stats_month_changed")).empty());
    EXPECT_EQ(analytics.named(QStringLiteral("stats_month_changed")).back()["month"], 3);

    setMode(StatsPeriodMode::weekly);
    // Kept for its address alone: the widget may be deleted once the week changes, so it must not
    // be used after the step.
    QWidget* thisWeek = tab.body();
    const QString thisKey = tab.bodyKey();
    tab.navigatePeriod(false);
    settle();
    EXPECT_NE(tab.bodyKey(), thisKey);
    // One week before Monday, April 14.
    EXPECT_EQ(tab.range()->start(), at(2025, 4, 7));
    EXPECT_TRUE(thisWeek != tab.body());
}

// Follows one page through four openings of the dialog: a first choice, a cancel, a second choice,
// and a cancel from another mode. The event marks a change of mode, not of range, which is why the
// second choice adds none.
TEST_P(DesktopStatsTabTest, ACustomRangeIsLoggedOnceCancelKeepsItAndReopeningPrefillsIt) {
    DesktopStatsWrapper& tab = open();
    CustomPeriodDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->currentRange().has_value());
    // A chip takes effect without a further confirmation. The mode is then waited for, as the
    // dialog's result need not be in when the call returns.
    dialog->chooseChip(StatsQuickChip::last1Month);
    ASSERT_TRUE(processEventsUntil([&] { return container->read(statsPeriodModeProvider) == StatsPeriodMode::custom; }));
    const std::optional<StatsDateRange> first = container->read(statsCustomRangeProvider);
    ASSERT_TRUE(first);
    ASSERT_EQ(analytics.count(QStringLiteral("stats_period_changed")), 1);
    EXPECT_EQ(jsonString(analytics.named(QStringLiteral("stats_period_changed")).at(0)["from_period"]), "monthly");
    // The log's word for the mode is custom_range, while the body's key says custom.
    EXPECT_EQ(jsonString(analytics.named(QStringLiteral("stats_period_changed")).at(0)["to_period"]), "custom_range");
    EXPECT_TRUE(tab.bodyKey().startsWith(QStringLiteral("desktop-period-expense-custom-")));

    // Reopened (from the menu entry while custom): prefilled; Cancel keeps all.
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->currentRange(), first);
    dialog->reject();
    settle();
    EXPECT_EQ(container->read(statsPeriodModeProvider), StatsPeriodMode::custom);
    EXPECT_EQ(container->read(statsCustomRangeProvider), first);

    // Another range later logs nothing more.
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    dialog->chooseChip(StatsQuickChip::last3Months);
    // The mode is custom before and after, so it is the range that shows when the choice has
    // landed.
    ASSERT_TRUE(processEventsUntil([&] { return container->read(statsCustomRangeProvider) != first; }));
    EXPECT_EQ(analytics.count(QStringLiteral("stats_period_changed")), 1);

    // Cancel from another mode keeps that mode too.
    tab.onPeriodModeSelected(StatsPeriodMode::yearly);
    // Leaving custom is a change of mode again, which makes it two events.
    EXPECT_EQ(analytics.count(QStringLiteral("stats_period_changed")), 2);
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    // Picking custom in the menu doesn't switch the mode by itself: yearly stays until a range is
    // chosen.
    dialog->reject();
    settle();
    EXPECT_EQ(container->read(statsPeriodModeProvider), StatsPeriodMode::yearly);
}

TEST_P(DesktopStatsTabTest, NextAndTodayShowExactlyWhenTheNextPeriodHasBegun) {
    // Old enough to lie before 2025, so that the yearly mode too has an earlier period and the
    // previous button is on in all three modes.
    addExpense(1000, at(2023, 6, 5, 12));
    DesktopStatsWrapper& tab = open();
    for (StatsPeriodMode mode : {StatsPeriodMode::weekly, StatsPeriodMode::monthly, StatsPeriodMode::yearly}) {
        SCOPED_TRACE(statsPeriodModeName(mode).toStdString());
        setMode(mode);
        // At the current period next would lead into the future and today would lead nowhere, so
        // neither is offered. One step back must turn both around.
        EXPECT_FALSE(tab.nextButton()->isEnabled());
        // isHidden asks for the chip's own state, whatever its parents show, so the check doesn't
        // depend on the window being visible.
        EXPECT_TRUE(tab.todayChip()->isHidden());
        EXPECT_TRUE(tab.previousButton()->isEnabled());
        tab.navigatePeriod(false);
        settle();
        EXPECT_TRUE(tab.nextButton()->isEnabled());
        EXPECT_FALSE(tab.todayChip()->isHidden());
        tab.todayChip()->click();
        settle();
        EXPECT_FALSE(tab.nextButton()->isEnabled());
        EXPECT_TRUE(tab.todayChip()->isHidden());
    }
    // The loop ends in yearly mode, whose tooltip speaks of a period in general; in monthly mode
    // it speaks of a month.
    EXPECT_EQ(tab.previousButton()->toolTip(), QStringLiteral("이전 기간"));
    setMode(StatsPeriodMode::monthly);
    EXPECT_EQ(tab.previousButton()->toolTip(), QStringLiteral("이전 달"));
    EXPECT_EQ(tab.nextButton()->toolTip(), QStringLiteral("다음 달"));
}

TEST_P(DesktopStatsTabTest, WithoutAnyDataThereIsNoPreviousPeriodInAnyMode) {
    // An empty ledger has no first day, so no period before the current one could hold anything.
    DesktopStatsWrapper& tab = open();
    for (StatsPeriodMode mode : {StatsPeriodMode::weekly, StatsPeriodMode::monthly, StatsPeriodMode::yearly}) {
        setMode(mode);
        EXPECT_FALSE(tab.previousButton()->isEnabled()) << statsPeriodModeName(mode).toStdString();
    }
}

// The income body takes no refresh seed, so a rise renders the page again
// only when something it shows moved: here the data span's first day.
TEST_P(DesktopStatsTabTest, TheIncomeHeaderFollowsTheDataSpanThroughEachRise) {
    DesktopStatsWrapper& tab = open();
    tab.changeEntryType(true);
    settle();
    auto* body = dynamic_cast<DesktopIncomeStatsContent*>(tab.body());
    ASSERT_TRUE(body);
    const QString label = tab.periodLabel()->text();
    // Adds the row and then raises the data version by one, which is the signal for the page to
    // read again.
    const auto earn = [&](const QString& id, const QDateTime& when) {
        addIncome(id, 1000, when);
        container->setState(expenseDataVersionProvider, container->read(expenseDataVersionProvider) + 1);
        settle();
    };
    earn(QStringLiteral("april"), at(2025, 4, 10, 9));
    // April is the current month, so the span has no earlier one to go to.
    EXPECT_FALSE(tab.previousButton()->isEnabled());
    earn(QStringLiteral("march"), at(2025, 3, 10, 9));
    // The first day is now March 10, which opens March, while April's body and label stay as they
    // were.
    EXPECT_TRUE(tab.previousButton()->isEnabled());
    EXPECT_EQ(tab.body(), body);
    EXPECT_EQ(tab.periodLabel()->text(), label);
    tab.navigatePeriod(false);
    settle();
    EXPECT_EQ(tab.body(), body);
    EXPECT_EQ(body->month(), 3);
    // March holds the first day, so the way back ends here.
    EXPECT_FALSE(tab.previousButton()->isEnabled());
    EXPECT_NE(tab.periodLabel()->text(), label);
}

TEST_P(DesktopStatsTabTest, LabelsNameARunningWeekWholeAndACustomRangeAcrossYearsWithBothYears) {
    DesktopStatsWrapper& tab = open();
    setMode(StatsPeriodMode::weekly);
    // The range ends today, the 16th, but the label runs to Sunday, the 20th.
    EXPECT_EQ(tab.periodLabel()->text(), QStringLiteral("4/14 ~ 4/20"));
    // The week's label above names no year; a range over New Year has to name two.
    container->setState(statsCustomRangeProvider,
                        std::optional(StatsDateRange{at(2024, 12, 20), calendar::endOfDay(QDate(2025, 1, 10))}));
    setMode(StatsPeriodMode::custom);
    EXPECT_EQ(tab.periodLabel()->text(), QStringLiteral("2024년 12/20 ~ 2025년 1/10"));
    // A custom range has no neighbour to step to, so the arrows go away instead of being disabled.
    EXPECT_TRUE(tab.previousButton()->isHidden());
    EXPECT_TRUE(tab.nextButton()->isHidden());
    // Even a label with two years may take no more than 220 pixels of the header.
    EXPECT_LE(tab.periodLabel()->maximumWidth(), 220);
    setMode(StatsPeriodMode::monthly);
    EXPECT_EQ(tab.periodLabel()->text(), QStringLiteral("2025년 4월"));
    EXPECT_EQ(tab.periodModeMenu()->text(), QStringLiteral("월간"));
}

TEST_P(DesktopStatsTabTest, TheSharedScopeShowsTheMonthSelectorAndTheSwitchOnlyWhenTheGateIsReady) {
    DesktopStatsWrapper& tab = open();
    setMode(StatsPeriodMode::weekly);
    EXPECT_FALSE(tab.entryTypeSwitch()->isHidden());
    // Shared, but the access failed: the gate's error view, no switch.
    access = SharedLedgerAccessError{};
    container->invalidate(sharedLedgerAccessProvider);
    container->setState(ledgerScopeProvider, LedgerScope::shared);
    settle();
    // The gate decides about the switch alone. The month selector stands in for the navigator and
    // the mode menu in the shared scope whether the gate is ready or not.
    EXPECT_TRUE(tab.entryTypeSwitch()->isHidden());
    EXPECT_FALSE(tab.monthSelector()->isHidden());
    EXPECT_TRUE(tab.periodNavigator()->isHidden());
    EXPECT_TRUE(tab.periodModeMenu()->isHidden());

    goShared();
    EXPECT_FALSE(tab.entryTypeSwitch()->isHidden());
    EXPECT_FALSE(tab.monthSelector()->isHidden());
    EXPECT_TRUE(tab.periodNavigator()->isHidden());
    EXPECT_TRUE(tab.periodModeMenu()->isHidden());
    ASSERT_TRUE(processEventsUntil([&] { return tab.bodyKey() == QStringLiteral("desktop-shared-stats-g1-expense"); }));
    // In the shared scope the body is a stack with the group's content as its current page. The
    // outer cast is unchecked and rests on the key just waited for.
    auto* content = dynamic_cast<LedgerStatsContent*>(static_cast<QStackedWidget*>(tab.body())->currentWidget());
    ASSERT_TRUE(content);
    tab.monthSelector()->step(-1);
    settle();
    EXPECT_EQ(tab.monthSelector()->label()->text(), QStringLiteral("2025년 3월"));
    EXPECT_EQ(analytics.named(QStringLiteral("stats_month_changed")).back()["month"], 3);
    // Another month of the same group keeps the content.
    EXPECT_EQ(static_cast<QStackedWidget*>(tab.body())->currentWidget(), content);

    // Back to the personal ledger: the personal mode as it was.
    container->setState(ledgerScopeProvider, LedgerScope::personal);
    settle();
    EXPECT_FALSE(tab.periodNavigator()->isHidden());
    // The weekly mode set at the start outlasts the visit to the shared scope, which has no use
    // for it.
    EXPECT_EQ(tab.range()->mode(), StatsPeriodMode::weekly);
}

TEST_P(DesktopStatsTabTest, TheRefreshSeedRisesOnlyWithTheDataVersionAndReloadsThePanelOnce) {
    // The rule: only a rise from a known version counts.
    struct Rule {
        std::optional<int> previous;
        int next;
        bool rises;
    };
    for (const Rule& r : {Rule{4, 5, true}, Rule{std::nullopt, 5, false}, Rule{5, 4, false}, Rule{5, 5, false}})
        EXPECT_EQ(DesktopStatsWrapper::raisesRefreshSeed(r.previous, r.next), r.rises) << r.next;

    // The first load has starts of its own, so the panel's later counts are taken relative to the
    // number found once the page has settled.
    DesktopStatsWrapper& tab = open();
    auto* body = dynamic_cast<DesktopPersonalStatsContent*>(tab.body());
    ASSERT_TRUE(body);
    DesktopCategoryAnalysisPanel* panel = body->categoryPanel();
    const int starts = panel->reviewStarts();
    EXPECT_EQ(tab.refreshSeed(), 0);
    const int version = container->read(expenseDataVersionProvider);
    // One raise must give one step of the seed and one more start in the same body. Two starts
    // would mean that the panel reads the same data twice.
    container->setState(expenseDataVersionProvider, version + 1);
    settle();
    EXPECT_EQ(tab.refreshSeed(), 1);
    EXPECT_EQ(tab.body(), body);
    EXPECT_EQ(panel->reviewStarts(), starts + 1);
    // A decrease leaves the seed and the panel alone.
    container->setState(expenseDataVersionProvider, version);
    settle();
    EXPECT_EQ(tab.refreshSeed(), 1);
    EXPECT_EQ(panel->reviewStarts(), starts + 1);
    // A hidden page catches up once when it is shown again.
    tab.hide();
    // The last known version is the lower one again, so this is a jump of two. It still counts as
    // one rise, and it waits until the page is shown.
    container->setState(expenseDataVersionProvider, version + 2);
    EXPECT_EQ(tab.refreshSeed(), 1);
    tab.show();
    settle();
    EXPECT_EQ(tab.refreshSeed(), 2);
    EXPECT_EQ(panel->reviewStarts(), starts + 2);
    // A page that is gone listens no more.
    page.reset();
    // There is nothing to compare: the point is that the change finds no listener left behind that
    // would reach into the deleted page.
    container->setState(expenseDataVersionProvider, version + 3);
    QCoreApplication::processEvents();
}

TEST_P(DesktopStatsTabTest, NavigationMovesTheModesAnchorAndLogsOnlyMonthlySteps) {
    DesktopStatsWrapper& tab = open();
    // Not for the custom mode: its provider is null, as the next check shows, and the pointer is
    // dereferenced here.
    const auto anchorOf = [&](StatsPeriodMode mode) { return container->read(*DesktopStatsWrapper::anchorProviderFor(mode)); };
    EXPECT_EQ(DesktopStatsWrapper::anchorProviderFor(StatsPeriodMode::custom), nullptr);
    // An anchor without a value means the current period, before as well as after the act. The
    // last field is the year and month of the expected event, or empty when none may come.
    struct Case {
        const char* what;
        StatsPeriodMode mode;
        std::optional<QDateTime> anchor;  // before
        std::function<void()> act;
        std::optional<QDateTime> want;  // after
        std::optional<std::pair<int, int>> logged;
    };
    const auto next = [&] { tab.navigatePeriod(true); };
    const auto previous = [&] { tab.navigatePeriod(false); };
    const auto today = [&] { tab.resetToCurrentPeriod(); };
    // Next doesn't move from the current period. From March 1, 2024, back gives February 1 and
    // logs 2024 and 2; today clears the anchor and, in monthly mode, logs the month it lands on,
    // 2025 and 4. The ledger is empty, so navigatePeriod steps back even without earlier data.
    const std::vector<Case> cases = {
        {"next on the current week", StatsPeriodMode::weekly, std::nullopt, next, std::nullopt, std::nullopt},
        {"next on the current month", StatsPeriodMode::monthly, std::nullopt, next, std::nullopt, std::nullopt},
        {"next on the current year", StatsPeriodMode::yearly, std::nullopt, next, std::nullopt, std::nullopt},
        {"previous from March 2024", StatsPeriodMode::monthly, at(2024, 3, 1), previous, at(2024, 2, 1), std::pair(2024, 2)},
        {"next from March 2024", StatsPeriodMode::monthly, at(2024, 3, 1), next, at(2024, 4, 1), std::pair(2024, 4)},
        {"today in weekly mode", StatsPeriodMode::weekly, at(2025, 3, 3), today, std::nullopt, std::nullopt},
        {"today in yearly mode", StatsPeriodMode::yearly, at(2023, 1, 1), today, std::nullopt, std::nullopt},
        {"today in monthly mode", StatsPeriodMode::monthly, at(2024, 3, 1), today, std::nullopt, std::pair(2025, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the mode, so the mode comes up on this anchor and not on one left by an
        // earlier case.
        container->setState(*DesktopStatsWrapper::anchorProviderFor(c.mode), c.anchor);
        setMode(c.mode);
        // The cases share one log, so each counts from what is already there.
        const int before = analytics.count(QStringLiteral("stats_month_changed"));
        c.act();
        settle();
        EXPECT_EQ(anchorOf(c.mode), c.want);
        const std::vector<Json> logged = analytics.named(QStringLiteral("stats_month_changed"));
        ASSERT_EQ(int(logged.size()), before + (c.logged ? 1 : 0));
        if (c.logged) {
            EXPECT_EQ(logged.back()["year"], c.logged->first);
            EXPECT_EQ(logged.back()["month"], c.logged->second);
        }
    }

    // The custom mode has no anchor: both leave every holder and log nothing.
    container->setState(statsMonthlyAnchorProvider, std::optional(at(2024, 3, 1)));
    container->setState(statsCustomRangeProvider, std::optional(StatsDateRange{at(2025, 3, 3), calendar::endOfDay(QDate(2025, 3, 9))}));
    setMode(StatsPeriodMode::custom);
    const int logged = analytics.count(QStringLiteral("stats_month_changed"));
    // A copy, to be compared with the page's range after the three calls.
    const StatsPeriodRange shown = *tab.range();
    for (bool forward : {false, true}) tab.navigatePeriod(forward);
    tab.resetToCurrentPeriod();
    settle();
    EXPECT_EQ(*tab.range(), shown);
    EXPECT_EQ(anchorOf(StatsPeriodMode::monthly), at(2024, 3, 1));
    EXPECT_EQ(analytics.count(QStringLiteral("stats_month_changed")), logged);
}

TEST_P(DesktopStatsTabTest, ThePeriodArrowsAnswerTheKeysWhileTheNavigatorHasFocus) {
    addExpense(1000, at(2024, 1, 5, 12));
    DesktopStatsWrapper& tab = open();
    QWidget* nav = tab.periodNavigator();
    QTest::keyClick(nav, Qt::Key_Right);  // the current month: nowhere to go
    EXPECT_EQ(tab.range()->start(), at(2025, 4, 1));
    QTest::keyClick(nav, Qt::Key_Left);
    settle();
    EXPECT_EQ(tab.range()->start(), at(2025, 3, 1));
    // Sent to the button this time, not to the navigator around it: a button with the focus must
    // not swallow the keys.
    QTest::keyClick(tab.previousButton(), Qt::Key_PageUp);
    settle();
    EXPECT_EQ(tab.range()->start(), at(2025, 2, 1));
    // Page Up goes back and Page Down goes forward, as Left and Right do.
    QTest::keyClick(nav, Qt::Key_PageDown);
    settle();
    EXPECT_EQ(tab.range()->start(), at(2025, 3, 1));
    // Strong focus comes by Tab and by click; without focus the keys would not reach the navigator
    // at all.
    EXPECT_EQ(nav->focusPolicy(), Qt::StrongFocus);
}

TEST_P(DesktopStatsTabTest, SharedBodiesAreKeyedByGroupAndEntryTypeAndFollowTheMonths) {
    DesktopStatsWrapper& tab = open();
    tab.changeEntryType(true);
    // Logged while the scope is still personal. The income choice then carries over into the
    // shared scope, whose first key below already ends in income.
    EXPECT_EQ(jsonString(analytics.named(QStringLiteral("stats_entry_type_changed")).back()["ledger_scope"]), "personal");
    goShared();
    ASSERT_TRUE(processEventsUntil([&] { return tab.bodyKey() == QStringLiteral("desktop-shared-stats-g1-income"); }));
    // The stack stays while the months change, so the pointer may be kept for those steps. After a
    // change of group tab.body() has to be asked again.
    auto* stack = static_cast<QStackedWidget*>(tab.body());
    QWidget* content = stack->currentWidget();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->objectName(), QStringLiteral("desktop-shared-stats-g1-income"));
    // The report inside the content is named by entry type and group as well, with no month in it,
    // so it can stay through the step to March.
    EXPECT_TRUE(content->findChild<QWidget*>(QStringLiteral("monthly-income-g1")));
    EXPECT_EQ(tab.monthSelector()->label()->text(), QStringLiteral("2025년 4월"));
    // The selector is at the current month, so there is no next one until the step back.
    EXPECT_FALSE(tab.monthSelector()->nextButton()->isEnabled());

    tab.monthSelector()->previousButton()->click();
    settle();
    EXPECT_EQ(stack->currentWidget(), content);
    auto* ledger = dynamic_cast<LedgerStatsContent*>(content);
    ASSERT_TRUE(ledger);
    EXPECT_EQ(ledger->body()->objectName(), QStringLiteral("monthly-income-g1"));
    EXPECT_TRUE(tab.monthSelector()->nextButton()->isEnabled());
    EXPECT_FALSE(tab.monthSelector()->todayChip()->isHidden());

    // Another group: a fresh body of its own key.
    const QPointer<QWidget> old(content);
    // Makes g2 the current group while g1 stays in the list, so the change of body comes from the
    // current group and not from a lost one.
    setAccess(test::readyAccess({QStringLiteral("g1"), QStringLiteral("g2")}, QStringLiteral("g2")));
    ASSERT_TRUE(processEventsUntil([&] { return tab.bodyKey() == QStringLiteral("desktop-shared-stats-g2-income"); }));
    EXPECT_NE(static_cast<QStackedWidget*>(tab.body())->currentWidget(), old.data());
    EXPECT_TRUE(tab.body()->findChild<QWidget*>(QStringLiteral("monthly-income-g2")));
    // Expenses of that group: the monthly report's key.
    tab.changeEntryType(false);
    ASSERT_TRUE(processEventsUntil([&] { return tab.bodyKey() == QStringLiteral("desktop-shared-stats-g2-expense"); }));
    EXPECT_TRUE(tab.body()->findChild<QWidget*>(QStringLiteral("monthly-expense-g2")));
    EXPECT_EQ(jsonString(analytics.named(QStringLiteral("stats_entry_type_changed")).back()["ledger_scope"]), "shared");
    EXPECT_EQ(jsonString(analytics.named(QStringLiteral("stats_entry_type_changed")).back()["entry_type"]), "expense");
}

// The header row of both scopes, under screenshots/stats_tab: the personal
// period navigator and the shared month selector, in the three languages.
TEST_P(DesktopStatsTabTest, RendersThePersonalAndSharedHeadersInEveryLanguage) {
    // The file names carry no zone, so a run in another zone would overwrite the same pictures.
    if (std::string(GetParam()) != "Asia/Seoul") GTEST_SKIP() << "one zone is enough for pictures";
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/stats_tab"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [language, code] : kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        // The pass before ended in the shared scope, so the personal header needs the scope set
        // back first.
        container->setState(ledgerScopeProvider, LedgerScope::personal);
        // A past month, so that the today chip is in the picture as well.
        container->setState(statsMonthlyAnchorProvider, std::optional(at(2025, 3, 1)));
        DesktopStatsWrapper& tab = open(1180);
        const auto shoot = [&](const QString& name) {
            // The menu is hidden in the shared scope and the selector takes its place. The visible
            // one gives the lower edge of the header row, and 24 more pixels go with it.
            const QRect header = tab.periodModeMenu()->isHidden() ? tab.monthSelector()->geometry() : tab.periodModeMenu()->geometry();
            const QImage shot = tab.grab(QRect(0, 0, tab.width(), header.bottom() + 24)).toImage();
            ASSERT_TRUE(shot.save(QStringLiteral("%1/header_%2_%3.png").arg(folder, name, QString::fromLatin1(code))));
            // The header only: the body's amounts are in won, the fixture's currency.
            if (language == AppLanguage::Korean) return;
            // A hidden part may hold texts that are not in the picture, so it is passed over.
            for (QWidget* part : {static_cast<QWidget*>(tab.ledgerChooser()), tab.entryTypeSwitch(), tab.periodNavigator(),
                                  static_cast<QWidget*>(tab.periodModeMenu()), static_cast<QWidget*>(tab.monthSelector())})
                if (!part->isHidden()) EXPECT_EQ(koreanOutsideUserData(*part, {QStringLiteral("Home")}), QStringList()) << code;
        };
        shoot(QStringLiteral("personal"));
        goShared();
        // Brings the shared header to March too, so both pictures show a month with a way forward
        // and back to today.
        tab.changeSelectedMonth(2025, 3);
        ASSERT_TRUE(processEventsUntil([&] { return tab.bodyKey() == QStringLiteral("desktop-shared-stats-g1-expense"); }));
        settle();
        shoot(QStringLiteral("shared"));
        container->setState(statsMonthlyAnchorProvider, std::optional<QDateTime>());
    }
}

// Day, week and month bounds are local times, so each test above runs once in each zone of
// kStatsZones.
INSTANTIATE_TEST_SUITE_P(Zones, DesktopStatsTabTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

// The income bodies on their own, on the same ledger file.
class DesktopIncomeBodiesTest : public DesktopStatsTabTest {
protected:
    // The layout belongs to monthlyBody and goes with it, so a second call makes the pointer from
    // the first one invalid. Returning after the load lets callers look at the tiles and the panel
    // at once.
    DesktopIncomeStatsLayout* monthly(int year, int month, int width = 1200) {
        monthlyBody = std::make_unique<DesktopIncomeStatsContent>(*container, year, month, &navigator);
        monthlyBody->resize(width, 900);
        monthlyBody->show();
        processEventsUntil([&] { return !monthlyBody->layoutView()->isLoading(); });
        QCoreApplication::processEvents();
        return monthlyBody->layoutView();
    }
    // Works as monthly does, for a period body. The two are held apart, so one of each kind may
    // exist at the same time, but a new period also replaces the one before.
    DesktopIncomeStatsLayout* period(const StatsPeriodRange& range) {
        periodBody = std::make_unique<DesktopPeriodIncomeStatsContent>(*container, range, &navigator);
        periodBody->resize(1200, 900);
        periodBody->show();
        processEventsUntil([&] { return !periodBody->layoutView()->isLoading(); });
        QCoreApplication::processEvents();
        return periodBody->layoutView();
    }
    // The bodies refer to the container, so they go before the base has its turn.
    void TearDown() override {
        monthlyBody.reset();
        periodBody.reset();
        DesktopStatsTabTest::TearDown();
    }
    std::unique_ptr<DesktopIncomeStatsContent> monthlyBody;
    std::unique_ptr<DesktopPeriodIncomeStatsContent> periodBody;
};

TEST_P(DesktopIncomeBodiesTest, TheCurrentMonthLeavesOutTomorrowAndAveragesOverTheDaysSoFar) {
    // 16000 over the 16 days up to today is 1000 a day, and March had 16000 too, a change of 0.
    // With tomorrow's 5000 counted, the tiles would read 21000 and 2 incomes.
    addIncome(QStringLiteral("a"), 16000, at(2025, 4, 10, 9));
    addIncome(QStringLiteral("b"), 5000, at(2025, 4, 17, 9));  // tomorrow
    addIncome(QStringLiteral("c"), 16000, at(2025, 3, 5, 9));
    DesktopIncomeStatsLayout* layout = monthly(2025, 4);
    // 16 days, today included; March had as much: +0 and rising.
    EXPECT_EQ(tileValues(layout), (QStringList{"+16,000원", "1건", "+1,000원", "+0원"}));
    // No change at all is drawn as rising.
    EXPECT_EQ(layout->tiles().at(3)->iconName(), QStringLiteral("trending_up"));
    auto* panel = qobject_cast<QWidget*>(layout->panel());
    ASSERT_TRUE(panel);
    EXPECT_EQ(static_cast<DesktopIncomeCategoryPanel*>(panel)->rows().size(), 1);
    ASSERT_TRUE(layout->chartCard());
}

TEST_P(DesktopIncomeBodiesTest, APastMonthAveragesOverItsLengthByCalendarDays) {
    // November in New York has a 25-hour day: still 30 days. March a 23-hour one: 31.
    struct Case {
        int year, month;
        double amount;
        QString average;
    };
    // Each amount is 100 times the days of its month. March 2025 has 743 hours in New York;
    // counted in full 24-hour days that is 30, and 3100 would give 103 instead of 100.
    const std::vector<Case> cases = {{2024, 11, 3000, "+100원"}, {2025, 3, 3100, "+100원"}, {2025, 2, 2800, "+100원"}};
    // All the rows are in before the first body reads, so no data version has to be raised between
    // the cases.
    for (const Case& c : cases) addIncome(QStringLiteral("m%1").arg(c.month), c.amount, at(c.year, c.month, 3, 12));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        DesktopIncomeStatsLayout* layout = monthly(c.year, c.month);
        ASSERT_EQ(layout->tiles().size(), 4);
        EXPECT_EQ(layout->tiles().at(2)->value()->text(), c.average);
    }
}

TEST_P(DesktopIncomeBodiesTest, AMonthWithoutIncomesAfterOneWithThemShowsTheDropInAmber) {
    addIncome(QStringLiteral("a"), 50000, at(2025, 3, 5, 9));
    DesktopIncomeStatsLayout* layout = monthly(2025, 4);
    // April has nothing and March 50000, so the change is the full 50000 downwards. Total and
    // average are shown as plain zeros, not left empty.
    EXPECT_EQ(tileValues(layout), (QStringList{"+0원", "0건", "+0원", "-50,000원"}));
    EXPECT_EQ(layout->tiles().at(3)->iconName(), QStringLiteral("trending_down"));
    EXPECT_EQ(layout->tiles().at(3)->colour(), QColor::fromRgba(0xFFF59E0B));
    auto* panel = static_cast<DesktopIncomeCategoryPanel*>(layout->panel());
    EXPECT_TRUE(panel->rows().isEmpty());
    // A text takes the place of the missing rows.
    EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("income_panel_empty")));
    EXPECT_FALSE(panel->compareSwitch()->isHidden());  // March has incomes to compare with
}

TEST_P(DesktopIncomeBodiesTest, ATotalOfZeroGivesEveryShareZero) {
    // A single income of 0.4 counts as a total of zero. Divided by itself it would be 100 percent;
    // the share is 0.0 instead, and the row is still shown.
    addIncome(QStringLiteral("a"), 0.4, at(2025, 4, 2, 9));
    DesktopIncomeStatsLayout* layout = monthly(2025, 4);
    auto* panel = static_cast<DesktopIncomeCategoryPanel*>(layout->panel());
    ASSERT_EQ(panel->rows().size(), 1);
    EXPECT_EQ(panel->rows().at(0)->share(), 0.0);
    EXPECT_EQ(panel->rows().at(0)->sideLabel()->text(), QStringLiteral("0.0%"));
}

TEST_P(DesktopIncomeBodiesTest, PeriodBodiesAverageOverElapsedDaysAndOfferNoCompareSwitch) {
    addIncome(QStringLiteral("a"), 3000, at(2025, 4, 14, 9));
    addIncome(QStringLiteral("b"), 26000, at(2025, 3, 20, 9));
    const StatsPeriodRange week = StatsPeriodService::resolve(StatsPeriodMode::weekly, std::nullopt, clock.now());
    DesktopIncomeStatsLayout* layout = period(week);
    // Three tiles, since a period body shows no change from a month before.
    EXPECT_EQ(tileValues(layout), (QStringList{"+3,000원", "1건", "+1,000원"}));  // Monday to today: 3 days
    ASSERT_TRUE(layout->chartCard());
    EXPECT_TRUE(static_cast<DesktopIncomeCategoryPanel*>(layout->panel())->compareSwitch()->isHidden());

    const StatsPeriodRange year = StatsPeriodService::resolve(StatsPeriodMode::yearly, std::nullopt, clock.now());
    // Replaces the week's body, and with it the layout used above.
    layout = period(year);
    // January to March have 90 days and April 16 so far, which makes 106. 29000 over 106 is 273.58
    // and shows as 273: the fraction is cut off, not rounded.
    EXPECT_EQ(tileValues(layout), (QStringList{"+29,000원", "2건", "+273원"}));  // 106 days
    EXPECT_EQ(year.elapsedDays(), 106);

    const StatsPeriodRange custom = StatsPeriodService::customRange(at(2025, 3, 1), at(2025, 3, 31), clock.now());
    layout = period(custom);
    // A custom range shows tiles and panel but no chart, so chartCard is null here and code that
    // takes the card must allow for it.
    EXPECT_EQ(layout->chartCard(), nullptr);
    EXPECT_EQ(tileValues(layout).first(), QStringLiteral("+26,000원"));
    EXPECT_TRUE(static_cast<DesktopIncomeCategoryPanel*>(layout->panel())->compareSwitch()->isHidden());
}

TEST_P(DesktopIncomeBodiesTest, TheLayoutSwitchesAt760And900Pixels) {
    addIncome(QStringLiteral("a"), 3000, at(2025, 4, 14, 9));
    DesktopIncomeStatsLayout* layout = monthly(2025, 4);
    struct Case {
        int width;
        bool oneRow, sideBySide;
    };
    // Each limit belongs to the wider arrangement: at 759 the tiles are not yet in one row, at 760
    // they are, and the cards stand side by side from 900 on.
    for (const Case& c : std::vector<Case>{{759, false, false}, {760, true, false}, {899, true, false}, {900, true, true}}) {
        SCOPED_TRACE(c.width);
        // The layout itself is resized, not the body around it, so the width in the table is
        // exactly the one it decides by.
        layout->resize(c.width, 900);
        EXPECT_EQ(layout->tilesInOneRow(), c.oneRow);
        EXPECT_EQ(layout->cardsSideBySide(), c.sideBySide);
    }
}

TEST_P(DesktopIncomeBodiesTest, AKnownCategoryRowOpensItsIncomeSearch) {
    addIncome(QStringLiteral("a"), 3000, at(2025, 4, 14, 9));  // a category that no longer exists
    // Inserted directly, because this income needs a category that exists. At 5000 it is the
    // larger of the two and takes the first row.
    db->insert(QStringLiteral("incomes"), Row{{"id", QStringLiteral("b")}, {"amount", 5000.0}, {"category_id", QStringLiteral("income_salary")},
                                              {"date", at(2025, 4, 15, 9).toMSecsSinceEpoch()}});
    DesktopIncomeStatsLayout* layout = monthly(2025, 4);
    auto* panel = static_cast<DesktopIncomeCategoryPanel*>(layout->panel());
    // Two rows alone are not enough to wait for: the first must also know its category, which is
    // what makes it clickable.
    ASSERT_TRUE(processEventsUntil([&] { return panel->rows().size() == 2 && panel->rows().at(0)->isClickable(); }));
    // An income whose category is gone goes under the general name for the rest, and its row leads
    // nowhere.
    EXPECT_EQ(panel->rows().at(1)->nameLabel()->text(), QStringLiteral("기타"));
    // Rows of an earlier render are out of sight, though deleted only later.
    int shownRows = 0;
    for (QWidget* row : panel->findChildren<QWidget*>(QStringLiteral("income_category_row"))) shownRows += row->isVisibleTo(panel) ? 1 : 0;
    EXPECT_EQ(shownRows, 2);
    EXPECT_FALSE(panel->rows().at(1)->isClickable());
    DesktopIncomeCategoryRow* row = panel->rows().at(0);
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_EQ(navigator.pushed.size(), 1);
    // Beginning and category are checked apart, so the values after cycleStart are left open.
    EXPECT_TRUE(navigator.pushed.at(0).startsWith(QStringLiteral("/expense/search?autoFocus=false&mode=income&cycleStart=")));
    EXPECT_TRUE(navigator.pushed.at(0).contains(QStringLiteral("categoryIds=income_salary")));
}

// A save sets the body's figures in place where it can; what it then shows
// is what a body built afresh on the same incomes shows, pixel for pixel.
TEST_P(DesktopIncomeBodiesTest, ASaveShowsWhatANewBodyShows) {
    struct Case {
        const char* name;
        bool compareOn;          // the switch on before the save
        bool switchedOff;        // on and off again before the save
        const char* category;    // of the saved income
    };
    const std::vector<Case> cases = {
        {"more of a shown category", false, false, "income_salary"},
        {"compared with the month before", true, false, "income_salary"},
        {"a category not shown yet", false, false, "income_side"},
        {"after the comparison was turned off", false, true, "income_salary"},
    };
    const auto earn = [&](const QString& id, double amount, const QDateTime& when, const char* category) {
        db->insert(QStringLiteral("incomes"), Row{{"id", id}, {"amount", amount}, {"category_id", QString::fromLatin1(category)},
                                                  {"date", when.toMSecsSinceEpoch()}});
    };
    const auto chartOf = [](DesktopIncomeStatsLayout* layout) -> StatsStackedBarChart* {
        // By name: the chart has no meta-object of its own.
        QWidget* card = layout->chartCard();
        return card ? static_cast<StatsStackedBarChart*>(card->findChild<QWidget*>(QStringLiteral("stats_stacked_bar_chart"))) : nullptr;
    };
    // A picture taken during the load or the chart's animation would differ from a later one on
    // the same data, so both must be over before pixels are compared.
    const auto settled = [&](DesktopIncomeStatsLayout* layout) {
        StatsStackedBarChart* chart = chartOf(layout);
        return !layout->isLoading() && chart && chart->shown() == StatsStackedBarChart::Shown::chart && !chart->canvas()->isAnimating();
    };
    // Clicks just where the state differs, since a click toggles. The rows may follow later than
    // the switch, so the first row's badge is waited for as well.
    const auto setCompare = [&](DesktopIncomeCategoryPanel* panel, bool on) {
        if (panel->compareSwitch()->isChecked() != on) panel->compareSwitch()->click();
        ASSERT_TRUE(processEventsUntil([&] {
            return panel->compareSwitch()->isChecked() == on && !panel->rows().isEmpty() && panel->rows().at(0)->showsBadge() == on;
        }));
    };
    const auto raiseVersion = [&] { container->setState(expenseDataVersionProvider, container->read(expenseDataVersionProvider) + 1); };
    // Becomes part of the ids, so they differ from case to case and the saved income gets one of
    // its own.
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one ledger. Each starts again from 50000 in April and 40000 in March,
        // and the raised version keeps figures read for the case before from being used.
        db->execute(QStringLiteral("DELETE FROM incomes"));
        earn(QStringLiteral("before-%1").arg(saved), 50000, at(2025, 4, 3, 9), "income_salary");
        earn(QStringLiteral("march-%1").arg(saved), 40000, at(2025, 3, 3, 9), "income_salary");
        raiseVersion();
        DesktopIncomeStatsLayout* layout = monthly(2025, 4);
        ASSERT_TRUE(processEventsUntil([&] { return settled(layout); }));
        auto* panel = static_cast<DesktopIncomeCategoryPanel*>(layout->panel());
        // After on and off again the panel must look like one on which the comparison is off from
        // the start; leftovers of the badges would show in the pixels.
        if (c.compareOn || c.switchedOff) setCompare(panel, true);
        if (c.switchedOff) setCompare(panel, false);
        // Lets the rows finish the changes made so far, so that what follows comes from the save
        // alone.
        QTest::qWait(DesktopIncomeCategoryRow::kChangeMs + 50);
        // Stands at 50,000 before the save and at 62,345 after it. That change of text is the sign
        // that the save has reached the tiles.
        const QString shown = layout->tiles().first()->value()->text();
        earn(QStringLiteral("saved-%1").arg(++saved), 12345, at(2025, 4, 15, 9), c.category);
        raiseVersion();
        ASSERT_TRUE(processEventsUntil([&] { return layout->tiles().first()->value()->text() != shown && settled(layout); }));
        QCoreApplication::processEvents();
        // The same panel as before, so the figures were set in place and the body was not rebuilt.
        EXPECT_EQ(layout->panel(), panel);
        // Taken now, because the next call of monthly replaces monthlyBody, and layout and panel
        // go with it.
        const QImage afterSave = monthlyBody->grab().toImage();

        DesktopIncomeStatsLayout* fresh = monthly(2025, 4);
        ASSERT_TRUE(processEventsUntil([&] { return settled(fresh); }));
        QCoreApplication::processEvents();
        // Both bodies have the same size, incomes and comparison setting; the fresh one just never
        // had a save to take in, so any difference comes from the update in place.
        EXPECT_TRUE(monthlyBody->grab().toImage() == afterSave);
        // The comparison setting outlives a body, as the fresh one must come up with it to match.
        // It is turned off here so that the next case starts without it.
        setCompare(static_cast<DesktopIncomeCategoryPanel*>(fresh->panel()), false);
    }
}

// Deriving from a fixture doesn't bring its tests along, so this suite runs the income body tests
// alone, again once per zone.
INSTANTIATE_TEST_SUITE_P(Zones, DesktopIncomeBodiesTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
