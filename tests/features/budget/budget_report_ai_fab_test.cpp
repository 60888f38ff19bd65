// The AI report button of the budget report, where users meet it: the
// sidebar's report tab as well as the routed page.
#include "features/budget/presentation/desktop/budget_report_screen.h"

#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/ai_report/presentation/ai_report_coordinator.h"
#include "features/ai_report/presentation/widgets/ai_report_fab.h"
#include "features/budget/presentation/budget_report_source_provider.h"
#include "features/budget/presentation/desktop/desktop_budget_report_wrapper.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "services/device/connectivity_service.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"
#include "widgets/scroll_hidden_fade.h"
#include "widgets/scroll_hide_fab.h"

#include "budget_test_env.h"
#include "deferred_report_source.h"

#include <QApplication>

#include <qcoro/qcorotask.h>

namespace quillet {
namespace {

// Runs the event loop in rounds because one event may post another. Widgets dropped with
// deleteLater() need the explicit DeferredDelete pass: processEvents() alone, called outside a
// running event loop, would leave them in the tree, and findChildren() would still count a closed
// sheet.
void settleFab() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Fixture whose container swaps the report's source, connectivity, narrator and payload builder
// for local ones. The overrides capture this and read the members when they run, so a test may
// change source->cycles or source->review until it builds a screen.
class BudgetReportAiFabTest : public ::testing::Test {
protected:
    BudgetReportAiFabTest() {
        AppTheme::apply(*qApp, false);
        // Holds the source's answers back until finishLoading() releases them, which gives a test
        // time to look at the loading state.
        source->deferred = true;
        source->cycles = test::ok(QList<BudgetCycle>{test::monthCycle(2025, 2), test::monthCycle(2025, 3)});
        // Ignores the cycle it is given: 300,000 budgeted and 50,000 spent for whichever one the
        // report asks about.
        source->review = [](const BudgetCycle&) {
            MonthlyReviewEntity review;
            review.totalBudget = 300000;
            review.totalSpent = 50000;
            return Result<MonthlyReviewEntity>(test::ok(review));
        };
    }
    // Several rounds, because one released answer can lead the report to ask for the next thing,
    // and that request can only be released once the events in between have run.
    void finishLoading() {
        for (int i = 0; i < 3; ++i) {
            source->releaseAll();
            settleFab();
        }
    }
    // Searches the whole tree below the widget, so it serves the wrapper as well as the bare
    // screen. Null means there is no button at all, which the shared ledger test relies on.
    static AiReportFab* fabOf(const QWidget& screen) {
        return screen.findChild<AiReportFab*>(QStringLiteral("budget_report_ai_report_fab"));
    }

    test::ScopedLanguage english{AppLanguage::English};
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(12, 0))};
    std::shared_ptr<test::DeferredReportSource> source = std::make_shared<test::DeferredReportSource>();
    // Counts calls to the narrator, so a second report started by a double click would show up as
    // 2.
    int narratives = 0;
    // Declared last, so it is destroyed first, while the source and the counter its overrides
    // point to are still alive.
    ProviderContainer container{std::vector<Override>{
        budgetReportSourceProvider.overrideWith(
            [this](Ref&, const LedgerRef&) -> QCoro::Task<std::shared_ptr<BudgetReportSource>> {
                // Converts to the interface pointer the task returns; ownership stays shared with
                // the fixture.
                std::shared_ptr<BudgetReportSource> held = source;
                co_return held;
            }),
        dashboardViewModelProvider.overrideWith([](Ref&) { return std::make_shared<DashboardViewModel>(DashboardServices{}); }),
        currencyFormatterProvider.overrideWithValue(
            std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW")))),
        connectivityServiceProvider.overrideWith([](Ref&) {
            // Gives a wifi link whatever network the machine running the test has.
            auto fake = std::make_unique<FakeConnectivitySource>();
            fake->kinds = QStringList{QStringLiteral("wifi")};
            return std::make_shared<ConnectivityService>(std::move(fake));
        }),
        aiReportCoordinatorProvider.overrideWith([this](Ref&) {
            AiReportCoordinatorPorts ports;
            // Completes without waiting on anything and hands back the payload's own fingerprint,
            // so the report belongs to the payload it was asked for.
            ports.narrate = [this](AiReportPayload payload) -> QCoro::Task<Result<AiReportEntity>> {
                ++narratives;
                AiReportEntity report;
                report.sections.append({QStringLiteral("main"), QStringLiteral("Steady spending.")});
                report.fingerprint = payload.fingerprint;
                co_return Success<AiReportEntity>{report};
            };
            return std::make_shared<AiReportCoordinator>(AdServiceReportAdGate{}, std::move(ports));
        }),
        aiReportPayloadBuilderProvider.overrideWithValue([](AiReportRequest) -> QCoro::Task<AiReportPayload> {
            AiReportPayload payload;
            payload.recordCount = 2;
            co_return payload;
        }),
    }};
};

// Follows the button through its states in order: hidden while loading, shown, scrolled away and
// back, pressed twice, then pressed again after closing. Each step builds on the state the one
// before it left.
TEST_F(BudgetReportAiFabTest, TheTabsButtonWaitsForTheLoadThenOpensOneSheetHoweverOftenPressed) {
    DesktopBudgetReportWrapper tab(container, nullptr);
    AiReportFab* fab = fabOf(tab);
    ASSERT_TRUE(fab);
    // The fade that holds the button (found by name: it has no meta-object of its own).
    auto* fade = tab.findChild<QWidget*>(QStringLiteral("scroll_hidden_fade"));
    ASSERT_TRUE(fade);
    // The fade must be the direct parent, since the checks below read the button's visibility from
    // it.
    ASSERT_EQ(fab->parentWidget(), fade);
    // The tab itself is not shown here, so isVisible() would be false throughout; isVisibleTo()
    // tells whether the fade would appear if the tab did.
    EXPECT_FALSE(fade->isVisibleTo(&tab));  // none while loading
    finishLoading();
    EXPECT_TRUE(fade->isVisibleTo(&tab));
    // Dragging the list down fades the button out, dragging it up back in.
    auto* listener = static_cast<FabScrollHideListener*>(tab.findChild<QObject*>(QStringLiteral("fab_scroll_hide_listener")));
    ASSERT_TRUE(listener);
    // Only the delta differs between calls: 40 hides the button, -40 brings it back.
    const auto drag = [&](double delta) {
        listener->handle({ScrollNotification::Kind::update, true, Qt::Vertical, 300, 0, 1000, delta});
    };
    drag(40);
    EXPECT_TRUE(static_cast<ScrollHiddenFade*>(fade)->isHidden());
    drag(-40);
    EXPECT_FALSE(static_cast<ScrollHiddenFade*>(fade)->isHidden());
    ASSERT_TRUE(fab->hasCallback());
    EXPECT_EQ(fab->paintedOpacity(), 1.0);

    fab->click();
    // No events run between the two clicks, so the second arrives while the first is still being
    // handled. One sheet and one narrative must come of both.
    fab->click();  // a double click before the sheet is up
    settleFab();
    EXPECT_EQ(tab.findChildren<AiReportSheet*>().size(), 1);
    EXPECT_EQ(narratives, 1);
    AiReportSheet* sheet = tab.screen()->aiReportSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->narrativeText(), "Steady spending.");
    // Closed, the next press opens a sheet again.
    sheet->reject();
    // Lets the deferred deletion of the closed sheet happen; without it the next check could still
    // find the old one.
    settleFab();
    EXPECT_TRUE(tab.findChildren<AiReportSheet*>().isEmpty());
    fab->click();
    settleFab();
    EXPECT_EQ(tab.findChildren<AiReportSheet*>().size(), 1);
}

// Tells two cases apart: a personal ledger without a cycle keeps the button but takes its callback
// away, while a shared ledger gets no button.
TEST_F(BudgetReportAiFabTest, WithoutACycleTheButtonIsFadedAndInertAndASharedLedgerHasNone) {
    // Replaced before the screen is built, so its first load already finds no cycle and a failing
    // review.
    source->cycles = test::ok(QList<BudgetCycle>{});
    source->review = [](const BudgetCycle&) { return Result<MonthlyReviewEntity>(Failure(QStringLiteral("no cycle"))); };
    BudgetReportScreen personal(container, nullptr, BudgetReportScreen::Options{});
    finishLoading();
    AiReportFab* fab = fabOf(personal);
    ASSERT_TRUE(fab);
    EXPECT_FALSE(fab->hasCallback());
    EXPECT_EQ(fab->paintedOpacity(), AiReportFab::kInertOpacity);
    // A press without a callback must open nothing, not an empty sheet.
    fab->click();
    settleFab();
    EXPECT_FALSE(personal.aiReportSheet());

    BudgetReportScreen shared(container, nullptr, BudgetReportScreen::Options{.ledger = LedgerRef::shared(QStringLiteral("g1"))});
    finishLoading();
    EXPECT_FALSE(fabOf(shared));
    EXPECT_EQ(shared.bottomClearance(), 40);
}

}  // namespace
}  // namespace quillet
