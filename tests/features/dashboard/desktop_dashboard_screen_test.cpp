/*
 * Drives the desktop home and its cards as widgets over the test database and checks what they
 * show, from label texts and colours to the location opened by a click. Each test stores its rows,
 * builds a provider container with the overrides it needs, creates a widget or a whole navigator
 * on it and processes events until the expected value appears. The category review normally comes
 * from a scripted service that can hold its answers back, so tests decide in which order they
 * arrive. Two tests also save screenshots in every screenshot language.
 */
#include "features/dashboard/presentation/desktop/desktop_dashboard_wrapper.h"

#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "base/json.h"
#include "core/shell/shell_providers.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/dashboard/presentation/dashboard_category_budgets_provider.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/dashboard/presentation/desktop/budget_status_panels.h"
#include "features/dashboard/presentation/desktop/category_pie_panel.h"
#include "features/dashboard/presentation/desktop/category_share_chart.h"
#include "features/dashboard/presentation/desktop/cycle_expense_rows.h"
#include "features/dashboard/presentation/desktop/cycle_heatmap_panel.h"
#include "features/dashboard/presentation/desktop/cycle_recent_expenses_panel.h"
#include "features/announcement/presentation/widgets/announcement_banner_card.h"
#include "features/dashboard/presentation/desktop/dashboard_announcement_banner.h"
#include "features/dashboard/presentation/desktop/dashboard_info_row.h"
#include "features/dashboard/presentation/desktop/mini_budget_card.h"
#include "features/dashboard/presentation/desktop/monthly_flow_summary_row.h"
#include "features/dashboard/presentation/desktop/today_spending_chips.h"
#include "features/dashboard/presentation/today_category_spending_provider.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/main/presentation/desktop/desktop_scaffold.h"
#include "features/stats/domain/monthly_review_service.h"
#include "features/stats/presentation/widgets/cycle_heatmap_widget.h"
#include "l10n/app_language.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include "../budget/budget_test_env.h"
#include "support/qt_printers.h"
#include "support/painted_texts.h"
#include "support/recorded_analytics.h"
#include "support/scripted_session_view_models.h"
#include "support/temp_dir.h"
#include "support/scoped_language.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

#include <coroutine>
#include <limits>

namespace quillet {
namespace {

using test::at;

// A review service whose answers wait until the test lets them go, newest
// or oldest first.
class GatedReviewService : public MonthlyReviewService {
public:
    // Shared by the waiting coroutine and the list of pending requests, so it survives being taken
    // off the list. The waiter stays null until the coroutine has suspended.
    struct Gate {
        std::coroutine_handle<> waiter;
        bool open = false;
    };
    struct GateAwaiter {
        std::shared_ptr<Gate> gate;
        // An open gate lets co_await go on without suspending, so with gated off a request is
        // answered during the call itself.
        bool await_ready() const { return gate->open; }
        void await_suspend(std::coroutine_handle<> handle) { gate->waiter = handle; }
        void await_resume() const {}
    };

    bool gated = false;
    QList<CategorySpending> categories;

    QCoro::Task<Result<MonthlyReviewEntity>> getCurrentMonthReview() override {
        MonthlyReviewEntity review;
        // Copied before the wait. An answer released late therefore carries the categories from
        // the time of the request, even if the test has changed them since.
        review.topCategories = categories;  // what the data was when asked
        auto gate = std::make_shared<Gate>();
        gate->open = !gated;
        if (gated) _gates.push_back(gate);
        GateAwaiter waiting{gate};
        co_await waiting;
        Result<MonthlyReviewEntity> answer = Success<MonthlyReviewEntity>{review};
        co_return answer;
    }
    // Indexes follow the order of the requests, with 0 the oldest still waiting, and must be below
    // pending(), since at() throws otherwise. Later entries move down by one after each release,
    // so calling release(0) repeatedly empties the list.
    void release(int index) {
        std::shared_ptr<Gate> gate = _gates.at(index);
        // Removed before the coroutine resumes, because resuming runs the caller's continuation
        // right here and that code may ask for another review, which adds to the same list. The
        // local pointer keeps the gate alive meanwhile.
        _gates.erase(_gates.begin() + index);
        gate->open = true;
        if (gate->waiter) gate->waiter.resume();
    }
    int pending() const { return int(_gates.size()); }

private:
    std::vector<std::shared_ptr<Gate>> _gates;
};

// Owns the container on which the widgets of a test are built. A widget has to be destroyed before
// its container, which works out when the widget is a local of the test or of a loop body.
class DesktopDashboardScreenTest : public test::BudgetDatabaseTest {
protected:
    void SetUp() override {
        BudgetDatabaseTest::SetUp();
        setCurrentLanguage(AppLanguage::Korean);
        clock.setNow(at(2025, 4, 15, 12));
        budgets = std::make_shared<BudgetRepositoryImpl>();
    }
    void TearDown() override {
        // The container goes first, so that whatever its providers made is destroyed before the
        // base class takes down its environment.
        container.reset();
        BudgetDatabaseTest::TearDown();
    }
    // Adds the overrides that the tests share to the ones given and replaces the fixture's
    // container. The returned reference is valid until the next call or TearDown, so widgets from
    // an earlier call must be gone by then.
    ProviderContainer& makeContainer(std::vector<Override> extra = {}) {
        extra.push_back(sharedPreferencesProvider.overrideWithValue(preferences));
        extra.push_back(monthlyReviewServiceFutureProvider.overrideWith(
            [this](Ref&) -> QCoro::Task<std::shared_ptr<MonthlyReviewService>> {
                // The fixture's own service is handed out, so a test can gate it, change its
                // categories and release answers while a widget is using it.
                std::shared_ptr<MonthlyReviewService> service = reviews;
                co_return service;
            }));
        extra.push_back(desktopSessionViewModelProvider.overrideWithValue(std::make_shared<test::ScriptedSessionViewModel>()));
        container = std::make_unique<ProviderContainer>(std::move(extra));
        return *container;
    }
    template <typename W>
    static W* child(QWidget& root, const char* name) {
        // By name: the cards carry no meta-object of their own.
        return dynamic_cast<W*>(root.findChild<QWidget*>(QString::fromLatin1(name)));
    }
    // Returns a marker text for a label that does not exist, so a wait can poll it before the card
    // has built the label, and a failed comparison names what is missing.
    static QString labelText(QWidget& root, const char* name) {
        auto* label = child<QLabel>(root, name);
        return label ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
    }

    test::TempDir folder;
    std::shared_ptr<Preferences> preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
    std::shared_ptr<GatedReviewService> reviews = std::make_shared<GatedReviewService>();
    std::shared_ptr<BudgetRepositoryImpl> budgets;
    // Declared last, so it would also be destroyed first if it were still set: its overrides refer
    // to the members above.
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(DesktopDashboardScreenTest, TheOverviewAndTheCategoryCardStandSideBySideFrom800) {
    DesktopDashboardWrapper home(makeContainer(), nullptr);
    home.resize(1200, 900);
    home.show();
    // The width that the page does not have for its content. It is measured here and added to the
    // sizes below, so the limit is tested on the available width itself: 800 is side by side, 799
    // is not.
    const int chrome = home.width() - home.availableWidth();
    home.resize(800 + chrome, 900);
    QApplication::processEvents();
    EXPECT_EQ(home.availableWidth(), 800);
    EXPECT_TRUE(home.isTopRowSideBySide());
    home.resize(799 + chrome, 900);
    QApplication::processEvents();
    EXPECT_FALSE(home.isTopRowSideBySide());
}

TEST_F(DesktopDashboardScreenTest, AnOverspentDayShowsTheExcessInRedAndAnEvenDayInTeal) {
    // 160,000 over the 16 days left in April: 10,000 a day.
    ASSERT_TRUE(budgets->save(BudgetEntity{.monthlyBudget = 160000}).isSuccess());
    // The daily limit stays at 10,000 because today's spending is not taken off before the
    // division; otherwise it would be 147,000 / 16, about 9,187. What remains is 10,000 - 13,000 =
    // -3,000, shown without a sign and with the separate "over" label.
    addExpense(13000, at(2025, 4, 15, 9));
    DesktopDashboardWrapper home(makeContainer(), nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return labelText(home, "dashboard_remaining_value") == "3,000원"; }));
    EXPECT_TRUE(child<QLabel>(home, "dashboard_remaining_value")->styleSheet().contains(cssColour(AppColors::danger)));
    EXPECT_FALSE(child<QLabel>(home, "dashboard_remaining_over")->isHidden());
    EXPECT_EQ(child<DashboardInfoRow>(home, "dashboard_daily_limit")->value(), "10,000원");
    EXPECT_EQ(child<DashboardInfoRow>(home, "dashboard_spent_today")->value(), "13,000원");
    EXPECT_EQ(child<DashboardInfoRow>(home, "dashboard_cycle_budget")->value(), "160,000원");

    // Spending exactly the limit leaves 0, which does not count as overspent: the colour turns
    // back and the "over" label hides.
    db->execute(QStringLiteral("UPDATE expenses SET amount = 10000"));
    container->read(dashboardViewModelProvider)->onIntent(RefreshDashboard{});
    // Read without processing events, so the refresh has to reach the label before onIntent
    // returns.
    EXPECT_EQ(labelText(home, "dashboard_remaining_value"), "0원");
    EXPECT_TRUE(child<QLabel>(home, "dashboard_remaining_value")->styleSheet().contains(cssColour(AppColors::primary)));
    EXPECT_TRUE(child<QLabel>(home, "dashboard_remaining_over")->isHidden());

    // After a sync the root makes a new view model; the card shows that one.
    db->execute(QStringLiteral("UPDATE expenses SET amount = 4000"));
    // Unlike a refresh, this drops the view model itself. The card must connect to the new one,
    // which takes a turn of the event loop, and then shows 10,000 - 4,000.
    container->invalidate(dashboardViewModelProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return labelText(home, "dashboard_remaining_value") == "6,000원"; }));
}

TEST_F(DesktopDashboardScreenTest, ShareBarSegmentsStartAtTwoPercentAndOnlySixCategoriesHaveRows) {
    CategoryShareChart chart(makeContainer().read(currencyFormatterProvider));
    QList<CategorySpending> categories;
    for (const auto& [name, amount] : std::initializer_list<std::pair<const char*, qint64>>{
             {"식비", 500}, {"카페", 200}, {"교통", 150}, {"쇼핑", 81}, {"생활", 20}, {"의료", 19}, {"문화", 15}, {"여가", 15}})
        categories.append({.categoryName = QString::fromUtf8(name), .amount = amount});
    chart.setCategories(categories);
    EXPECT_EQ(chart.total(), 1000);  // every category counts
    // Shares are taken of the total of all eight categories, though six are returned: 0.5, 0.2,
    // 0.15, 0.081, 0.02 and 0.019 add up to 0.97. The missing 0.03 belongs to the last two.
    const QList<double> shares = chart.shares();
    ASSERT_EQ(shares.size(), CategoryShareChart::kMaxRows);
    double sum = 0;
    for (double share : shares) sum += share;
    EXPECT_LT(sum, 1.0);
    EXPECT_EQ(chart.segmentRows(), (QList<int>{0, 1, 2, 3, 4}));  // 2 % has a segment, 1.9 % none
    // The palette has six colours in turn, so the seventh index starts again with the first.
    EXPECT_EQ(CategoryShareChart::colourAt(6), CategoryShareChart::colourAt(0));
}

TEST_F(DesktopDashboardScreenTest, AnOlderReviewNeverOverwritesANewerOne) {
    // Set before the home is built, so that its very first request is already held back.
    reviews->gated = true;
    reviews->categories = {{.categoryName = "식비", .amount = 1000}};
    DesktopDashboardWrapper home(makeContainer(), nullptr);
    auto* panel = child<CategoryPiePanel>(home, "desktop_category_pie_panel");
    // At least one, not exactly one: the test does not depend on how many requests the home makes
    // while it is being built.
    ASSERT_TRUE(test::processEventsUntil([&] { return reviews->pending() >= 1; }));
    reviews->categories = {{.categoryName = "식비", .amount = 1000}, {.categoryName = "카페", .amount = 3000}};
    panel->reload();  // as after a save
    // Counted straight after reload, which relies on the panel asking the service during that
    // call. The newest request is then the last in the list, at asked - 1.
    const int asked = reviews->pending();
    ASSERT_GE(asked, 2);
    reviews->release(asked - 1);  // the newest answers first
    ASSERT_TRUE(test::processEventsUntil([&] { return panel->chart()->total() == 4000; }));
    while (reviews->pending() > 0) reviews->release(0);  // the older ones arrive late
    QApplication::processEvents();
    // The late answers hold the first list with its total of 1,000. The panel has to drop them, or
    // the total would fall back from 4,000.
    EXPECT_EQ(panel->chart()->total(), 4000);
    EXPECT_EQ(labelText(home, "dashboard_category_total"), "총 4,000원");
}

TEST_F(DesktopDashboardScreenTest, NineCategoriesShowEightChipsAndTheCountOfTheRest) {
    TodaySpendingBreakdown nine;
    // The amounts run from 1,000 down to 992, which makes 9,000 - 36 = 8,964. The total therefore
    // includes the ninth category, whose chip is not shown; the eight chips alone add up to 7,972.
    for (int i = 0; i < 9; ++i) nine.items.append({QStringLiteral("c%1").arg(i), 1000 - i, QColor(Qt::gray)});
    TodaySpendingChips chips(makeContainer({todayCategorySpendingProvider.overrideWithValue(nine)}));
    ASSERT_TRUE(test::processEventsUntil([&] { return chips.findChildren<QWidget*>(QStringLiteral("dashboard_spending_chip")).size() == 8; }));
    EXPECT_EQ(labelText(chips, "dashboard_today_more"), "+1건");
    EXPECT_EQ(labelText(chips, "dashboard_today_total"), "합계 8,964원");
    // With nothing outside the budget the note is not created at all, so there is no hidden label
    // to find.
    EXPECT_EQ(chips.findChild<QLabel*>(QStringLiteral("dashboard_today_outside")), nullptr);
}

TEST_F(DesktopDashboardScreenTest, OnlyOutsideSpendingShowsTheNoteInsteadOfTheEmptyLine) {
    struct Case { TodaySpendingBreakdown breakdown; bool wantEmpty; };
    // Neither case has items. They differ in the outside amount: 2,500 needs the note, 0 the empty
    // line.
    const Case cases[] = {{{{}, 2500}, false}, {{{}, 0}, true}};
    for (const Case& c : cases) {
        TodaySpendingChips chips(makeContainer({todayCategorySpendingProvider.overrideWithValue(c.breakdown)}));
        ASSERT_TRUE(test::processEventsUntil([&] { return !container->read(todayCategorySpendingProvider).isLoading; }));
        // The provider has its value by now, but the chips still need a turn of the event loop to
        // switch their page.
        QApplication::processEvents();
        auto* pages = chips.findChild<QStackedLayout*>();
        ASSERT_TRUE(pages);
        // Searched on the current page alone, because a stacked layout keeps its other pages alive
        // and a search from the root could find the empty line on a hidden one.
        EXPECT_EQ(pages->currentWidget()->findChild<QLabel*>(QStringLiteral("dashboard_today_empty")) != nullptr, c.wantEmpty);
        if (!c.wantEmpty) {
            EXPECT_EQ(labelText(chips, "dashboard_today_outside"), "예산 미포함 2,500원 별도");
        }
    }
}

TEST_F(DesktopDashboardScreenTest, MiniCardsColourByRateAndTreatAnInfiniteRateAsUsedUp) {
    const double infinite = std::numeric_limits<double>::infinity();
    struct Case { double rate; QColor colour; const char* text; };
    // The limits belong to the higher level: 0.8 is already amber and 1.0 already red. Percentages
    // are rounded, so 0.125 reads 13%. Infinity and NaN have no percentage to show and get the
    // fixed over-budget text in red.
    const Case cases[] = {
        {0.79, AppColors::primary, "79% 사용"}, {0.8, AppColors::amber, "80% 사용"}, {1.0, AppColors::danger, "100% 사용"},
        {1.2, AppColors::danger, "120% 사용"},  {0.125, AppColors::primary, "13% 사용"}, {infinite, AppColors::danger, "예산 초과"},
        {std::nan(""), AppColors::danger, "예산 초과"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MiniBudgetCard::stateColour(c.rate), c.colour) << c.rate;
        EXPECT_EQ(MiniBudgetCard::stateText(c.rate), QString::fromUtf8(c.text)) << c.rate;
    }

    CustomBudgetStatusEntity status;
    status.budget.id = QStringLiteral("trip");
    status.budget.name = QStringLiteral("여행");
    status.periodStart = at(2025, 12, 25, 0);
    status.periodEnd = test::lastMoment({2026, 1, 24});
    status.amount = 100000;
    status.carryOver = -5000;
    status.usedAmount = 19000;
    // The carry-over is part of the total: 100,000 - 5,000 = 95,000, and 19,000 of that is a rate
    // of 0.2. The period crosses a new year, so both dates carry their year, unlike the March
    // period further down.
    MiniBudgetCardData card = BudgetStatusPanels::cardOf(status);
    EXPECT_TRUE(card.clickable);
    EXPECT_TRUE(card.signedTotal);
    EXPECT_EQ(card.totalAmount, 95000);
    EXPECT_DOUBLE_EQ(card.usageRate, 0.2);
    EXPECT_EQ(card.iconName, QStringLiteral("savings"));
    EXPECT_EQ(card.subtitle, QStringLiteral("2025.12.25 ~ 2026.1.24"));

    // Amount and carry-over are both 0 now, which makes the total 0 and the card no longer
    // clickable.
    status.carryOver = 0;
    status.amount = 0;
    status.periodStart = at(2025, 3, 1, 0);
    status.periodEnd = test::lastMoment({2025, 3, 31});
    card = BudgetStatusPanels::cardOf(status);
    EXPECT_FALSE(card.clickable);
    EXPECT_TRUE(std::isinf(card.usageRate));  // nothing to spend, something spent
    EXPECT_EQ(card.subtitle, QStringLiteral("3/1 ~ 3/31"));
    // Nothing to spend and nothing spent would be 0 / 0. The rate is 0 here and not NaN, which the
    // card would show as over budget.
    status.usedAmount = 0;
    EXPECT_EQ(BudgetStatusPanels::cardOf(status).usageRate, 0.0);
}

TEST_F(DesktopDashboardScreenTest, TheBannerCountsEachPostRevisionOncePerLifetime) {
    test::RecordedAnalytics analytics;
    const auto post = [](const char* id, const char* kind, const QString& title) {
        return AppContentPost::fromJson(Json{{"id", id}, {"slug", id}, {"kind", kind}, {"title", toStd(title)}});
    };
    QList<AppContentPost> posts = {post("p1", "notice", QStringLiteral("봄맞이 안내")), post("p2", "event", QStringLiteral("두 번째"))};
    // The posts are captured by reference, so a change to the list takes effect the next time the
    // provider is invalidated. The list must stay in place as long as the provider can run.
    ProviderContainer& scope = makeContainer({dashboardAnnouncementBannerProvider.overrideWith(
        [&posts](Ref&) -> QCoro::Task<QList<AppContentPost>> {
            QList<AppContentPost> copy = posts;
            co_return copy;
        })});
    DashboardAnnouncementBanner banner(scope);
    ASSERT_TRUE(test::processEventsUntil([&] { return !banner.isHidden(); }));
    // Loads the same posts three more times. The impression count must stay at one, since neither
    // the post nor its revision has changed.
    for (int rebuild = 0; rebuild < 3; ++rebuild) {
        scope.invalidate(dashboardAnnouncementBannerProvider);
        test::processEventsUntil([&] { return !scope.read(dashboardAnnouncementBannerProvider).isLoading; });
    }
    std::vector<Json> impressions = analytics.named(QStringLiteral("app_content_impression"));
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(jsonString(impressions[0]["content_id"]), QStringLiteral("p1"));
    ASSERT_NE(banner.card(), nullptr);
    EXPECT_EQ(banner.card()->post().title, "봄맞이 안내");
    EXPECT_TRUE(preferences->contains(AnnouncementSeenStore::bannerFirstExposedKey(posts[0])));
    // Two posts were delivered, but the banner shows the first, so the second gets neither an
    // impression nor a stored first exposure.
    EXPECT_FALSE(preferences->contains(AnnouncementSeenStore::bannerFirstExposedKey(posts[1])));

    // A new revision of the same post counts as something new to see, so the same id gives a
    // second impression.
    posts[0].displayRevision = 2;
    scope.invalidate(dashboardAnnouncementBannerProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return analytics.count(QStringLiteral("app_content_impression")) == 2; }));

    // The debug preview stores and counts nothing.
    scope.setState(debugDashboardBannerPreviewProvider, true);
    posts[0] = post("preview", "notice", QStringLiteral("미리보기"));
    scope.invalidate(dashboardAnnouncementBannerProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return banner.card() && banner.card()->post().title == "미리보기"; }));
    EXPECT_EQ(analytics.count(QStringLiteral("app_content_impression")), 2);
    EXPECT_FALSE(preferences->contains(AnnouncementSeenStore::bannerFirstExposedKey(posts[0])));
}

TEST_F(DesktopDashboardScreenTest, TheCycleExpensesGroupByDayAndShowAllOpensTheCycleSearch) {
    ASSERT_TRUE(budgets->save(BudgetEntity{.monthlyBudget = 300000}).isSuccess());
    // Excluded expenses are listed under their day but stay out of its sum, so this day has two
    // rows and a sum of 0.
    addExpense(3000, at(2025, 4, 14, 9), QStringLiteral("food"), /*excluded=*/true);
    addExpense(4000, at(2025, 4, 14, 10), QStringLiteral("food"), /*excluded=*/true);
    addExpense(1500.5, at(2025, 4, 15, 8));
    addExpense(7000, at(2025, 3, 31, 8));  // the cycle before
    ProviderContainer& scope = makeContainer();
    DesktopNavigator navigator(scope, DesktopScreenRegistry().factory());
    navigator.go(QStringLiteral("/"));
    auto* scaffold = qobject_cast<DesktopScaffold*>(navigator.screenAt(0));
    ASSERT_TRUE(scaffold);
    auto* panel = child<CycleRecentExpensesPanel>(*scaffold, "desktop_cycle_recent_expenses_panel");
    ASSERT_TRUE(panel);
    // Five rows: the header of the 15th with one expense, then the header of the 14th with two.
    // That puts the second header at index 2. The expense of 31 March is not among them.
    ASSERT_TRUE(test::processEventsUntil([&] { return panel->model()->rowCount() == 5; }));
    const auto& rows = panel->model()->rows();
    const auto* today = std::get_if<CycleExpenseRowsModel::DayHeader>(&rows[0]);
    ASSERT_TRUE(today);
    EXPECT_EQ(today->day, QDate(2025, 4, 15));
    // 1,500.5 is rounded up to a whole amount.
    EXPECT_EQ(today->countedSum, 1501);
    const auto* yesterday = std::get_if<CycleExpenseRowsModel::DayHeader>(&rows[2]);
    ASSERT_TRUE(yesterday);
    EXPECT_EQ(yesterday->countedSum, 0);  // only excluded spending
    EXPECT_EQ(panel->model()->index(2).data().toString(), "4월 14일");

    panel->findChild<QPushButton*>(QStringLiteral("dashboard_show_all_expenses"))->click();
    // The search gets the exact limits of the cycle, from the first to the last millisecond of
    // April, with the colons escaped as %3A.
    EXPECT_EQ(navigator.currentLocation(),
              "/expense/search?autoFocus=false&cycleStart=2025-04-01T00%3A00%3A00.000&cycleEnd=2025-04-30T23%3A59%3A59.999");
}

// Over the ledger file: the cycle's heatmap directly under the flow row, with
// the day amounts and over-spend marks, and its header opens the cycle's search.
TEST_F(DesktopDashboardScreenTest, TheHeatmapStandsUnderTheFlowRowAndItsHeaderOpensTheCycleSearch) {
    ASSERT_TRUE(budgets->save(BudgetEntity{.monthlyBudget = 300000}).isSuccess());
    addExpense(45000, at(2025, 4, 3, 12), QStringLiteral("food"));
    addExpense(12500, at(2025, 4, 15, 8), QStringLiteral("food"));
    addExpense(7000, at(2025, 3, 31, 8));  // the cycle before
    ProviderContainer& scope = makeContainer();
    DesktopNavigator navigator(scope, DesktopScreenRegistry().factory());
    navigator.go(QStringLiteral("/"));
    navigator.resize(1280, 900);
    navigator.show();
    auto* home = dynamic_cast<DesktopDashboardWrapper*>(
        navigator.screenAt(0)->findChild<QWidget*>(QStringLiteral("desktop_dashboard")));
    ASSERT_TRUE(home);
    auto* panel = home->findChild<CycleHeatmapPanel*>();
    ASSERT_TRUE(panel);
    // The heatmap may not exist at first and passes through other stages before its body, so both
    // are checked before its model is read.
    ASSERT_TRUE(test::processEventsUntil([&] {
        return panel->heatmap() && panel->heatmap()->shown() == CycleHeatmapWidget::Shown::body;
    }));
    CycleHeatmapWidget* heatmap = panel->heatmap();
    // 45,000 + 12,500, without the 7,000 of 31 March. The day count covers all of April, including
    // the days after the clock's today.
    EXPECT_EQ(heatmap->model().total, 57500);
    EXPECT_EQ(heatmap->model().dayCount, 30);
    EXPECT_TRUE(heatmap->options().showAmounts);
    EXPECT_TRUE(heatmap->options().highlightOverspend);
    EXPECT_EQ(heatmap->options().ledger, LedgerRef::personal());
    EXPECT_EQ(heatmap->titleText(), "주기별 일별 지출");
    EXPECT_FALSE(panel->isWaiting());

    // Directly below the flow row in the page's column.
    auto* column = qobject_cast<QBoxLayout*>(panel->parentWidget()->layout());
    ASSERT_TRUE(column);
    // indexOf gives -1 if the panel is not in this layout and 0 if nothing stands above it. The
    // check that follows rules out both, so at - 1 is a valid position. From here on the name
    // hides the date helper of the same name.
    const int at = column->indexOf(panel);
    ASSERT_GT(at, 0);
    EXPECT_TRUE(dynamic_cast<MonthlyFlowSummaryRow*>(column->itemAt(at - 1)->widget()));

    heatmap->tapHeader();
    EXPECT_EQ(navigator.currentLocation(),
              "/expense/search?autoFocus=false&cycleStart=2025-04-01T00%3A00%3A00.000&cycleEnd=2025-04-30T23%3A59%3A59.999");
}

// A save while the home is on screen refreshes today's budget, today's chips
// and the category budgets at once, without switching tabs.
TEST_F(DesktopDashboardScreenTest, ASaveOnTheHomeTabRefreshesItsCardsAtOnce) {
    ASSERT_TRUE(budgets->save(BudgetEntity{.monthlyBudget = 300000}).isSuccess());
    // Food is left as the one category with a budget, which lets the last wait expect exactly one
    // entry.
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = NULL"));
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 50000 WHERE id = 'food'"));
    ProviderContainer& scope = makeContainer();
    DesktopNavigator navigator(scope, DesktopScreenRegistry().factory());
    navigator.go(QStringLiteral("/"));
    navigator.resize(1280, 900);
    navigator.show();
    auto* home = dynamic_cast<DesktopDashboardWrapper*>(
            navigator.screenAt(0)->findChild<QWidget*>(QStringLiteral("desktop_dashboard")));
    ASSERT_TRUE(home);
    // 300,000 over the 16 days from 15 to 30 April is 18,750. The first load must be complete
    // before the save, or the later checks could pass without any refresh. If the wait fails, the
    // view model's state is printed.
    ASSERT_TRUE(test::processEventsUntil([&] { return labelText(*home, "dashboard_remaining_value") == "18,750원"; }))
        << toString(scope.read(dashboardViewModelProvider)->state()).toStdString();
    ASSERT_TRUE(test::processEventsUntil([&] { return home->findChild<QLabel*>(QStringLiteral("dashboard_today_empty")) &&
                                                    !scope.read(todayCategorySpendingProvider).isLoading; }));

    Expense lunch;
    lunch.store = QStringLiteral("김밥집");
    lunch.amount = 8000;
    lunch.categoryId = QStringLiteral("food");
    // Half an hour later than the clock, yet still today's spending, because the day decides and
    // not the time.
    lunch.date = at(2025, 4, 15, 12, 30).toMSecsSinceEpoch();
    ASSERT_TRUE(test::awaitTask(scope.read(expenseRepositoryProvider)->save(lunch)).isSuccess());
    // Comes after the save has finished, so that the reloaded cards read the new row.
    notifyExpenseDataChanged(scope);

    // Checked without processing events: the notification refreshes the view model and this row
    // before it returns. The chips and the category budgets load through tasks, so the checks
    // below wait for them.
    EXPECT_EQ(child<DashboardInfoRow>(*home, "dashboard_spent_today")->value(), "8,000원");
    ASSERT_TRUE(test::processEventsUntil([&] { return home->findChild<QLabel*>(QStringLiteral("dashboard_today_total")) &&
                                                    labelText(*home, "dashboard_today_total") == "합계 8,000원"; }));
    ASSERT_TRUE(test::processEventsUntil([&] {
        const auto budgetsNow = scope.read(dashboardCategoryBudgetsProvider);
        // A provider can hold its earlier value while it loads again, so isLoading is checked
        // together with the value.
        return budgetsNow.hasValue() && !budgetsNow.isLoading && budgetsNow->size() == 1 && budgetsNow->at(0).usedAmount == 8000;
    }));
}

// The category card over the ledger file, with the review service the
// application builds: the cycle's spending by category, in each language.
TEST_F(DesktopDashboardScreenTest, TheCategoryCardShowsTheCycleSpendingOfTheLedger) {
    ASSERT_TRUE(budgets->save(BudgetEntity{.monthlyBudget = 600000}).isSuccess());
    addExpense(45000, at(2025, 4, 3), QStringLiteral("food"));
    addExpense(12500, at(2025, 4, 15, 8), QStringLiteral("food"));
    addExpense(5800, at(2025, 4, 10), QStringLiteral("cafe"));
    addExpense(21000, at(2025, 4, 12), QStringLiteral("transport"));
    addExpense(30000, at(2025, 4, 12), QStringLiteral("food"), /*excluded=*/true);
    addExpense(9000, at(2025, 3, 28), QStringLiteral("food"));  // the cycle before
    const QString shots = QDir::current().absoluteFilePath(QStringLiteral("screenshots/dashboard"));
    ASSERT_TRUE(QDir().mkpath(shots));
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        setCurrentLanguage(language);
        AppTheme::apply(*qApp, false);
        // Built directly and not by makeContainer, which would put the scripted review service in
        // place of the real one. The home of the previous language was destroyed at the end of its
        // loop pass, before this replaces its container.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(preferences),
            desktopSessionViewModelProvider.overrideWithValue(std::make_shared<test::ScriptedSessionViewModel>())});
        DesktopDashboardWrapper home(*container, nullptr);
        home.resize(1280, 1000);
        home.show();
        auto* panel = child<CategoryPiePanel>(home, "desktop_category_pie_panel");
        ASSERT_TRUE(panel);
        // 45,000 + 12,500 + 5,800 + 21,000 = 84,300. The excluded 30,000 and the 9,000 from 28
        // March must not be in it.
        ASSERT_TRUE(test::processEventsUntil([&] { return panel->chart()->total() == 84300; })) << code;
        // The condition is never met, so this processes events until the limit of 100 runs out and
        // gives pending layout and painting time to finish before the picture is taken.
        test::processEventsUntil([] { return false; }, 100);
        const QString file = QStringLiteral("%1/home_category_card_%2.png").arg(shots, QString::fromLatin1(code));
        ASSERT_TRUE(panel->grab().toImage().save(file)) << file.toStdString();
    }
    // The language is global state, so it is set back to the Korean that the fixture starts with.
    setCurrentLanguage(AppLanguage::Korean);
}

// The home as a person sees it, in the three languages, under the build folder;
// the Japanese and English homes show no Korean but the user's own names.
TEST_F(DesktopDashboardScreenTest, Screenshots) {
    ASSERT_TRUE(budgets->save(BudgetEntity{.monthlyBudget = 600000}).isSuccess());
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 150000 WHERE id = 'food'"));
    addExpense(12500, at(2025, 4, 15, 8), QStringLiteral("food"));
    addExpense(5800, at(2025, 4, 15, 10), QStringLiteral("cafe"));
    addExpense(45000, at(2025, 4, 14, 19), QStringLiteral("food"));
    addExpense(30000, at(2025, 4, 12, 15), QStringLiteral("food"), /*excluded=*/true);
    // The category card takes its figures from this list and not from the expenses above: 57,500 +
    // 5,800 + 21,000 + 64,000 = 148,300, the number expected in each currency below.
    reviews->categories = {{.categoryName = "식비", .amount = 57500},
                          {.categoryName = "카페", .amount = 5800},
                          {.categoryName = "교통", .amount = 21000},
                          {.categoryName = "쇼핑", .amount = 64000}};
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/dashboard"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The amount serves as the key for these two updates. It works because 12,500 and 45,000 each
    // occur once among the expenses of this test.
    db->execute(QStringLiteral("UPDATE expenses SET memo = '점심 모임' WHERE amount = 12500"));
    db->execute(QStringLiteral("UPDATE expenses SET is_fixed_expense = 1 WHERE amount = 45000"));
    // Texts that may stay Korean in any language: the memo, the category names in the table and
    // the names in the scripted review. Korean user data added to this test must be listed here
    // too, or the check at the end reports it.
    QStringList userData{QStringLiteral("shop"), QStringLiteral("점심 모임")};
    for (const Row& row : db->query(QStringLiteral("SELECT name FROM categories")))
        userData << row.value(QStringLiteral("name")).toString();
    for (const CategorySpending& spending : reviews->categories) userData << spending.categoryName;
    // Read in step with kScreenshotLanguages through index, so the order here has to follow that
    // list and there must be an entry for each of its languages.
    const struct {
        const char* currency;
        const char* total;
    } perLanguage[] = {{"KRW", "148,300원"}, {"JPY", "148,300円"}, {"USD", "$148,300"}};
    int index = 0;
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        const auto& money = perLanguage[index++];
        // Set before the container and the widgets are made, so that they are built with the texts
        // of this language.
        setCurrentLanguage(language);
        AppTheme::apply(*qApp, false);
        ProviderContainer& scope = makeContainer(
            {currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QString::fromLatin1(money.currency)))});
        DesktopNavigator navigator(scope, DesktopScreenRegistry().factory());
        navigator.go(QStringLiteral("/"));
        navigator.resize(1280, 1000);
        navigator.show();
        auto* home = dynamic_cast<DesktopDashboardWrapper*>(
            navigator.screenAt(0)->findChild<QWidget*>(QStringLiteral("desktop_dashboard")));
        ASSERT_TRUE(home);
        // Waits for two cards that load independently. Just the end of the category total is
        // compared, because the words in front of the amount change with the language.
        ASSERT_TRUE(test::processEventsUntil([&] {
            return home->findChild<QLabel*>(QStringLiteral("dashboard_today_total")) &&
                   labelText(*home, "dashboard_category_total").endsWith(QString::fromUtf8(money.total));
        }));
        test::processEventsUntil([] { return false; }, 100);
        const QString file = QStringLiteral("%1/home_%2.png").arg(folder, QString::fromLatin1(code));
        ASSERT_TRUE(navigator.grab().toImage().save(file)) << file.toStdString();
        // The Korean home consists of Korean text, so looking for stray Korean makes sense in the
        // other languages alone.
        if (language != AppLanguage::Korean) {
            EXPECT_EQ(test::koreanOutsideUserData(navigator, userData), QStringList()) << code;
        }
    }
    setCurrentLanguage(AppLanguage::Korean);
}

// A cycle with income but no spending: the expense tile reads the bare zero,
// never "-0원".
TEST_F(DesktopDashboardScreenTest, TheFlowRowOfACycleWithoutSpendingShowsAPlainZero) {
    ASSERT_TRUE(budgets->save(BudgetEntity{.monthlyBudget = 300000}).isSuccess());
    // The income is written straight to the table, with its date bound as milliseconds since the
    // epoch. 10 April lies in the current cycle.
    db->execute(QStringLiteral("INSERT INTO incomes (id, amount, date, category_id) VALUES ('pay', 250000, ?, 'income_salary')"),
                {at(2025, 4, 10, 9).toMSecsSinceEpoch()});
    MonthlyFlowSummaryRow row(makeContainer());
    // Both tiles show "-" until their values arrive, so the wait covers both before either text is
    // compared.
    ASSERT_TRUE(test::processEventsUntil([&] { return row.incomeText() != "-" && row.expenseText() != "-"; }));
    EXPECT_EQ(row.expenseText(), "0원");
    // An income above zero carries a plus sign, while the zero above has no sign at all.
    EXPECT_EQ(row.incomeText(), "+250,000원");
}

}  // namespace
}  // namespace quillet
