/*
 * Drives the desktop debug menu inside a real window with a scripted session, and checks what it
 * shows and which session calls its buttons make. Tests open the window first and then the page.
 * They change the session or click a button, let the event loop settle and read the widgets by
 * object name. The session records its calls in a list, so a test can tell a cancelled action from
 * a confirmed one. The activation overlay belongs to the app root and not to the page, so it is
 * looked up from the window.
 */
#include "../settings/settings_pages_env.h"

#include "app/app_root.h"
#include "features/debug/presentation/desktop/desktop_debug_menu_screen.h"
#include "services/device/device_id_service.h"
#include "theme/app_colors.h"
#include "widgets/snack_message.h"

#include <QLabel>

namespace quillet::test {
namespace {

class DebugMenuTest : public SettingsPagesTest {
protected:
    // Call this after openWindow and before label, button or rowShown, which search in the page
    // remembered here.
    DesktopDebugMenuScreen* openMenu() {
        screen = open<DesktopDebugMenuScreen>(QStringLiteral("/settings/debug"));
        return screen;
    }
    // Gives null when no child has this name, and the callers use the result without a test, so
    // names must match the page's object names exactly.
    QLabel* label(const char* name) { return screen->findChild<QLabel*>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) { return screen->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Asks whether the row would be visible if the page were, so the answer doesn't depend on the
    // window or on an overlay.
    bool rowShown(const char* name) { return label(name)->isVisibleTo(screen); }
    QWidget* activationOverlay() { return window->findChild<AppRoot*>()->activationOverlay(); }

    // Not owned by the fixture. It must be set again whenever the navigator builds a new page,
    // because the old pointer then refers to a page that was left.
    DesktopDebugMenuScreen* screen = nullptr;
};

TEST_F(DebugMenuTest, EachStateShowsItsLabelAndOnlyTheActiveOneItsSession) {
    openWindow();
    {
        // With null as its second argument the page has no device id to show and keeps the "..."
        // placeholder. The inner scope destroys this page before the real one is opened.
        DesktopDebugMenuScreen unread(*container, nullptr);
        EXPECT_EQ(unread.findChild<QLabel*>(QStringLiteral("debug_device_id"))->text(), QStringLiteral("..."));
    }
    ASSERT_TRUE(openMenu());
    EXPECT_EQ(label("debug_device_id")->text(), DeviceIdService::instance().getDeviceId());

    struct Case {
        DesktopSessionUiState state;
        QString label;
    };
    const Case cases[] = {
        {DesktopSessionUiState::loading(), QStringLiteral("loading")},
        {DesktopSessionUiState::needsLogin(true), QStringLiteral("needsLogin")},
        {DesktopSessionUiState::needsActivation(), QStringLiteral("needsActivation")},
        {DesktopSessionUiState::needsMobileOnboarding(), QStringLiteral("needsMobileOnboarding")},
        {DesktopSessionUiState::waitingForActivation(), QStringLiteral("waitingForActivation")},
        {DesktopSessionUiState::waitingForApproval(QStringLiteral("123456"), clock.now()), QStringLiteral("waitingForApproval")},
        {DesktopSessionUiState::error(QStringLiteral("offline")), QStringLiteral("error: offline")},
    };
    // None of these states is the active one, so the amber label, the hidden session rows and the
    // disabled button are expected for each state that gets shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        // The page alone, since the root swaps the window's content for a login.
        EXPECT_EQ(DesktopDebugMenuScreen::stateLabel(c.state), c.label);
        // Login and loading are checked through stateLabel only. Showing them would replace the
        // content that holds the page, and the lookups below need it.
        if (c.state.isNeedsLogin() || c.state.isLoading()) continue;
        session->show(c.state);
        settle(2);
        EXPECT_EQ(label("debug_state")->text(), c.label);
        EXPECT_TRUE(label("debug_state")->styleSheet().contains(AppColors::amber.name()));
        EXPECT_FALSE(rowShown("debug_expiry"));
        EXPECT_FALSE(rowShown("debug_user_id"));
        EXPECT_TRUE(rowShown("debug_device_id"));
        EXPECT_FALSE(button("debug_deactivate")->isEnabled());
    }

    // Runs after the inactive states, so it also shows that the hidden rows come back and the
    // button is enabled again.
    activeSession();
    settle(2);
    EXPECT_EQ(label("debug_state")->text(), QStringLiteral("active"));
    EXPECT_TRUE(label("debug_state")->styleSheet().contains(AppColors::success.name()));
    EXPECT_EQ(label("debug_user_id")->text(), QStringLiteral("settings-user"));
    EXPECT_TRUE(rowShown("debug_expiry"));
    EXPECT_TRUE(button("debug_deactivate")->isEnabled());
}

TEST_F(DebugMenuTest, TheRemainingMinutesAreClampedToTheirRange) {
    openWindow();
    ASSERT_TRUE(openMenu());
    // The range is 0 to 9999: 30 passes unchanged, -5 for an expired session becomes 0, and 20000
    // is cut to 9999.
    const std::pair<int, QString> cases[] = {
        {30, QStringLiteral("30분 남음")}, {-5, QStringLiteral("0분 남음")}, {20000, QStringLiteral("9999분 남음")}};
    for (const auto& [minutes, shown] : cases) {
        SCOPED_TRACE(minutes);
        activeSession(minutes);
        settle(2);
        EXPECT_EQ(label("debug_expiry")->text(), shown);
    }
}

TEST_F(DebugMenuTest, OnlyAConfirmedDeactivationEndsTheSessionAndBringsTheOverlay) {
    openWindow();
    ASSERT_TRUE(openMenu());
    QTest::mouseClick(button("debug_deactivate"), Qt::LeftButton);
    // Cancelling has to close the dialog completely, as the next click opens it a second time.
    ASSERT_TRUE(answerDialog(QStringLiteral("debug_deactivate_dialog"), QStringLiteral("confirm_cancel")));
    QTest::mouseClick(button("debug_deactivate"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return dialogShown(QStringLiteral("debug_deactivate_dialog")); }));
    // Escape must count as a refusal, just like the cancel button. The dialog has to be on screen
    // before the key is sent, hence the wait above.
    QTest::keyClick(window->findChild<QWidget*>(QStringLiteral("debug_deactivate_dialog")), Qt::Key_Escape);
    settle();
    // Checked once for both refusals: neither of them reached the session.
    EXPECT_TRUE(session->calls.isEmpty());
    EXPECT_TRUE(session->state().isActive());
    EXPECT_EQ(activationOverlay(), nullptr);

    QTest::mouseClick(button("debug_deactivate"), Qt::LeftButton);
    ASSERT_TRUE(answerDialog(QStringLiteral("debug_deactivate_dialog"), QStringLiteral("confirm_accept")));
    // The whole list is compared, so a second call or a different one would fail too.
    EXPECT_EQ(session->calls, QStringList{QStringLiteral("deactivateSession")});
    ASSERT_NE(activationOverlay(), nullptr);
    EXPECT_TRUE(activationOverlay()->isVisible());
    // The overlay covers exactly the navigator's area.
    EXPECT_EQ(activationOverlay()->geometry(), navigator().geometry());
    // The page stays alive beneath the overlay and keeps following the session, so its label can
    // still be read.
    EXPECT_EQ(label("debug_state")->text(), QStringLiteral("needsActivation"));
}

TEST_F(DebugMenuTest, TheActivationDialogEntrySwitchesStateAndSaysSo) {
    openWindow();
    ASSERT_TRUE(openMenu());
    QTest::mouseClick(button("debug_show_activation"), Qt::LeftButton);
    settle();
    // The entry has no call of its own for showing the dialog. It cancels the activation, which
    // moves the session to needsActivation, and that state brings up the overlay.
    EXPECT_EQ(session->calls, QStringList{QStringLiteral("cancelActivation")});
    SnackMessage* snack = SnackMessage::of(screen->window());
    EXPECT_EQ(snack->text(), QStringLiteral("needsActivation 상태로 전환됨"));
    EXPECT_TRUE(snack->isVisible());
    // The message has to go between 3900 and 4100 on the test clock. Checking both sides catches
    // one that closes too early as well as one that stays.
    clock.advance(3900);
    EXPECT_TRUE(snack->isVisible());
    clock.advance(200);
    EXPECT_FALSE(snack->isVisible());
    ASSERT_NE(activationOverlay(), nullptr);
}

TEST_F(DebugMenuTest, BackPopsOrGoesHome) {
    openWindow();
    ASSERT_TRUE(openMenu());
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("page_back")), Qt::LeftButton);
    settle();
    // The menu lay on top of the home page, so going back pops it and leaves one page.
    EXPECT_EQ(navigator().depth(), 1);
    EXPECT_EQ(navigator().currentLocation(), QStringLiteral("/"));

    // Opened with nothing under it.
    navigator().go(QStringLiteral("/settings/debug"));
    ASSERT_TRUE(processEventsUntil([&] { return dynamic_cast<DesktopDebugMenuScreen*>(navigator().topScreen()); }));
    // The page from openMenu was popped above, so the pointer is taken again from the navigator
    // before it is used.
    screen = dynamic_cast<DesktopDebugMenuScreen*>(navigator().topScreen());
    settle();
    // Without this the click could simply pop, and the way home for a page with nothing under it
    // would go untested.
    ASSERT_FALSE(navigator().canPop());
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("page_back")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return navigator().currentLocation() == QStringLiteral("/"); }));
}

}  // namespace
}  // namespace quillet::test
