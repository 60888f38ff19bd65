// A shared ledger's budget report and calendar in the application's own
// container: the shared-ledger data installed as at start-up, the real
// repositories over the development backend.
#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/account/data/auth_repository.h"
#include "features/budget/domain/budget_report_source_provider.h"
#include "features/budget/presentation/budget_report_loader.h"
#include "features/budget/presentation/desktop/budget_report_screen.h"
#include "features/dashboard/domain/calendar_data_provider.h"
#include "features/shared_ledger/data/shared_ledger_data_overrides.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/presentation/desktop/shared_budget_report_screen.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_pinned_page.h"
#include "platform/backend/backend_client_provider.h"
#include "support/ready_shared_access.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "support/scoped_language.h"
#include "support/scoped_time_zone.h"
#include "support/temp_dir.h"
#include "theme/app_theme.h"
#include "widgets/page_header.h"

#include "shared_budget_report_test_env.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Seeds one group with daily, category and custom budgets plus three expenses, then builds
// containers in which the app's own providers read that data through the same backend client. The
// tests reach the report through the route, through the selected group and as a screen of its own,
// and the calendar through its provider. Expected figures throughout derive from the amounts in
// SetUp, so a change there has to be carried into the helper and the tests.
class SharedBudgetReportRouteTest : public SharedBudgetReportTestBase {
protected:
    void SetUp() override {
        // Has to run first: the repositories, the group and the client used below belong to the
        // base fixture. A fatal failure in here skips the test body.
        SharedBudgetReportTestBase::SetUp();
        // A rolling daily budget of 10,000 a day since today; 25,000 spent
        // yesterday, 1,200 today, 3,000 in March; a food budget of 50,000
        // and a custom budget over food since March.
        ASSERT_TRUE(await(budgets->saveDailyBudget(group, 10000, true, 1, false, std::nullopt)).isSuccess());
        putCategory(QStringLiteral("c-food"), QStringLiteral("Food"), QStringLiteral("restaurant"), 50000);
        // Cafe gets no budget of its own, unlike food with 50000, yet the report is still expected
        // to list it.
        putCategory(QStringLiteral("c-cafe"), QStringLiteral("Cafe"), QStringLiteral("local_cafe"), std::nullopt, 1);
        putExpense(QStringLiteral("e-yesterday"), QDateTime(QDate(2025, 4, 9), QTime(19, 0)), 25000);
        putExpense(QStringLiteral("e-today"), QDateTime(QDate(2025, 4, 10), QTime(8, 0)), 1200, QStringLiteral("c-cafe"));
        putExpense(QStringLiteral("e-march"), at(2025, 3, 14), 3000);
        CustomBudgetEntity trip;
        trip.name = QStringLiteral("Groceries");
        trip.amount = 100000;
        // Limited to food, so the 1,200 for cafe stays out: April uses 25,000 and the completed
        // March 3,000.
        trip.categoryIds = {QStringLiteral("c-food")};
        trip.periodType = CustomBudgetPeriodType::monthly;
        trip.startDate = QDate(2025, 3, 1).startOfDay();
        const Result<CustomBudgetEntity> created = await(customBudgets->createBudget(trip, group));
        ASSERT_TRUE(created.isSuccess()) << created.message().toStdString();
        // Kept because the repository hands out the id, and the tests need it to find and select
        // this budget.
        customBudgetId = created.value().id;
    }

    // Joins the caller's overrides with the fixture's and the shared-ledger ones. The preferences
    // path lets a test give each container a file of its own, so settings do not pass from one run
    // to the next.
    std::unique_ptr<ProviderContainer> appContainer(const QString& preferences, const char* currency,
                                                    std::vector<Override> overrides = {}) {
        overrides.insert(overrides.end(), {
            sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(preferences)),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QString::fromLatin1(currency))),
            backendClientProvider.overrideWithValue(me),
            authRepositoryProvider.overrideWith([this](Ref&) {
                AuthRepository::Dependencies auth;
                // The same client as the seeded repositories use, so the container is signed in as
                // the same user and sees the same group.
                auth.client = me.get();
                return std::make_shared<AuthRepository>(auth);
            }),
        });
        for (Override& shared : sharedLedgerDataOverrides()) overrides.push_back(shared);
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // The group's cycles, review, category budgets and custom budgets as the report loaded them.
    void expectTheGroupsReport(BudgetReportScreen& screen, const char* code) {
        // The parts of the state are awaited one by one, because an end to loading alone does not
        // show that the review, the category budgets and the custom budgets are there. A timeout
        // returns from this helper only; the calling test goes on.
        ASSERT_TRUE(processEventsUntil([&] {
            const BudgetReportState& state = screen.loader().state();
            return !state.loading && state.review && state.categoryBudgets && !state.customBudgets.isEmpty();
        }, 10000)) << code;
        const BudgetReportState& state = screen.loader().state();
        // March is listed because of its one expense, and the order counts: the older cycle comes
        // first.
        EXPECT_EQ(state.cycles, (QList<BudgetCycle>{monthCycle(2025, 3), monthCycle(2025, 4)})) << code;
        // 10,000 a day over the 30 days of April makes 300,000. Spending is 25,000 + 1,200 =
        // 26,200, without the 3,000 from March.
        EXPECT_EQ(state.review->totalBudget, 300000) << code;
        EXPECT_EQ(state.review->totalSpent, 26200) << code;
        ASSERT_EQ(state.categoryBudgets->size(), 2) << code;
        EXPECT_EQ(state.categoryBudgets->first().categoryId, QStringLiteral("c-food")) << code;
        EXPECT_EQ(state.categoryBudgets->first().budgetAmount, 50000) << code;
        EXPECT_EQ(state.categoryBudgets->first().usedAmount, 25000) << code;
        EXPECT_EQ(state.customBudgets.first().id, customBudgetId) << code;
        // The checks above read the loader's state; finding the row by its object name shows that
        // the widgets were built from it too.
        EXPECT_TRUE(screen.findChild<QWidget*>(QStringLiteral("budget_report_category_budget_row_c-food"))) << code;
    }

    QString customBudgetId;
    // Holds the preferences files of the containers.
    TempDir folder;
};

TEST_F(SharedBudgetReportRouteTest, TheRouteWithAGroupIdShowsTheGroupsReportInEveryLanguage) {
    ScopedTimeZone zone("Asia/Seoul");
    const QString shots = QDir::current().absoluteFilePath(QStringLiteral("screenshots/shared_budget_report"));
    ASSERT_TRUE(QDir().mkpath(shots));
    // Taken in step with kScreenshotLanguages through index, without a bounds check: a further
    // language needs a further currency here.
    const char* currencies[] = {"KRW", "JPY", "USD"};
    int index = 0;
    for (const auto& [language, code] : kScreenshotLanguages) {
        // Set before the container and the screens exist, so that their texts are built in this
        // language, and undone at the end of each pass.
        ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        const std::unique_ptr<ProviderContainer> container =
            appContainer(folder.file(QStringLiteral("prefs_%1.json").arg(QString::fromLatin1(code))), currencies[index++]);
        const ScreenFactory registry = DesktopScreenRegistry().factory();
        // Only the report's screen is real; other pages, such as the start page below, are blank
        // widgets. The lambda refers to registry, which therefore has to be declared before the
        // navigator and outlive it.
        DesktopNavigator navigator(*container, [&registry](const PageContext& context) -> QWidget* {
            if (context.page.screen == QStringLiteral("SharedBudgetReportScreen")) return registry(context);
            return new QWidget;
        });
        navigator.resize(1000, 1400);
        navigator.show();
        navigator.go(QStringLiteral("/"));
        navigator.push(QStringLiteral("/shared/budget/report?groupId=") + group);
        BudgetReportScreen* screen = nullptr;
        // The top screen may not be the route yet, and its report is null until the group is
        // settled. The assignment inside the condition stores the pointer and tests it in one
        // step.
        ASSERT_TRUE(processEventsUntil([&] {
            auto* route = dynamic_cast<SharedBudgetReportScreen*>(navigator.topScreen());
            return route && (screen = route->report());
        })) << code;
        expectTheGroupsReport(*screen, code);

        // Today's figures come from the group's daily budget: ten days
        // allotted (100,000) less 25,000 before today, less today's 1,200.
        const auto valueOf = [&](const char* name) {
            auto* label = screen->findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("_value"));
            return label ? label->text() : QString();
        };
        // Matches only the digits, because the currency around them changes with each pass. The
        // sum is 100,000 - 25,000 - 1,200 = 73,800.
        ASSERT_TRUE(processEventsUntil([&] { return valueOf("budget_calc_available_today").contains(QStringLiteral("73,800")); }))
            << code << ": " << valueOf("budget_calc_available_today").toStdString();
        EXPECT_TRUE(valueOf("budget_calc_spent_today").contains(QStringLiteral("1,200"))) << code;
        // The condition is never met, so this simply runs the event loop for 200 ms and lets the
        // page settle before the screenshot. The result is ignored on purpose.
        processEventsUntil([] { return false; }, 200);
        const QString file = QStringLiteral("%1/shared_budget_report_%2.png").arg(shots, QString::fromLatin1(code));
        // Once the page has slid in.
        ASSERT_TRUE(processEventsUntil([&] { return navigator.topScreen()->parentWidget()->x() == 0; })) << code;
        ASSERT_TRUE(navigator.grab().toImage().save(file)) << file.toStdString();

        // The custom budget, with its status and one completed month.
        screen->selectBudget(customBudgetId);
        // Selecting only starts the load; the status arrives later through the event loop.
        ASSERT_TRUE(processEventsUntil([&] { return screen->loader().state().customStatus.has_value(); }, 10000)) << code;
        const BudgetReportState& state = screen->loader().state();
        EXPECT_EQ(state.customStatus->usedAmount, 25000) << code;
        ASSERT_EQ(state.customHistory.size(), 1) << code;
        EXPECT_EQ(state.customHistory.first().spent, 3000) << code;
        EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("budget_report_custom_status_card"))) << code;
        processEventsUntil([] { return false; }, 200);
        const QString custom = QStringLiteral("%1/shared_budget_report_custom_%2.png").arg(shots, QString::fromLatin1(code));
        ASSERT_TRUE(navigator.grab().toImage().save(custom)) << custom.toStdString();
    }
}

TEST_F(SharedBudgetReportRouteTest, TheReportFollowsTheRoutesGroupOrTheSelectedOneAndANewGroupGetsANewReport) {
    ScopedLanguage english(AppLanguage::English);
    // The provider override below reads this variable by reference on each run. It is declared
    // before the container so that it outlives it, and it is replaced later to act out a new
    // selection.
    SharedLedgerAccess access = test::readyAccess({group, QStringLiteral("g2")}, group);
    const std::unique_ptr<ProviderContainer> container =
        appContainer(folder.file(QStringLiteral("prefs.json")), "KRW",
                     {sharedLedgerAccessProvider.overrideWith([&access](Ref&) -> QCoro::Task<SharedLedgerAccess> {
                         SharedLedgerAccess copy = access;
                         co_return copy;
                     })});
    // Waits for the access to load, then gives the screen another 50 ms to react to it. The
    // report's object name ends in the group id, which is how the tests below tell whose report is
    // shown.
    const auto settledReport = [&](SharedBudgetReportScreen& screen) {
        processEventsUntil([&] { return !container->read(sharedLedgerAccessProvider).isLoading; });
        processEventsUntil([] { return false; }, 50);
        return screen.report() ? screen.report()->objectName() : QStringLiteral("<none>");
    };

    // Without an id (the statistics tab): the selected group; then another
    // selection builds a report of its own.
    SharedBudgetReportScreen selected(*container, nullptr, std::nullopt);
    EXPECT_EQ(settledReport(selected), QStringLiteral("shared-budget-report-") + group);
    // A QPointer turns null when the report is deleted. With a raw pointer, a new report placed at
    // the freed address could look like the old one.
    const QPointer<BudgetReportScreen> first = selected.report();
    access = test::readyAccess({group, QStringLiteral("g2")}, QStringLiteral("g2"));
    // Changing the variable alone goes unnoticed; invalidating makes the provider run its override
    // again and read the new selection.
    container->invalidate(sharedLedgerAccessProvider);
    EXPECT_EQ(settledReport(selected), QStringLiteral("shared-budget-report-g2"));
    EXPECT_NE(selected.report(), first.data());

    // A named group wins over the selection; a group the user left has none.
    SharedBudgetReportScreen named(*container, nullptr, QStringLiteral(" ") + group + QStringLiteral(" "));
    EXPECT_EQ(settledReport(named), QStringLiteral("shared-budget-report-") + group);
    // This id is in neither of the two groups of the access, so no report is built and the
    // fallback page stands in for it.
    SharedBudgetReportScreen left(*container, nullptr, QStringLiteral("g-left"));
    EXPECT_EQ(settledReport(left), QStringLiteral("<none>"));
    ASSERT_TRUE(left.fallback());
    EXPECT_TRUE(left.fallback()->findChild<QWidget*>(QStringLiteral("shared_ledger_gate_not_available")));
    // The fallback still carries the report's title; the comparison relies on the English language
    // set at the top.
    EXPECT_EQ(left.fallback()->header()->title()->text(), QStringLiteral("Budget Report"));
}

TEST_F(SharedBudgetReportRouteTest, WithoutAGroupIdTheReportIsTheSelectedGroups) {
    ScopedLanguage english(AppLanguage::English);
    const std::unique_ptr<ProviderContainer> container = appContainer(folder.file(QStringLiteral("prefs.json")), "KRW");
    const auto watching = container->listen(sharedLedgerAccessProvider, nullptr, [](const auto&) {});
    // No access override here: the selection comes from the container's own provider and the
    // seeded data.
    const SharedLedgerAccess access = await(container->future(sharedLedgerAccessProvider));
    // Null when the access is in a state other than ready, which ends the test before the group is
    // read.
    const auto* ready = std::get_if<SharedLedgerAccessReady>(&access);
    ASSERT_TRUE(ready);
    ASSERT_EQ(ready->selectedGroup.id, group);
    // Builds the report directly for the ledger, without navigator or route, and expects the same
    // figures as the route test.
    BudgetReportScreen screen(*container, nullptr,
                              {.ledger = LedgerRef::shared(ready->selectedGroup.id), .source = QStringLiteral("shared_ledger")});
    screen.resize(1000, 1400);
    screen.show();
    expectTheGroupsReport(screen, "en");
}

TEST_F(SharedBudgetReportRouteTest, TheCalendarBuildsTheGroupsMonthOverItsReportSource) {
    const std::unique_ptr<ProviderContainer> container = appContainer(folder.file(QStringLiteral("prefs.json")), "KRW");
    // The key is the ledger together with the month, given by the start of its first day.
    const auto& april = ledgerCalendarDataProvider(LedgerMonthKey(LedgerRef::shared(group), QDate(2025, 4, 1).startOfDay()));
    const auto watching = container->listen(april, nullptr, [](const auto&) {});
    const CalendarMonthData month = await(container->future(april));
    ASSERT_TRUE(month.day(QDate(2025, 4, 9)));
    EXPECT_EQ(month.day(QDate(2025, 4, 9))->totalSpent, 25000);
    EXPECT_TRUE(month.day(QDate(2025, 4, 9))->hasBudget);
    // A rolling 10,000 a day: ten days allotted less what was spent before today.
    ASSERT_TRUE(month.day(QDate(2025, 4, 10)));
    // 10 x 10,000 - 25,000 = 75,000. Today's own 1,200 is not taken off, unlike in the report's
    // figure for what is still available today.
    EXPECT_EQ(month.day(QDate(2025, 4, 10))->dailyBudget, 75000);

    // Built over the group's own report source.
    const auto report = await(container->future(budgetReportSourceProvider(LedgerRef::shared(group))));
    const auto calendar = await(container->future(ledgerCalendarSourceProvider(LedgerRef::shared(group))));
    EXPECT_TRUE(calendar->isStrict());
    // The cast succeeds only if the provider resolved this ledger to the shared source and not to
    // another kind of report source.
    EXPECT_TRUE(std::dynamic_pointer_cast<SharedBudgetReportSource>(report));
}

}  // namespace
}  // namespace quillet::test
