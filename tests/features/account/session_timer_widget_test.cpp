/*
 * Drives the session timer with scripted session states and a clock moved by hand, then checks
 * what a user would see. Tests build a Sidebar, start a session with activeFor, step time with
 * advance and look widgets up by object name. A click on Extend reaches the scripted view model,
 * which records the call; its answer, seen after a clock step, becomes either a five-minute pause
 * or a button that can be used again at once. No test waits in real time, so labels move only when
 * the clock is advanced.
 */
#include "features/account/presentation/desktop/session_timer_widget.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "session_screen_test_support.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::shown;
using test::shownText;

// The sidebar's bottom, with the timer in its layout.
struct Sidebar {
    // The host is shown and events are processed before any check, because a child of an unshown
    // window never counts as visible and the layout needs a pass to place it.
    explicit Sidebar(bool extended = true) {
        auto* layout = new QVBoxLayout(&host);
        timer = new SessionTimerWidget(container, extended, &host);
        layout->addWidget(timer);
        layout->addStretch(1);
        host.resize(220, 200);
        host.show();
        QApplication::processEvents();
    }
    // Expiry is counted from the fake clock, so a case keeps its exact number of seconds however
    // long the test takes. A negative value gives a session that has already run out: -120 puts
    // the expiry two minutes in the past.
    void activeFor(qint64 seconds) {
        auto entity = std::make_shared<DesktopSessionEntity>();
        entity->userId = QStringLiteral("user-1");
        entity->expiresAt = clock.now().addSecs(seconds);
        session->show(DesktopSessionUiState::active(entity));
    }
    // The event pass after the step lets work queued by timers that came due reach the widgets
    // before the caller looks at them.
    void advance(qint64 ms) {
        clock.advance(ms);
        QApplication::processEvents();
    }
    QString button() const { return shownText(timer, QStringLiteral("session_timer_extend")); }
    // Only for the extended form: the result of the lookup is dereferenced at once, so the button
    // has to be on show.
    bool buttonEnabled() const { return shown<QPushButton>(timer, QStringLiteral("session_timer_extend"))->isEnabled(); }
    bool spinning(const QString& name) const { return shown(timer, name) != nullptr; }

    // Member order matters. Destruction runs backwards, so the host goes first and takes its child
    // timer with it while the container, the view model and the clock still exist.
    FakeClock clock;
    std::shared_ptr<test::ScriptedSessionViewModel> session = std::make_shared<test::ScriptedSessionViewModel>();
    ProviderContainer container{{desktopSessionViewModelProvider.overrideWithValue(session)}};
    QWidget host;
    // Owned by the host through Qt's parent link. A test may still delete it early, since Qt then
    // takes it off the host's children and it is not deleted twice.
    SessionTimerWidget* timer;
};

TEST(SessionTimerWidgetTest, ShowsRemainingMinutesInAmberFromFiveMinutesOn) {
    struct Case {
        qint64 secondsLeft;
        QString text;
        QColor colour;
        QString glyph;
    };
    // Minutes are rounded down, and amber starts once the whole minutes reach 5: 360 s is still 6
    // min and normal, 359 s is 5 min and amber. The text is held between 0 and 9999, so -120 s
    // reads 0, and thirty days, which is 43200 min, reads 9999.
    const Case cases[] = {
        {6 * 60 + 59, QStringLiteral("Expires in 6 min"), SessionTimerWidget::kNormalColour, QStringLiteral("check_circle_outline")},
        {6 * 60, QStringLiteral("Expires in 6 min"), SessionTimerWidget::kNormalColour, QStringLiteral("check_circle_outline")},
        {5 * 60 + 59, QStringLiteral("Expires in 5 min"), SessionTimerWidget::kWarningColour, QStringLiteral("timer")},
        {30, QStringLiteral("Expires in 0 min"), SessionTimerWidget::kWarningColour, QStringLiteral("timer")},
        {-120, QStringLiteral("Expires in 0 min"), SessionTimerWidget::kWarningColour, QStringLiteral("timer")},
        {30LL * 24 * 3600, QStringLiteral("Expires in 9999 min"), SessionTimerWidget::kNormalColour,
         QStringLiteral("check_circle_outline")},
    };
    Sidebar sidebar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsLeft);
        // One widget takes all the cases in turn, so the last one also shows that the colour and
        // icon leave amber again when a session gains time.
        sidebar.activeFor(c.secondsLeft);
        EXPECT_EQ(sidebar.timer->colour(), c.colour);
        auto* expiry = shown<QLabel>(sidebar.timer, QStringLiteral("session_timer_expiry"));
        ASSERT_NE(expiry, nullptr);
        EXPECT_EQ(expiry->toolTip(), c.text);
        EXPECT_EQ(shown(sidebar.timer, QStringLiteral("session_timer_icon"))->property("glyph").toString(), c.glyph);
        EXPECT_EQ(sidebar.button(), QStringLiteral("Extend"));
    }
}

TEST(SessionTimerWidgetTest, ExpiryTextAndExtendLabelInEachLanguage) {
    struct Case {
        AppLanguage language;
        QString expiry, extend, cooldownTip;
    };
    const Case cases[] = {
        {AppLanguage::Korean, QStringLiteral("12분 후 만료"), QStringLiteral("연장"), QStringLiteral("4:59 후 연장 가능")},
        {AppLanguage::Japanese, QStringLiteral("あと12分で期限切れ"), QStringLiteral("延長"), QStringLiteral("4:59後に延長可能")},
        {AppLanguage::English, QStringLiteral("Expires in 12 min"), QStringLiteral("Extend"), QStringLiteral("Extend in 4:59")},
    };
    for (const Case& c : cases) {
        // Set before the Sidebar is built, and destroyed after it, so the widget spends its whole
        // life in the one language.
        test::ScopedLanguage scoped(c.language);
        Sidebar sidebar;
        // 730 s, so the ten spare seconds keep the text at 12 min.
        sidebar.activeFor(12 * 60 + 10);
        EXPECT_EQ(shown<QLabel>(sidebar.timer, QStringLiteral("session_timer_expiry"))->toolTip(), c.expiry);
        EXPECT_EQ(sidebar.button(), c.extend);
        sidebar.timer->setExtended(false);
        auto* badge = shown<QPushButton>(sidebar.timer, QStringLiteral("session_timer_badge"));
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->text(), QStringLiteral("12"));
        EXPECT_EQ(badge->toolTip(), c.expiry);
        badge->click();
        // One second covers the answer to the extension and leaves 4:59 of the pause, which the
        // tooltip now shows in place of the expiry.
        sidebar.advance(1000);
        EXPECT_EQ(badge->toolTip(), c.cooldownTip);
        EXPECT_EQ(badge->text(), QString()) << "a check mark stands in for the minutes during the pause";
    }
}

TEST(SessionTimerWidgetTest, TheThirtySecondRefreshFollowsTheClockWithoutANewState) {
    Sidebar sidebar;
    sidebar.activeFor(6 * 60 + 20);
    EXPECT_EQ(sidebar.timer->colour(), SessionTimerWidget::kNormalColour);
    // 380 s becomes 350 s, which crosses from 6 whole minutes to 5. No state is shown in between,
    // so only the widget's own refresh can bring the change.
    sidebar.advance(30'000);
    EXPECT_EQ(shown<QLabel>(sidebar.timer, QStringLiteral("session_timer_expiry"))->toolTip(), QStringLiteral("Expires in 5 min"));
    EXPECT_EQ(shown(sidebar.timer, QStringLiteral("session_timer_icon"))->property("glyph").toString(), QStringLiteral("timer"));
}

TEST(SessionTimerWidgetTest, SuccessfulExtensionPausesFiveMinutesAndCountsDown) {
    Sidebar sidebar;
    sidebar.activeFor(20 * 60);
    ASSERT_TRUE(test::click(sidebar.timer, QStringLiteral("session_timer_extend")));
    EXPECT_TRUE(sidebar.timer->isExtending());
    EXPECT_TRUE(sidebar.spinning(QStringLiteral("session_timer_extend_spinner")));
    EXPECT_FALSE(sidebar.buttonEnabled());
    shown<QPushButton>(sidebar.timer, QStringLiteral("session_timer_extend"))->click();  // ignored while disabled
    // Switching form in the middle of a request must not lose the busy state: the badge has to
    // show its own spinner and refuse the click, leaving one recorded call.
    sidebar.timer->setExtended(false);
    shown<QPushButton>(sidebar.timer, QStringLiteral("session_timer_badge"))->click();  // and in the badge form
    EXPECT_TRUE(sidebar.spinning(QStringLiteral("session_timer_badge_spinner")));
    sidebar.timer->setExtended(true);
    EXPECT_EQ(sidebar.session->calls, QStringList{QStringLiteral("extendSession")});

    sidebar.advance(1000);  // the backend answers
    EXPECT_FALSE(sidebar.spinning(QStringLiteral("session_timer_extend_spinner")));
    EXPECT_EQ(sidebar.button(), QStringLiteral("4:59"));
    EXPECT_FALSE(sidebar.buttonEnabled());
    struct Step {
        qint64 advanceMs;
        QString label;
    };
    // The steps add up to the 299 s left at 4:59: 299 - 1 = 298 (4:58), - 49 = 249 (4:09), - 190 =
    // 59, - 58 = 1, and the last second brings the button back.
    const Step steps[] = {{1000, QStringLiteral("4:58")}, {49'000, QStringLiteral("4:09")}, {190'000, QStringLiteral("0:59")},
                          {58'000, QStringLiteral("0:01")}, {1000, QStringLiteral("Extend")}};
    for (const Step& step : steps) {
        sidebar.advance(step.advanceMs);
        EXPECT_EQ(sidebar.button(), step.label);
        // Leaves before the badge click on the last step, where the pause is over and a click
        // would start a second extension.
        if (!sidebar.timer->isCooldown()) break;
        sidebar.timer->setExtended(false);
        shown<QPushButton>(sidebar.timer, QStringLiteral("session_timer_badge"))->click();
        sidebar.timer->setExtended(true);
        EXPECT_EQ(sidebar.session->calls.size(), 1) << "taps during the pause do nothing";
    }
    EXPECT_TRUE(sidebar.buttonEnabled());
    EXPECT_FALSE(sidebar.timer->isCooldown());
    ASSERT_TRUE(test::click(sidebar.timer, QStringLiteral("session_timer_extend")));
    EXPECT_EQ(sidebar.session->calls.size(), 2);
}

TEST(SessionTimerWidgetTest, FailedExtensionOffersExtendAgainAtOnce) {
    Sidebar sidebar;
    sidebar.session->extendAnswer = false;
    sidebar.activeFor(20 * 60);
    // Taken while the session is active, so it already includes the refresh timer; a countdown
    // started by mistake would raise it.
    const int idleTimers = sidebar.clock.activeTimerCount();
    ASSERT_TRUE(test::click(sidebar.timer, QStringLiteral("session_timer_extend")));
    sidebar.advance(1000);
    EXPECT_EQ(sidebar.button(), QStringLiteral("Extend"));
    EXPECT_TRUE(sidebar.buttonEnabled());
    EXPECT_FALSE(sidebar.timer->isCooldown());
    EXPECT_EQ(sidebar.clock.activeTimerCount(), idleTimers) << "no countdown was started";
    ASSERT_TRUE(test::click(sidebar.timer, QStringLiteral("session_timer_extend")));
    EXPECT_EQ(sidebar.session->calls.size(), 2);
}

TEST(SessionTimerWidgetTest, TakesNoSpaceOutsideTheActiveStateAndStopsItsTimersWhenDisposed) {
    Sidebar sidebar;
    const QDateTime far = sidebar.clock.now().addYears(1);
    const DesktopSessionUiState others[] = {
        DesktopSessionUiState::loading(), DesktopSessionUiState::needsLogin(true), DesktopSessionUiState::needsActivation(),
        DesktopSessionUiState::waitingForApproval(QStringLiteral("123456"), far), DesktopSessionUiState::error(QStringLiteral("x"))};
    for (const auto& state : others) {
        sidebar.session->show(state);
        QApplication::processEvents();
        EXPECT_FALSE(sidebar.timer->isVisibleTo(&sidebar.host)) << state.toString().toStdString();
        // A hidden widget can keep its last height, so the height is multiplied by visibility and
        // counts only while the timer is on show.
        EXPECT_EQ(sidebar.timer->height() * sidebar.timer->isVisible(), 0);
    }
    sidebar.activeFor(20 * 60);
    EXPECT_TRUE(sidebar.timer->isVisible());
    // The baseline for the two counts below. The pause adds one timer to it, and deleting the
    // widget takes away both that one and the refresh: with a baseline of 1 the counts go 1, 2, 0.
    const int withRefreshOnly = sidebar.clock.activeTimerCount();
    ASSERT_TRUE(test::click(sidebar.timer, QStringLiteral("session_timer_extend")));
    sidebar.advance(1000);
    ASSERT_TRUE(sidebar.timer->isCooldown());
    sidebar.session->show(DesktopSessionUiState::needsActivation());
    EXPECT_EQ(sidebar.clock.activeTimerCount(), withRefreshOnly + 1) << "the refresh and the pause keep running while hidden";
    delete sidebar.timer;
    EXPECT_EQ(sidebar.clock.activeTimerCount(), withRefreshOnly - 1) << "both timers end with the control";
}

}  // namespace
}  // namespace quillet
