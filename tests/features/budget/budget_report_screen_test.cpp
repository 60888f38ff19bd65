/*
 * Builds the desktop report screen on a deferred source and reads the result from its child
 * widgets, found by object name. Building a screen starts its load, so a test first sets budget,
 * spent or the source's fields, then creates the screen and calls settle() to release the answers.
 * Later loads come from a chevron, the retry button or a rise of expenseDataVersionProvider. The
 * last test wraps the screen as a sidebar tab and counts view events.
 */
#include "features/budget/presentation/desktop/budget_report_screen.h"

#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/budget/presentation/budget_report_loader.h"
#include "features/budget/presentation/budget_report_source_provider.h"
#include "features/budget/presentation/desktop/custom_budget_card.h"
#include "features/budget/presentation/desktop/desktop_budget_report_wrapper.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include "budget_test_env.h"
#include "deferred_report_source.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::lastMoment;
using test::textOf;
using test::monthCycle;
using test::ok;

class BudgetReportScreenTest : public ::testing::Test {
protected:
    BudgetReportScreenTest() {
        AppTheme::apply(*qApp, false);
        source->cycles = ok(QList<BudgetCycle>{monthCycle(2025, 2), monthCycle(2025, 3), monthCycle(2025, 4)});
        // Captures the fixture and reads budget and spent when the call is made, so a test can
        // still change them after this constructor. The month number added to the spending makes
        // each cycle's amount differ.
        source->review = [this](const BudgetCycle& cycle) {
            MonthlyReviewEntity review;
            review.totalBudget = budget;
            review.totalSpent = spent + cycle.cycleMonth();
            return Result<MonthlyReviewEntity>(ok(review));
        };
    }
    void settle() { source->releaseAll(); }
    // A missing button also gives false, so an expected false does not prove that the button
    // exists.
    bool enabled(const QWidget& root, const QString& name) {
        auto* button = root.findChild<QToolButton*>(name);
        return button && button->isEnabled();
    }

    qint64 budget = 100000;
    qint64 spent = 130000;
    test::ScopedLanguage english{AppLanguage::English};
    FakeClock clock{QDateTime(QDate(2025, 4, 15), QTime(12, 0))};
    std::shared_ptr<test::DeferredReportSource> source = std::make_shared<test::DeferredReportSource>();
    // The won formatter is fixed here, which is why the amounts checked below end in 원.
    ProviderContainer container{std::vector<Override>{
        budgetReportSourceProvider.overrideWith(
            [this](Ref&, const LedgerRef&) -> QCoro::Task<std::shared_ptr<BudgetReportSource>> {
                std::shared_ptr<BudgetReportSource> shared = source;
                co_return shared;
            }),
        currencyFormatterProvider.overrideWithValue(
            std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW"))))}};
};

TEST_F(BudgetReportScreenTest, AnOverspentCycleShowsTheOverAmountInRedAndAFullBar) {
    // 129996 plus 4 for April gives 130000 spent of 100000, which is 130% used and 30000 over.
    spent = 130000 - 4;  // April adds its month number
    BudgetReportScreen screen(container, nullptr, {.embedded = true});
    settle();
    EXPECT_EQ(textOf(screen, "budget_report_status_used"), "130% used");
    EXPECT_EQ(textOf(screen, "budget_report_row_rest_label"), "Over budget");
    EXPECT_EQ(textOf(screen, "budget_report_row_rest_value"), "30,000원");
    EXPECT_TRUE(screen.findChild<QLabel*>("budget_report_row_rest_value")->styleSheet().contains("#ef4444"));
    auto* bar = screen.findChild<BudgetProgressBar*>("budget_report_status_bar");
    ASSERT_TRUE(bar);
    // The bar is capped at full although the ratio is 1.3. The label above carries the real
    // percentage.
    EXPECT_DOUBLE_EQ(bar->fraction(), 1.0);
    EXPECT_EQ(bar->colour(), QColor(0xEF, 0x44, 0x44));
    EXPECT_EQ(textOf(screen, "budget_report_row_budget_value"), "100,000원");
}

TEST_F(BudgetReportScreenTest, NoBudgetShowsTheEmbeddedExplanationInsteadOfTheStatusCard) {
    // Must come before the screen is built, since its load calls the review lambda that reads
    // this.
    budget = 0;
    BudgetReportScreen screen(container, nullptr, {.embedded = true});
    settle();
    EXPECT_FALSE(screen.findChild<QWidget*>("budget_report_status_card"));
    EXPECT_TRUE(textOf(screen, "budget_report_no_budget_text").startsWith("No budget was set for this cycle. Budgets are managed"));
    EXPECT_EQ(screen.bottomClearance(), 88);  // room for the AI report button of the personal tab
}

TEST_F(BudgetReportScreenTest, TheChevronsStopAtBothEndsAndForAnUnlistedCycle) {
    struct Case {
        const char* name;
        QList<BudgetCycle> cycles;
        bool previous;
        bool next;
    };
    // Today is 15 April in every case. April is the last of three cycles in the first and the
    // first of two in the second. In the third the list holds January alone, so the shown calendar
    // month has no position in it and neither chevron has a place to go.
    const std::vector<Case> cases{
        {"newest", {monthCycle(2025, 2), monthCycle(2025, 3), monthCycle(2025, 4)}, true, false},
        {"oldest", {monthCycle(2025, 4), monthCycle(2025, 5)}, false, true},
        {"unlisted", {monthCycle(2025, 1)}, false, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        source->cycles = ok(testCase.cycles);
        // Each case gets its own screen, built after the list is set, so it starts without a cycle
        // chosen earlier.
        BudgetReportScreen screen(container, nullptr, {.embedded = true});
        settle();
        EXPECT_EQ(enabled(screen, "budget_report_previous_cycle"), testCase.previous);
        EXPECT_EQ(enabled(screen, "budget_report_next_cycle"), testCase.next);
    }
}

TEST_F(BudgetReportScreenTest, ThePreviousChevronMovesAndADataRiseReloadsThatCycleSilently) {
    BudgetReportScreen screen(container, nullptr, {.embedded = true});
    settle();
    screen.findChild<QToolButton*>("budget_report_previous_cycle")->click();
    settle();
    EXPECT_EQ(*screen.loader().state().cycle, monthCycle(2025, 3));
    EXPECT_EQ(screen.findChild<QWidget*>("budget_report_cycle_label")->property("text").toString(), "3/1 ~ 3/31  ▾");

    // Holds the answers of the coming reload, so the checks see the screen while that reload is
    // still waiting.
    source->deferred = true;
    // Raising the version is all it takes to start the reload; no method of the screen is called.
    container.updateState(expenseDataVersionProvider, [](int version) { return version + 1; });
    EXPECT_FALSE(screen.loader().state().loading);  // silent: the report stays on screen
    EXPECT_TRUE(screen.findChild<QWidget*>("budget_report_status_card"));
    settle();
    // The reload keeps the cycle reached with the chevron instead of returning to April.
    EXPECT_EQ(*screen.loader().state().cycle, monthCycle(2025, 3));
    // One call each for the first load, the move to March and the silent reload.
    EXPECT_EQ(source->calls.value("listCycles"), 3);
}

TEST_F(BudgetReportScreenTest, AFailedLoadShowsItsMessageAndRetryLoadsAgain) {
    source->included = Failure("included down");
    BudgetReportScreen screen(container, nullptr, {.embedded = true});
    settle();
    EXPECT_EQ(textOf(screen, "budget_report_error_text"), "included down");
    // The source is repaired first, so the retry on the same screen can succeed.
    source->included = ok(std::optional<QSet<QString>>{});
    screen.findChild<QPushButton*>("budget_report_retry")->click();
    settle();
    EXPECT_TRUE(screen.findChild<QWidget*>("budget_report_status_card"));
}

TEST_F(BudgetReportScreenTest, TheTabLogsOneViewPerSwitchToIt) {
    test::RecordedAnalytics analytics;
    DesktopBudgetReportWrapper wrapper(container, nullptr);
    settle();
    EXPECT_EQ(analytics.count("budget_report_viewed"), 0);  // embedded: no view event of its own
    // The second 4 leaves the selected tab as it was and logs nothing. Leaving for 1 and coming
    // back to 4 logs again, so four assignments give two views.
    for (int index : {4, 4, 1, 4}) container.setState(selectedTabIndexProvider, index);
    const std::vector<Json> views = analytics.named("budget_report_viewed");
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(jsonString(views[0]["source"]), "desktop_sidebar");
    EXPECT_EQ(wrapper.screen()->maximumWidth(), 760);
}

}  // namespace
}  // namespace quillet
