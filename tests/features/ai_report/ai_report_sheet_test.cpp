/*
 * Drives the AI report's sheet through the coordinator's states and checks what the page shows in
 * each: spinners, number cards, narrative, stale banner, failure and ineligible views. Requests go
 * through the real coordinator, whose narrative port waits at a gate the test controls and then
 * answers a fixed text or a failure. The sheet follows the coordinator's state, so a test changes
 * that state, lets events run and then looks widgets up by object name. The last test covers the
 * floating button, which is enabled or inert depending on its callback.
 */
#include "features/ai_report/presentation/desktop/ai_report_sheet.h"

#include "core/currency/currency_formatter.h"
#include "features/ai_report/presentation/ai_report_coordinator.h"
#include "features/ai_report/presentation/widgets/ai_report_fab.h"
#include "features/ai_report/presentation/widgets/ai_report_number_cards.h"
#include "support/database_test_env.h"
#include "support/held_calls.h"
#include "support/scoped_language.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include "ai_report_test_env.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {
namespace {

using test::aiSpend;
using test::HeldCalls;

// The one key used for requests and for marking a report ineligible here. Because it stays the
// same, a second request with changed spending meets the narrative kept from the first, which the
// stale test needs.
const AiReportKey kSheetMarch{QStringLiteral("personal"), QStringLiteral("budget_cycle"), QStringLiteral("2025-03-01"),
                              QStringLiteral("2025-03-31")};

// Spending of 52,000 and 12,000 in March, seen at noon on the 10th. That is 64,000 of the 300,000
// budget set by aiArgs, or 21.3%, which agrees with the 21% in the narrative below. A non-zero
// extra changes the numbers and so makes an earlier narrative stale.
AiReportPayload sheetPayload(double extra = 0) {
    return buildAiReportPayload(test::aiArgs(test::monthCycle(2025, 3), test::at(2025, 3, 10, 12),
                                             {aiSpend(52000 + extra, {2025, 3, 5}), aiSpend(12000, {2025, 3, 8}, "cafe")}));
}

// The headline carries markup so that a label which interpreted it would be noticed. The
// fingerprint is taken over from the payload asked about, which ties the narrative to exactly
// those numbers.
AiReportEntity sheetNarrative(const QString& fingerprint) {
    AiReportEntity report;
    report.headline = QStringLiteral("<b>Steady</b> month");
    report.sections = {{QStringLiteral("main"), QStringLiteral("You used 21% of the budget.")},
                       {QStringLiteral("notable"), QStringLiteral("Food leads.")},
                       {QStringLiteral("action"), QStringLiteral("Keep it up.")}};
    report.tips = {QStringLiteral("Cook at home."), QStringLiteral("Log small things.")};
    report.fingerprint = fingerprint;
    return report;
}

// The real coordinator; its narrative call is held until the test releases
// it and then answers `answer` (the narrative when there is no failure text).
class AiReportSheetTest : public ::testing::Test {
protected:
    AiReportSheetTest() {
        AppTheme::apply(*qApp, false);
        AiReportCoordinatorPorts ports;
        // The look at failure comes after the gate, so a test may still set it while the call is
        // held. With held.held left unset the answer arrives within ask(), and no release is
        // needed.
        ports.narrate = [this](AiReportPayload payload) -> QCoro::Task<Result<AiReportEntity>> {
            HeldCalls::Awaiter gate = held.wait(QStringLiteral("narrate"));
            co_await gate;
            if (failure) co_return Failure(*failure);
            co_return Success<AiReportEntity>{sheetNarrative(payload.fingerprint)};
        };
        coordinator = std::make_shared<AiReportCoordinator>(AdServiceReportAdGate{}, std::move(ports));
        window.resize(900, 800);
        // The window owns the sheet and is declared after the coordinator, so the sheet is
        // destroyed before the fixture lets go of the coordinator. The callback only counts: a
        // click on regenerate or retry starts no request and leaves the state as it was.
        sheet = new AiReportSheet(coordinator, formatter, [this] { ++regenerations; }, &window);
    }

    // Starts the request without awaiting it, because a held narrative would keep it from
    // finishing. The probe stays in runs until the test ends, so an unfinished run is still
    // watched after ask() returns.
    void ask(const AiReportPayload& payload, bool regenerate = false) {
        runs.push_back(test::startTask(coordinator->request(kSheetMarch, payload, regenerate)));
        settle();
    }
    // processEvents alone can leave deleteLater requests waiting when no event loop runs, and
    // findChild would still find such widgets. They are therefore delivered explicitly. Handling
    // one round can post further events, hence three rounds.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void finishNarrative() {
        held.releaseAll();
        settle();
    }
    // Whether the part above the cards comes first on the page.
    bool cardsUnder(const char* partName) const {
        // indexOf gives -1 for a widget that is not in the column. Part at 0 and cards at 1
        // passes; cards at -1 fails, since part must be at least 0.
        auto* column = sheet->page()->layout();
        const int part = column->indexOf(sheet->page()->findChild<QWidget*>(QString::fromLatin1(partName)));
        const int cards = column->indexOf(sheet->numberCards());
        return part >= 0 && cards > part;
    }

    test::ScopedLanguage english{AppLanguage::English};
    HeldCalls held;
    std::optional<QString> failure;
    std::shared_ptr<AiReportCoordinator> coordinator;
    std::shared_ptr<const CurrencyFormatter> formatter =
        std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    QWidget window;
    AiReportSheet* sheet = nullptr;
    int regenerations = 0;
    std::vector<std::shared_ptr<test::TaskProbe<void>>> runs;
};

TEST_F(AiReportSheetTest, SpinnersWhileNothingIsComputedAndTheCardsUnderTheNarrativeWhileItIsWritten) {
    auto* idle = sheet->page()->findChild<QWidget*>("ai_report_idle_spinner");
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->maximumHeight(), 120);
    EXPECT_FALSE(sheet->numberCards());

    // Must be set before ask(), or the narrative would be finished before the narrating state
    // could be seen.
    held.held = true;
    ask(sheetPayload());
    ASSERT_TRUE(std::holds_alternative<AiReportNarrating>(coordinator->state()));
    EXPECT_EQ(sheet->narrativeText(), "Analyzing…");
    ASSERT_TRUE(sheet->numberCards());
    EXPECT_TRUE(cardsUnder("ai_report_narrative_loading"));

    // A request joining the run after a clear waits on the longer spinner.
    coordinator->clear();
    ask(sheetPayload());
    ASSERT_TRUE(std::holds_alternative<AiReportAdPending>(coordinator->state()));
    auto* pending = sheet->page()->findChild<QWidget*>("ai_report_ad_pending_spinner");
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->maximumHeight(), 160);
    EXPECT_FALSE(sheet->numberCards());
    // Lets the held call end, so that no coroutine is left waiting at the gate when the fixture is
    // destroyed.
    finishNarrative();
}

TEST_F(AiReportSheetTest, TheNarrativeIsPlainTextWithIconsByIdAndTipsAfterADivider) {
    ask(sheetPayload());
    ASSERT_TRUE(std::holds_alternative<AiReportLoaded>(coordinator->state()));
    // The tags stand in the expected text literally. The sections follow in the order main,
    // notable, action, and each tip gets a leading dot.
    EXPECT_EQ(sheet->narrativeText(),
              "<b>Steady</b> month\nYou used 21% of the budget.\nFood leads.\nKeep it up.\n· Cook at home.\n· Log small things.");
    auto* headline = sheet->findChild<QLabel*>("ai_report_headline");
    ASSERT_TRUE(headline);
    EXPECT_EQ(headline->textFormat(), Qt::PlainText);
    EXPECT_EQ(headline->font().weight(), QFont::Bold);
    const std::pair<const char*, const char*> icons[] = {
        {"ai_report_section_main", "speed"}, {"ai_report_section_notable", "lightbulb"}, {"ai_report_section_action", "flag"}};
    for (const auto& [section, icon] : icons) {
        auto* row = sheet->findChild<QWidget*>(QString::fromLatin1(section));
        ASSERT_TRUE(row) << section;
        EXPECT_EQ(row->findChild<QLabel*>("ai_report_section_icon")->property("iconName").toString(), icon);
    }
    EXPECT_TRUE(sheet->findChild<QWidget*>("ai_report_tips_divider"));
    EXPECT_FALSE(sheet->findChild<QWidget*>("ai_report_stale_banner"));
    EXPECT_TRUE(cardsUnder("ai_report_narrative_view"));
}

TEST_F(AiReportSheetTest, AStaleNarrativeOffersRegenerateThatAsksOnce) {
    ask(sheetPayload());
    // The total goes from 64,000 to 65,000 while the key stays the same, and regenerate is left
    // false, so the kept narrative is returned instead of a new one.
    ask(sheetPayload(1000));  // spending changed: the cached narrative comes back stale
    ASSERT_TRUE(std::holds_alternative<AiReportLoaded>(coordinator->state()));
    ASSERT_TRUE(std::get<AiReportLoaded>(coordinator->state()).stale);
    auto* banner = sheet->findChild<QWidget*>("ai_report_stale_banner");
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->findChildren<QLabel*>().size() >= 1);
    auto* regenerate = banner->findChild<QPushButton*>("ai_report_regenerate");
    ASSERT_TRUE(regenerate);
    EXPECT_EQ(regenerate->text(), "Regenerate");
    regenerate->click();
    // The callback changes no state, so nothing rebuilds the banner between the two clicks.
    // Ignoring the second one is up to the sheet.
    regenerate->click();
    EXPECT_EQ(regenerations, 1);
}

TEST_F(AiReportSheetTest, AFailureShowsItsTitleAndRetryOnlyWhereTryingAgainHelps) {
    // The messages are what the narrative port fails with; some have a code followed by further
    // text. The flag retry says whether the button may exist at all, not whether it is enabled.
    struct Case {
        const char* message;
        const char* title;
        bool retry;
    };
    const Case cases[] = {
        {"AI_SERVER_BUSY", "Couldn't write the summary", true},
        {"ai_report_empty_narrative: no valid sections after validation", "Couldn't write the summary", true},
        {"rateLimitExceeded: RATE_LIMIT_EXCEEDED", "You've used today's analyses", false},
        {"maintenance: MAINTENANCE", "Server is under maintenance", false},
        {"AI_REPORT_UNSUPPORTED", "Please update the app", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        failure = QString::fromLatin1(c.message);
        held.held = true;
        // Key and payload are the same in each round, so the narrative is asked for anew instead
        // of relying on what the round before left. The failure was set first because the port
        // reads it once released.
        ask(sheetPayload(), /*regenerate=*/true);
        finishNarrative();
        ASSERT_TRUE(std::holds_alternative<AiReportNarrativeFailed>(coordinator->state()));
        EXPECT_EQ(sheet->narrativeText(),
                  QString::fromLatin1(c.title) + "\nThe numbers above are fine. Please try again in a moment.");
        EXPECT_TRUE(cardsUnder("ai_report_failed_view"));
        auto* retry = sheet->findChild<QPushButton*>("ai_report_retry");
        EXPECT_EQ(bool(retry), c.retry);
        if (retry) {
            // The counter runs on through the loop: the first two cases take it from 0 to 1 and
            // from 1 to 2, so only the difference can be checked.
            const int before = regenerations;
            retry->click();
            EXPECT_EQ(regenerations, before + 1);
        }
    }
}

TEST_F(AiReportSheetTest, AnIneligibleReportShowsOnlyItsExplanation) {
    struct Case {
        AiReportIneligibleReason reason;
        const char* text;
    };
    const Case cases[] = {
        {AiReportIneligibleReason::offline, "Check your connection\nReports can only be made online."},
        {AiReportIneligibleReason::notEnoughData,
         "No records in this period\nAdd just one expense or income and we can analyze it."},
        {AiReportIneligibleReason::noBudget, "Set a budget first\nWith a budget we can tell you how this cycle is going."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(reasonName(c.reason).toStdString());
        ask(sheetPayload());  // numbers were shown before
        // The request before it put cards on the page, so their absence afterwards shows that they
        // were removed and not merely never built.
        coordinator->markIneligible(c.reason, kSheetMarch);
        settle();
        EXPECT_TRUE(sheet->findChild<QWidget*>("ai_report_ineligible_view"));
        EXPECT_EQ(sheet->narrativeText(), QString::fromLatin1(c.text));
        EXPECT_FALSE(sheet->numberCards());
    }
}

TEST_F(AiReportSheetTest, TheSheetDocksAtTheWindowsBottomWithinNinetyPercent) {
    window.show();
    ask(sheetPayload());
    sheet->open();
    settle();
    // The sheet is a window of its own with geometry in screen coordinates, so the parent's area
    // is mapped to them too. QRect::bottom() is top + height - 1 on both sides of the comparison,
    // so the two agree exactly when the edges meet.
    const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
    EXPECT_EQ(sheet->width(), AiReportSheet::kMaxWidth);
    EXPECT_LE(sheet->height(), int(area.height() * AiReportSheet::kMaxHeightShare));
    EXPECT_EQ(sheet->geometry().bottom(), area.bottom());
    EXPECT_TRUE(sheet->findChild<QWidget*>("ai_report_drag_handle"));
    sheet->reject();
    EXPECT_FALSE(sheet->isVisible());
}

// The page sits in a see-through scroll area: the cards it builds once the
// sheet is open take the sheet's colours all the same, light and dark.
TEST_F(AiReportSheetTest, CardsBuiltInAnOpenSheetTakeTheSheetsColours) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(*qApp, dark);
        AiReportSheet open(coordinator, formatter, [] {}, &window);
        open.show();
        settle();
        // Takes the numbers away while the sheet is already open, so the cards checked below are
        // built inside a visible sheet. The dark round adds 1,000 to ask about different numbers.
        coordinator->clear();
        ask(sheetPayload(dark ? 1000 : 0));
        ASSERT_TRUE(open.numberCards());
        const auto spent = open.numberCards()->shownText(QStringLiteral("ai_report_gauge_spent"));
        ASSERT_TRUE(spent);
        EXPECT_EQ(spent->colour, (dark ? AppColors::dark() : AppColors::light()).textPrimary);
        finishNarrative();
    }
    // The theme belongs to the application and would otherwise stay dark for the tests that run
    // after this one.
    AppTheme::apply(*qApp, false);
}

TEST(AiReportFabTest, WithoutACallbackItIsFadedAndInert) {
    test::ScopedLanguage japanese{AppLanguage::Japanese};
    int presses = 0;
    AiReportFab fab;
    EXPECT_EQ(fab.size(), QSize(AiReportFab::kSize, AiReportFab::kSize));
    EXPECT_EQ(fab.toolTip(), "AIレポート");
    EXPECT_EQ(fab.accessibleName(), "AIレポート");
    EXPECT_EQ(fab.paintedOpacity(), 0.45);
    EXPECT_FALSE(fab.isEnabled());
    EXPECT_EQ(fab.focusPolicy(), Qt::NoFocus);
    fab.setCallback([&] { ++presses; });
    EXPECT_EQ(fab.paintedOpacity(), 1.0);
    fab.click();
    EXPECT_EQ(presses, 1);
    // An empty callback brings the inert state back, so the click that follows leaves the count at
    // 1.
    fab.setCallback({});
    fab.click();
    EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace quillet
