/*
 * Checks the parts below the report's status card: spending breakdown, heatmap, category rows,
 * budget selector and custom periods, together with the route and heatmap-day helpers behind them.
 * The fixture's source answers the report's load, and the screen then makes a separate
 * getPeriodSpending request for the breakdown, so settle() alternates between releasing answers
 * and handling events. Tests tap widgets found by name, collect the routes the screen emits, and
 * count source calls to show what is requested again and what is reused.
 */
#include "features/budget/presentation/desktop/budget_report_screen.h"

#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/budget/presentation/budget_heatmap_days.h"
#include "features/budget/presentation/budget_report_breakdown.h"
#include "features/budget/presentation/budget_report_links.h"
#include "features/budget/presentation/budget_report_loader.h"
#include "features/budget/presentation/budget_report_source_provider.h"
#include "features/budget/presentation/desktop/budget_report_custom_sections.h"
#include "features/budget/presentation/desktop/budget_report_widgets.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/stats/presentation/widgets/cycle_heatmap_widget.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "support/scoped_time_zone.h"
#include "theme/app_theme.h"

#include "budget_test_env.h"
#include "deferred_report_source.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::at;
using test::textOf;
using test::monthCycle;
using test::lastMoment;
using test::ok;

// Repeated because handling one event can post another or replace widgets. Deferred deletes are
// sent by hand, since processEvents does not deliver them here, and findChild could otherwise
// still find a replaced widget.
void settleEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class BudgetReportSectionsTest : public ::testing::Test {
protected:
    BudgetReportSectionsTest() {
        AppTheme::apply(*qApp, false);
        source->cycles = ok(QList<BudgetCycle>{monthCycle(2025, 3), monthCycle(2025, 4)});
        source->review = [](const BudgetCycle&) {
            MonthlyReviewEntity review;
            // The spent 120000 equals the sum of the two categories below and also that of the two
            // days, so the sections agree with each other.
            review.totalBudget = 300000;
            review.totalSpent = 120000;
            return Result<MonthlyReviewEntity>(ok(review));
        };
        CustomBudgetPeriodSpending spending;
        // The second id contains the characters that separate query parameters, so a route built
        // without encoding would come apart.
        spending.categorySpends = {{QStringLiteral("food"), 80000, 0.6667}, {QStringLiteral("a&b=c"), 40000, 0.3333}};
        spending.dailySpends = {{QDate(2025, 4, 2).startOfDay(), 80000}, {QDate(2025, 4, 9).startOfDay(), 40000}};
        source->spending = ok(spending);
    }
    // Lets every load and the breakdown request run to their end.
    void settle() {
        // The breakdown is requested only once the report's load has got far enough, so its answer
        // needs a release in a later round. With a single round the sections could still be
        // waiting.
        for (int round = 0; round < 4; ++round) {
            source->releaseAll();
            settleEvents();
        }
    }
    // Gives null for a missing row, and the tests call the result directly, so the name must exist
    // on the screen.
    TappableRow* row(QWidget& root, const QString& name) { return root.findChild<TappableRow*>(name); }

    // Stays empty unless a test connects the screen's routeOpened to it.
    std::vector<QString> routes;
    test::ScopedLanguage english{AppLanguage::English};
    FakeClock clock{QDateTime(QDate(2025, 4, 15), QTime(12, 0))};
    std::shared_ptr<test::DeferredReportSource> source = std::make_shared<test::DeferredReportSource>();
    ProviderContainer container{std::vector<Override>{
        budgetReportSourceProvider.overrideWith(
            [this](Ref&, const LedgerRef&) -> QCoro::Task<std::shared_ptr<BudgetReportSource>> {
                std::shared_ptr<BudgetReportSource> shared = source;
                co_return shared;
            }),
        dashboardViewModelProvider.overrideWith([](Ref&) { return std::make_shared<DashboardViewModel>(DashboardServices{}); }),
        currencyFormatterProvider.overrideWithValue(
            std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW"))))}};
};

TEST_F(BudgetReportSectionsTest, OneBreakdownPerKeyAcrossRepaintsAndAFreshOneAfterADataRise) {
    BudgetReportScreen screen(container, nullptr, {.embedded = true});
    settle();
    EXPECT_EQ(source->calls.value("getPeriodSpending"), 1);
    ASSERT_TRUE(screen.findChild<CycleHeatmapWidget*>());
    EXPECT_TRUE(screen.findChild<QWidget*>("budget_report_category_spending_row_food"));
    // Repaints (a period of the dashboard, a period change) ask for nothing new.
    for (int i = 0; i < 3; ++i) screen.loader().selectCustomPeriod(std::nullopt);
    settle();
    // The repaints above reuse the breakdown already held for the same key.
    EXPECT_EQ(source->calls.value("getPeriodSpending"), 1);

    // New data makes the held breakdown stale although budget and cycle are the same, so the count
    // goes from 1 to 2.
    container.updateState(expenseDataVersionProvider, [](int version) { return version + 1; });
    settle();
    EXPECT_EQ(source->calls.value("getPeriodSpending"), 2);
}

TEST_F(BudgetReportSectionsTest, AFailedBreakdownDropsTheHeatmapUntilARefreshAsksAgain) {
    source->spending = Failure("spending down");
    BudgetReportScreen screen(container, nullptr, {.embedded = true});
    settle();
    EXPECT_EQ(source->calls.value("getPeriodSpending"), 1);
    EXPECT_FALSE(screen.findChild<CycleHeatmapWidget*>());
    // A failure ends the waiting, so neither the heatmap nor its loading placeholder remains, and
    // the category section falls back to its empty text.
    EXPECT_FALSE(screen.findChild<QWidget*>("budget_report_heatmap_loading"));
    EXPECT_EQ(textOf(screen, "budget_report_category_spending_empty"), "No spending in this period");
    screen.loader().selectCustomPeriod(std::nullopt);  // a repaint does not retry
    settle();
    // The failed answer is remembered like a good one. Otherwise every repaint would send another
    // request.
    EXPECT_EQ(source->calls.value("getPeriodSpending"), 1);

    // An explicit refresh does ask again, even though the source still fails.
    screen.refresh();
    settle();
    EXPECT_EQ(source->calls.value("getPeriodSpending"), 2);
}

TEST_F(BudgetReportSectionsTest, CategoryRowsOpenTheirSearchesWithEncodedIds) {
    source->included = ok(std::optional<QSet<QString>>{QSet<QString>{QStringLiteral("food"), QStringLiteral("a&b=c")}});
    CategoryBudgetEntity food = CategoryBudgetEntity::of(QStringLiteral("food"), QStringLiteral("Food"), {}, 100000, 80000);
    CategoryBudgetEntity odd = CategoryBudgetEntity::of(QStringLiteral("a&b=c"), QStringLiteral("Odd"), {}, 100000, 10000);
    // Has spending of 500 but a budget of 0, so it gets no row among the category budgets.
    CategoryBudgetEntity unset = CategoryBudgetEntity::of(QStringLiteral("misc"), QStringLiteral("Misc"), {}, 0, 500);
    source->categoryBudgets = ok(QList<CategoryBudgetEntity>{food, odd, unset});
    test::RecordedAnalytics analytics;
    // The # in the group id would start a URL fragment if left as it is; the routes below expect
    // %23.
    BudgetReportScreen screen(container, nullptr, {.ledger = LedgerRef::shared(QStringLiteral("g#1")), .embedded = true});
    QObject::connect(&screen, &BudgetReportScreen::routeOpened, [this](const QString& route) { routes.push_back(route); });
    settle();
    EXPECT_FALSE(screen.findChild<QWidget*>("budget_report_category_budget_row_misc"));

    // The order of these taps fixes the indexes used below: 0 and 1 are spending rows, 2 and 3
    // budget rows.
    row(screen, "budget_report_category_spending_row_food")->tap();
    row(screen, "budget_report_category_spending_row_a&b=c")->tap();
    row(screen, "budget_report_category_budget_row_food")->tap();
    row(screen, "budget_report_category_budget_row_a&b=c")->tap();
    // The whole of April, from its first midnight to its last millisecond, with the colons
    // encoded. Spending rows put this before autoFocus and budget rows put it at the end, so the
    // expected strings differ in order.
    const QString span = "cycleStart=2025-04-01T00%3A00%3A00.000&cycleEnd=2025-04-30T23%3A59%3A59.999";
    ASSERT_EQ(routes.size(), 4u);
    EXPECT_EQ(routes[0], "/expense/search?categoryIds=food&" + span + "&autoFocus=false&groupId=g%231");
    // The & becomes %26 and the = becomes %3D, which keeps the id a single parameter value.
    EXPECT_EQ(routes[1], "/expense/search?categoryIds=a%26b%3Dc&" + span + "&autoFocus=false&groupId=g%231");
    EXPECT_EQ(routes[2], "/expense/search?categoryIds=food&autoFocus=false&groupId=g%231&" + span);
    EXPECT_EQ(routes[3], "/expense/search?categoryIds=a%26b%3Dc&autoFocus=false&groupId=g%231&" + span);
    const std::vector<Json> taps = analytics.named("stats_category_tapped");
    ASSERT_EQ(taps.size(), 4u);
    EXPECT_EQ(jsonString(taps[0]["source"]), "budget_report_category_spending");
    EXPECT_EQ(jsonString(taps[2]["source"]), "budget_report_category");
    // There are rows to show, so the empty notice is absent.
    EXPECT_EQ(textOf(screen, "budget_report_category_spending_empty"), "<none>");
}

TEST(BudgetReportLinksTest, TheBudgetSettingsAndTheIncludedSearchRoutes) {
    EXPECT_EQ(sharedBasicBudgetSettingsRoute("g1"), "/settings/shared-ledger/budget/basic?groupId=g1");
    EXPECT_EQ(sharedBasicBudgetSettingsRoute("g&x"), "/settings/shared-ledger/budget/basic?groupId=g%26x");
    EXPECT_EQ(customBudgetSettingsRoute(LedgerRef::personal()), "/budget/custom");
    const BudgetCycle april = monthCycle(2025, 4);
    // The given day, 10 April, falls inside the cycle, so the span ends with that day and not on
    // 30 April. An empty category set and the personal ledger add no parameters of their own.
    EXPECT_EQ(budgetIncludedSearchRoute(april, {}, LedgerRef::personal(), at(2025, 4, 10)),
              "/expense/search?cycleStart=2025-04-01T00%3A00%3A00.000&cycleEnd=2025-04-10T23%3A59%3A59.999&autoFocus=false");
}

TEST(BudgetHeatmapDaysTest, OneEntryPerCalendarDayAlsoOverADaylightSavingChange) {
    // A 31-day cycle starting on a Sunday: the first entry is the Sunday.
    const BudgetCycle august{QDate(2025, 8, 31).startOfDay(), lastMoment({2025, 9, 30}), 31, false};
    // Only one day has spending, yet the list covers the full cycle: 31 August plus 30 days of
    // September, with 0 on days without an entry.
    const QList<DailyTrendData> days = budgetHeatmapDays(august, {{QDate(2025, 8, 31).startOfDay(), 500}});
    ASSERT_EQ(days.size(), 31);
    EXPECT_EQ(days[0].date.date(), QDate(2025, 8, 31));
    EXPECT_EQ(days[0].amount, 500);
    EXPECT_EQ(days[1].amount, 0);

    // Autumn in Berlin has a 25-hour day: still 31 days, each at midnight.
    test::ScopedTimeZone berlin("Europe/Berlin");
    // Built after the zone is set, because startOfDay() uses the local zone. The clocks go back on
    // 26 October 2025, and the spending is on the 27th, the first day after that.
    const BudgetCycle october{QDate(2025, 10, 1).startOfDay(), lastMoment({2025, 10, 31}), 1, false};
    const QList<DailyTrendData> autumn = budgetHeatmapDays(october, {{QDate(2025, 10, 27).startOfDay(), 9}});
    ASSERT_EQ(autumn.size(), 31);
    // Index 26 is 27 October. Stepping by 24 hours would reach 23:00 on the 26th at this index and
    // miss the entry.
    EXPECT_EQ(autumn[26].amount, 9);
    EXPECT_EQ(autumn[30].date, QDate(2025, 10, 31).startOfDay());
}

TEST_F(BudgetReportSectionsTest, TheHeatmapCarriesTheReportTextsAndItsLinksTheCategoryIds) {
    // A QSet has no fixed order, so the links below expect the ids sorted, as cafe,food, whatever
    // order is given here.
    source->included = ok(std::optional<QSet<QString>>{QSet<QString>{QStringLiteral("food"), QStringLiteral("cafe")}});
    BudgetReportScreen screen(container, nullptr, {.ledger = LedgerRef::shared(QStringLiteral("g1")), .embedded = true});
    QObject::connect(&screen, &BudgetReportScreen::routeOpened, [this](const QString& route) { routes.push_back(route); });
    settle();
    auto* heatmap = screen.findChild<CycleHeatmapWidget*>();
    ASSERT_TRUE(heatmap);
    EXPECT_EQ(heatmap->titleText(), "Daily spending");
    EXPECT_EQ(heatmap->totalLabelText(), "Period total");
    EXPECT_TRUE(heatmap->options().highlightOverspend);
    EXPECT_TRUE(heatmap->options().showAmounts);  // embedded
    // April has 30 days, although spending exists on two of them.
    EXPECT_EQ(heatmap->days().size(), 30);
    EXPECT_EQ(heatmap->model().total, 120000);
    // The header leads to a search over the whole cycle, and a day to one by year, month and day.
    // Both carry the category ids and the group.
    heatmap->tapHeader();
    heatmap->tapDay(QDate(2025, 4, 9));
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0], "/expense/search?autoFocus=false&cycleStart=2025-04-01T00%3A00%3A00.000&cycleEnd=2025-04-30T23%3A59%3A59.999"
                         "&categoryIds=cafe,food&groupId=g1");
    EXPECT_EQ(routes[1], "/expense/search?autoFocus=false&year=2025&month=4&day=9&categoryIds=cafe,food&groupId=g1");
}

CustomBudgetEntity customBudget(const QString& id, const QString& name) {
    CustomBudgetEntity budget;
    budget.id = id;
    budget.name = name;
    return budget;
}

// Takes plain dates and extends the end to the last moment of its day, so a period includes its
// final day.
CustomBudgetRolloverEntry completed(QDate start, QDate end, qint64 amount, qint64 spent) {
    CustomBudgetRolloverEntry entry;
    entry.periodStart = start.startOfDay();
    entry.periodEnd = lastMoment(end);
    entry.amount = amount;
    entry.spent = spent;
    return entry;
}

TEST_F(BudgetReportSectionsTest, NoSelectorWithoutCustomBudgetsAndTheShownPillLogsNothing) {
    {
        // Scoped so that this screen is gone before the source gets a custom budget; the checks
        // below then concern the second screen alone.
        BudgetReportScreen screen(container, nullptr, {.embedded = true});
        settle();
        EXPECT_FALSE(screen.findChild<QWidget*>("budget_report_selector"));
    }
    source->customBudgets = ok(QList<CustomBudgetEntity>{customBudget("trip", "Trip")});
    test::RecordedAnalytics analytics;
    BudgetReportScreen screen(container, nullptr, {.embedded = true});
    settle();
    auto* main = screen.findChild<BudgetSelectorPill*>("budget_report_ledger_pill_personal");
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->isSelected());
    // The count already includes the first screen's load, so the check after the tap compares with
    // this value and not with a fixed number.
    const int loads = source->calls.value("listCycles");
    // This pill is already selected, so tapping it must neither log a selection nor start a load.
    main->tap();
    settle();
    EXPECT_EQ(analytics.count("budget_report_budget_selected"), 0);
    EXPECT_EQ(source->calls.value("listCycles"), loads);

    screen.findChild<BudgetSelectorPill*>("budget_report_pill_trip")->tap();
    settle();
    const std::vector<Json> selected = analytics.named("budget_report_budget_selected");
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(jsonString(selected[0]["budget_type"]), "custom");
    // The test gave this budget neither a status nor a completed period, so the screen shows its
    // notice for that.
    EXPECT_TRUE(screen.findChild<QWidget*>("budget_report_custom_no_period"));
}

TEST_F(BudgetReportSectionsTest, CustomPeriodsStepBackToTheOldestWithLabelsByLanguage) {
    source->customBudgets = ok(QList<CustomBudgetEntity>{customBudget("trip", "Trip")});
    // Oldest first: index 0 is the period from December to January, index 1 the one after it. The
    // current period comes from the status below, not from this list.
    source->history = ok(QList<CustomBudgetRolloverEntry>{completed({2024, 12, 20}, {2025, 1, 19}, 100000, 130000),
                                                          completed({2025, 1, 20}, {2025, 2, 19}, 100000, 50000)});
    source->status = [](const QString&, const std::optional<QDateTime>&) {
        CustomBudgetStatusEntity status;
        status.periodStart = QDate(2025, 3, 1).startOfDay();
        status.periodEnd = lastMoment({2025, 3, 30});
        status.amount = 50000;
        // Cancels the amount: 50000 - 50000 leaves 0 available. With 10000 used there is no
        // percentage to work out, so the text says the budget is used up and the rest row says
        // over budget.
        status.carryOver = -50000;
        status.usedAmount = 10000;
        return Result<std::optional<CustomBudgetStatusEntity>>(ok(std::optional<CustomBudgetStatusEntity>(status)));
    };
    BudgetReportScreen screen(container, nullptr, {.embedded = true});
    settle();
    screen.selectBudget(QStringLiteral("trip"));
    settle();
    // Calls the button directly, so the name must exist.
    auto enabled = [&screen](const char* name) { return screen.findChild<QToolButton*>(name)->isEnabled(); };
    EXPECT_EQ(textOf(screen, "budget_report_custom_period_label"), "3/1 ~ 3/30");
    EXPECT_TRUE(enabled("budget_report_previous_period"));
    EXPECT_FALSE(enabled("budget_report_next_period"));
    EXPECT_EQ(textOf(screen, "budget_report_custom_used"), "Budget used up");
    EXPECT_EQ(textOf(screen, "budget_report_custom_row_available_value"), "0원");
    EXPECT_EQ(textOf(screen, "budget_report_custom_row_rest_label"), "Over budget");
    EXPECT_FALSE(row(screen, "budget_report_custom_row_budget")->isTappable());  // embedded

    // The first click goes from the current period to index 1, the second to index 0, after which
    // the previous button is off.
    for (int step = 0; step < 2; ++step) {
        screen.findChild<QToolButton*>("budget_report_previous_period")->click();
        settle();
    }
    EXPECT_FALSE(enabled("budget_report_previous_period"));
    // The period crosses a new year, so both dates carry their year, unlike 3/1 ~ 3/30 above.
    EXPECT_EQ(textOf(screen, "budget_report_custom_period_label"), "12/20/2024 ~ 1/19/2025");
    EXPECT_EQ(textOf(screen, "budget_report_custom_used"), "130% used");
    {
        test::ScopedLanguage korean{AppLanguage::Korean};
        // Index 0 is already shown; selecting it again repaints the label in the language now set,
        // and the check needs no settle().
        screen.loader().selectCustomPeriod(0);
        EXPECT_EQ(textOf(screen, "budget_report_custom_period_label"), "2024년 12/20 ~ 2025년 1/19");
    }
    // The main report, the current period and the two completed ones make four. Selecting period 0
    // again added none.
    const int requests = source->calls.value("getPeriodSpending");
    EXPECT_EQ(requests, 4);  // the main budget's, then one per period viewed
}

}  // namespace
}  // namespace quillet
