/*
 * Drives a report screen through its share button and its AI report sheet, with the data,
 * connectivity, narrator and clock faked. The fixture's fields are both controls and records:
 * provider overrides read them when called and note the requests they get. A test sets its fields,
 * opens the report, acts, and settles events before checking. An AI request passes from the screen
 * to the payload builder, then through the eligibility checks to the narrator, and the
 * coordinator's outcome is recorded.
 */
#include "features/budget/presentation/desktop/budget_report_screen.h"

#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/ai_report/presentation/ai_report_coordinator.h"
#include "features/ai_report/presentation/desktop/ai_report_sheet.h"
#include "features/budget/presentation/budget_report_loader.h"
#include "features/budget/presentation/budget_report_source_provider.h"
#include "features/budget/presentation/desktop/budget_share_card_presenter.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/share_card/presentation/widgets/share_card_sheet.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "services/device/connectivity_service.h"
#include "support/scoped_language.h"
#include "support/visible_dialog.h"
#include "theme/app_theme.h"

#include "budget_test_env.h"
#include "deferred_report_source.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillet {
namespace {

using test::lastMoment;
using test::monthCycle;
using test::ok;

// Handling one event can post another, so several rounds are run. Deferred deletes are sent
// explicitly because processEvents, called outside a running event loop, does not deliver them;
// without this, closed dialogs would linger as children and findChild could return them.
void settleEvents() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The share and AI actions of a non-embedded personal report, built directly:
// the desktop itself only shows the embedded tab.
class BudgetReportActionsTest : public ::testing::Test {
protected:
    // Runs after the member initializers, so source already exists. With the clock at 10 March
    // 2025, the March cycle is the running one and February the one before it.
    BudgetReportActionsTest() {
        AppTheme::apply(*qApp, false);
        source->cycles = ok(QList<BudgetCycle>{monthCycle(2025, 2), monthCycle(2025, 3)});
        // Reads budget when called, so a test can still change it before openReport.
        source->review = [this](const BudgetCycle&) {
            MonthlyReviewEntity review;
            review.totalBudget = budget;
            review.totalSpent = 50000;
            return Result<MonthlyReviewEntity>(ok(review));
        };
    }
    std::unique_ptr<BudgetReportScreen> openReport() {
        // The override builds the fake only on this first read. Until then the connectivity
        // pointer is null, and tests write through it once the report is open.
        container.read(connectivityServiceProvider);  // makes the fake source
        auto screen = std::make_unique<BudgetReportScreen>(container, nullptr, BudgetReportScreen::Options{});
        // Answers released in one round may lead the screen to ask for more, so releasing and
        // settling alternate.
        for (int i = 0; i < 3; ++i) {
            source->releaseAll();
            settleEvents();
        }
        return screen;
    }
    // Gives the tests the coordinator held by the container, so they can inspect the state that
    // the screen's request left behind.
    std::shared_ptr<AiReportCoordinator> coordinator() { return container.read(aiReportCoordinatorProvider); }

    struct Outcome {
        QString outcome;
        std::optional<AiReportKey> key;
        bool regenerated = false;
        std::optional<QString> detail;
    };
    // The coordinator with a narrative that is there at once, its outcomes recorded.
    std::shared_ptr<AiReportCoordinator> recordingCoordinator() {
        AiReportCoordinatorPorts ports;
        // Finishes without suspending, so settling events is enough to see the result. The
        // payload's fingerprint goes into the report so that a later payload with another
        // fingerprint can show it to be stale.
        ports.narrate = [](AiReportPayload payload) -> QCoro::Task<Result<AiReportEntity>> {
            AiReportEntity report;
            report.sections.append({QStringLiteral("main"), QStringLiteral("Steady spending.")});
            report.fingerprint = payload.fingerprint;
            co_return Success<AiReportEntity>{report};
        };
        // Each outcome is appended in order, so back() is the latest; the last argument is not
        // recorded.
        ports.onOutcome = [this](const QString& outcome, const std::optional<AiReportKey>& key, bool regenerated,
                                 const std::optional<QString>& detail, std::optional<bool>) {
            outcomes.push_back({outcome, key, regenerated, detail});
        };
        return std::make_shared<AiReportCoordinator>(AdServiceReportAdGate{}, std::move(ports));
    }
    std::vector<Outcome> outcomes;

    qint64 budget = 300000;
    int entries = 3;
    QString fingerprint = QStringLiteral("first");
    bool payloadFails = false;
    // Stays at -1 until a payload has been built.
    int checksWhenPayloadBuilt = -1;
    std::vector<AiReportRequest> requests;
    std::vector<BudgetShareCardRequest> shared;
    bool openSheet = false;  // the real sheet, beside the record
    test::ScopedLanguage english{AppLanguage::English};
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(12, 0))};
    std::shared_ptr<test::DeferredReportSource> source = std::make_shared<test::DeferredReportSource>();
    // Not owned: the connectivity service in the container holds the fake, so the pointer is good
    // only while that service lives.
    FakeConnectivitySource* connectivity = nullptr;
    // Declared last so that it is destroyed first: the overrides capture this and use the fields
    // above, which must outlive it.
    ProviderContainer container{std::vector<Override>{
        budgetReportSourceProvider.overrideWith(
            [this](Ref&, const LedgerRef&) -> QCoro::Task<std::shared_ptr<BudgetReportSource>> {
                std::shared_ptr<BudgetReportSource> held = source;
                co_return held;
            }),
        dashboardViewModelProvider.overrideWith([](Ref&) { return std::make_shared<DashboardViewModel>(DashboardServices{}); }),
        currencyFormatterProvider.overrideWithValue(
            std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW")))),
        connectivityServiceProvider.overrideWith([this](Ref&) {
            auto fake = std::make_unique<FakeConnectivitySource>();
            // The pointer is taken before the move, which leaves the local unique_ptr empty.
            connectivity = fake.get();
            return std::make_shared<ConnectivityService>(std::move(fake));
        }),
        aiReportCoordinatorProvider.overrideWith([this](Ref&) { return recordingCoordinator(); }),
        aiReportPayloadBuilderProvider.overrideWithValue([this](AiReportRequest request) -> QCoro::Task<AiReportPayload> {
            // Recorded before the possible throw, so a failed build still leaves its request
            // behind.
            requests.push_back(request);
            // A snapshot of the connectivity count, which lets a test prove that the check came
            // after the payload.
            checksWhenPayloadBuilt = connectivity ? connectivity->checks : 0;
            if (payloadFails) throw std::runtime_error("Failed to read the cycle's expenses");
            AiReportPayload payload;
            payload.recordCount = entries;
            payload.fingerprint = fingerprint;
            co_return payload;
        }),
        budgetShareCardPresenterProvider.overrideWithValue(
            [this](QWidget* parent, ProviderContainer& held, const BudgetShareCardRequest& request) {
                // The request is noted whether or not the real sheet opens, so most share tests
                // need no dialog.
                shared.push_back(request);
                if (openSheet) presentBudgetShareCard(parent, held, request);
            }),
    }};
};

TEST_F(BudgetReportActionsTest, TheAppBarSharesTheRunningCycleWithItsCalendarDayCount) {
    auto screen = openReport();
    EXPECT_TRUE(screen->findChild<QWidget*>("budget_report_app_bar"));
    EXPECT_EQ(screen->bottomClearance(), 88);
    auto* share = screen->findChild<QToolButton*>("budget_report_share");
    ASSERT_TRUE(share);
    ASSERT_TRUE(share->isEnabled());
    share->click();
    // The screen stays open while the clock moves on, so the second click must work out its days
    // afresh. The count stops at the cycle's end: 31, not the 33 days from 1 March to 2 April.
    clock.setNow(QDateTime(QDate(2025, 4, 2), QTime(9, 0)));  // the March cycle has ended
    share->click();
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0].dayCount, 10);
    EXPECT_TRUE(shared[0].inProgress);
    EXPECT_EQ(shared[0].label, "3/1 ~ 3/31");
    EXPECT_EQ(shared[1].dayCount, 31);
    EXPECT_FALSE(shared[1].inProgress);
    // Both dates count, so a single day is 1, not 0.
    EXPECT_EQ(shareDayCount(QDate(2025, 3, 10), QDate(2025, 3, 10)), 1);
}

TEST_F(BudgetReportActionsTest, TheShareButtonOpensTheSheetWithTheReviewAndTheNoSpendCard) {
    openSheet = true;
    // Replaced before openReport, since the review is loaded while the report opens. The four
    // no-spend days are there to bring up the second card.
    source->review = [](const BudgetCycle&) {
        MonthlyReviewEntity review;
        review.totalBudget = 300000;
        review.totalSpent = 50000;
        review.noSpendDays = 4;
        return Result<MonthlyReviewEntity>(ok(review));
    };
    auto screen = openReport();
    auto* share = screen->findChild<QToolButton*>("budget_report_share");
    ASSERT_TRUE(share && share->isEnabled());
    share->click();
    ShareCardSheet* sheet = test::visibleDialog<ShareCardSheet>(*screen);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->cards().size(), 2);
    EXPECT_EQ(sheet->cards()[0].type, ShareCardType::budgetReview);
    EXPECT_EQ(sheet->cards()[0].budgetReview->periodLabel, "3/1 ~ 3/31");
    EXPECT_EQ(sheet->cards()[1].type, ShareCardType::noSpend);
    // The period runs only up to today, 1 to 10 March, not to the end of the cycle.
    EXPECT_EQ(sheet->cards()[1].noSpend->periodDays, 10);
    // The sheet is closed and its deletion flushed while the screen that opened it still exists.
    sheet->reject();
    settleEvents();
}

TEST_F(BudgetReportActionsTest, EligibilityIsOfflineThenNoBudgetThenNotEnoughDataAskedAfterThePayload) {
    struct Case {
        const char* name;
        bool online;
        qint64 budget;
        int entries;
        std::optional<AiReportIneligibleReason> reason;
    };
    // Each refused row also fails the checks that come later, which proves the order: the offline
    // row has neither budget nor entries. The row that succeeds stays last because it leaves a
    // cached narrative and a changed fingerprint, and all rows share one coordinator.
    const std::vector<Case> cases{
        {"offline beats everything", false, 0, 0, AiReportIneligibleReason::offline},
        {"no budget", true, 0, 0, AiReportIneligibleReason::noBudget},
        {"not a single entry", true, 300000, 0, AiReportIneligibleReason::notEnoughData},
        {"requested", true, 300000, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        budget = c.budget;
        entries = c.entries;
        auto screen = openReport();
        // Set after the report is open, so only the AI request meets it. An empty list means
        // offline.
        connectivity->kinds = c.online ? QStringList{QStringLiteral("wifi")} : QStringList{};
        screen->openAiReportSheet();
        settleEvents();
        EXPECT_EQ(connectivity->checks, checksWhenPayloadBuilt + 1);  // once, after the payload
        ASSERT_FALSE(outcomes.empty());
        const Outcome last = outcomes.back();
        ASSERT_TRUE(last.key);
        EXPECT_EQ(last.key->text(), "personal/budget_cycle@2025-03-01~2025-03-31");
        auto* sheet = screen->findChild<AiReportSheet*>();
        ASSERT_TRUE(sheet);
        // A refusal must show both in the recorded outcome and in the coordinator's state, with
        // the same reason.
        if (c.reason) {
            EXPECT_EQ(last.outcome, "ineligible");
            EXPECT_EQ(last.detail, reasonName(*c.reason));
            ASSERT_TRUE(std::holds_alternative<AiReportIneligible>(coordinator()->state()));
            EXPECT_EQ(std::get<AiReportIneligible>(coordinator()->state()).reason, *c.reason);
        } else {
            EXPECT_EQ(last.outcome, "generated");
            EXPECT_FALSE(last.regenerated);
            EXPECT_EQ(sheet->narrativeText(), "Steady spending.");
            // Spending changed: the cached narrative comes back stale, and
            // its banner's Regenerate goes the same way and asks for a new one.
            sheet->reject();
            settleEvents();
            // Only the fingerprint changes, not the key, so the next request finds the old
            // narrative and reports cache_hit instead of generating.
            fingerprint = QStringLiteral("changed");
            screen->openAiReportSheet();
            settleEvents();
            EXPECT_EQ(outcomes.back().outcome, "cache_hit");
            // Looked up again because the first sheet was rejected and its deletion may have run.
            sheet = screen->findChild<AiReportSheet*>();
            ASSERT_TRUE(sheet);
            auto* regenerate = sheet->findChild<QPushButton*>("ai_report_regenerate");
            ASSERT_TRUE(regenerate);
            regenerate->click();
            settleEvents();
            EXPECT_EQ(outcomes.back().outcome, "generated");
            EXPECT_TRUE(outcomes.back().regenerated);
        }
        // Holds for refused requests too, since the builder records them before eligibility is
        // decided.
        EXPECT_EQ(requests.back().previousCycle, monthCycle(2025, 2));
    }
}

TEST_F(BudgetReportActionsTest, AFailureWhileBuildingTheRequestEndsInTheFailureView) {
    // The builder throws inside its coroutine, so the exception surfaces where the task is
    // awaited, and its message has to reach the sheet.
    payloadFails = true;
    auto screen = openReport();
    screen->openAiReportSheet();
    settleEvents();
    auto* sheet = screen->findChild<AiReportSheet*>();
    ASSERT_TRUE(sheet);
    // The failure view with the message, no spinner left running and no retry.
    EXPECT_EQ(sheet->narrativeText(), "Failed to read the cycle's expenses");
    EXPECT_FALSE(sheet->findChild<QWidget*>("ai_report_idle_spinner"));
    EXPECT_FALSE(sheet->findChild<QPushButton*>("ai_report_retry"));
    EXPECT_FALSE(sheet->numberCards());
    EXPECT_TRUE(outcomes.empty());  // nothing was asked of the coordinator but clear
}

TEST_F(BudgetReportActionsTest, ACustomPeriodWithOnlyACarryOverIsRefusedAsNoBudget) {
    CustomBudgetEntity trip;
    trip.id = QStringLiteral("trip");
    trip.name = QStringLiteral("Trip");
    source->customBudgets = ok(QList<CustomBudgetEntity>{trip});
    // The period's own amount is 0 and only the carry-over is positive, which separates the sum
    // sent in the request from the amount that eligibility looks at.
    source->status = [](const QString&, const std::optional<QDateTime>&) {
        CustomBudgetStatusEntity status;
        status.periodStart = QDate(2025, 3, 1).startOfDay();
        status.periodEnd = lastMoment({2025, 3, 31});
        status.amount = 0;
        status.carryOver = 20000;
        return Result<std::optional<CustomBudgetStatusEntity>>(ok(std::optional<CustomBudgetStatusEntity>(status)));
    };
    auto screen = openReport();
    screen->selectBudget(QStringLiteral("trip"));
    // Choosing another budget starts new loads, so the rounds from openReport are needed again
    // before the sheet can use the trip's data.
    for (int i = 0; i < 3; ++i) {
        source->releaseAll();
        settleEvents();
    }
    screen->openAiReportSheet();
    settleEvents();
    // The request carries 0 + 20000, yet the outcome below is noBudget: a carry-over alone does
    // not count as a budget.
    EXPECT_EQ(requests.back().budgetAmount, 20000);
    EXPECT_FALSE(requests.back().previousCycle);  // the oldest period
    EXPECT_TRUE(requests.back().previousCategoryFilter.isEmpty());
    ASSERT_FALSE(outcomes.empty());
    EXPECT_EQ(outcomes.back().detail, "noBudget");
    // A custom budget's scope is built from its id, which keeps its reports apart from those under
    // the personal scope.
    EXPECT_EQ(outcomes.back().key->scope, "custom:trip");
}

}  // namespace
}  // namespace quillet
