/*
 * Clicks the switches of the notification settings page and follows each click through to its
 * effects: the stored row, the calls that reach the notification facility, the analytics event,
 * the log and the message on screen. The first test runs with no facility installed; others record
 * the calls or refuse permission. Failing saves and loads are provoked through SQL on the same
 * database the page uses. The last test goes through the navigator to check how long the page's
 * state lives.
 */
#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "features/notification/presentation/widgets/disabled_notice.h"
#include "features/notification/presentation/widgets/master_toggle_section.h"
#include "features/notification/presentation/widgets/notification_toggle_tile.h"
#include "features/notification/presentation/widgets/notification_types_section.h"
#include "features/notification/presentation/widgets/permission_warning_banner.h"
#include "notification_settings_page_env.h"
#include "support/log_capture.h"
#include "widgets/snack_message.h"
#include "widgets/toggle_switch.h"

#include <QPushButton>

namespace quillet {
namespace {

using test::processEventsUntil;

// Tiles are found by position: 0 is the budget warning, 1 the challenge encouragement, 2 the
// weekly and 3 the monthly reminder.
ToggleSwitch* tileSwitch(DesktopNotificationSettingsScreen& screen, int index) {
    return screen.typesSection()->tile(index)->toggle();
}

// The four tiles' switches as "on/off, enabled/disabled".
QStringList tileStates(DesktopNotificationSettingsScreen& screen) {
    QStringList states;
    for (int i = 0; i < 4; ++i) {
        const ToggleSwitch* toggle = tileSwitch(screen, i);
        states << QString::fromLatin1(toggle->isChecked() ? "on" : "off") + QLatin1Char('/') +
                      QString::fromLatin1(toggle->isEnabled() ? "enabled" : "disabled");
    }
    return states;
}

// TEST_F pastes the fixture's name into a class name, so it cannot take a qualified one; this
// gives the shared fixture a plain name here.
class NotificationSettingsPageTest : public test::NotificationSettingsPageTest {};

// On this desktop: each type switch is saved, then its scheduling ends in the
// facility's error at the guard, and the page says nothing about it.
TEST_F(NotificationSettingsPageTest, OnTheDesktopTogglesSaveAndTheFacilityErrorGoesToTheGuard) {
    test::LogCapture logs;
    auto screen = open();
    ASSERT_TRUE(screen->permissionBanner());
    // open() waits only for the progress to end; the permission answer may arrive after that, so
    // it gets its own wait.
    ASSERT_TRUE(processEventsUntil([&] { return screen->permissionBanner()->isShowingWarning(); }));

    // The kinds start switched on, so each click turns one off and its cancelling fails, which
    // gives one logged error per tile.
    for (int i = 0; i < 4; ++i) tileSwitch(*screen, i)->click();
    QApplication::processEvents();
    const NotificationSettings saved = stored();
    EXPECT_FALSE(saved.budgetWarningEnabled || saved.challengeEncouragementEnabled || saved.weeklyReminderEnabled ||
                 saved.monthlyReminderEnabled);
    EXPECT_TRUE(saved.masterEnabled);
    EXPECT_EQ(logs.count(QStringLiteral("[Desktop] Unhandled async error: Local notifications are not available")), 4);
    EXPECT_EQ(tileStates(*screen), QStringList(4, QStringLiteral("off/enabled")));
    EXPECT_FALSE(SnackMessage::of(screen.get())->isVisible());

    // "Allow" asks again, is refused again, and the banner stays.
    screen->permissionBanner()->allowButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(screen->permissionBanner()->isShowingWarning());
    EXPECT_FALSE(SnackMessage::of(screen.get())->isVisible());

    // Off saves and fails to cancel; on again is refused with the message.
    screen->masterSection()->toggle()->click();
    QApplication::processEvents();
    EXPECT_FALSE(stored().masterEnabled);
    // The capture is never reset: four errors from the tiles plus one from the master switch make
    // five.
    EXPECT_EQ(logs.count(QStringLiteral("[Desktop] Unhandled async error: ")), 5);
    ASSERT_TRUE(screen->disabledNotice());
    screen->masterSection()->toggle()->click();
    QApplication::processEvents();
    EXPECT_FALSE(stored().masterEnabled);
    // The click must not leave the switch on when the row stayed off.
    EXPECT_FALSE(screen->masterSection()->toggle()->isChecked());
    EXPECT_TRUE(logs.contains(QStringLiteral("[NotificationSettings] Permission denied, notification disabled")));
    EXPECT_EQ(SnackMessage::of(screen.get())->text(), NotificationSettingsViewModel::permissionRequiredMessage());
}

// Three kinds are stored as on and the challenge encouragement as off. With the master off the
// tiles show all four as off, yet the row keeps the real values, which reappear when the master is
// turned on.
TEST_F(NotificationSettingsPageTest, TheMasterSwitchHidesTheStoredKindsAndBringsThemBackInOrder) {
    NotificationSettings settings;
    settings.masterEnabled = false;
    settings.challengeEncouragementEnabled = false;
    store(settings);
    auto facility = installRecordingFacility();
    auto screen = open();
    EXPECT_EQ(tileStates(*screen), QStringList(4, QStringLiteral("off/disabled")));
    EXPECT_TRUE(screen->disabledNotice());
    EXPECT_FALSE(screen->permissionBanner());

    screen->masterSection()->toggle()->click();
    // Three calls, not four, because the kind stored as off is not scheduled.
    ASSERT_TRUE(processEventsUntil([&] { return facility->calls.size() == 3; }));
    EXPECT_EQ(tileStates(*screen), (QStringList{QStringLiteral("on/enabled"), QStringLiteral("off/enabled"),
                                                 QStringLiteral("on/enabled"), QStringLiteral("on/enabled")}));
    // From Wednesday 12 March the weekly reminder falls on Sunday the 16th and the monthly one on
    // the 31st, the last day of the month.
    EXPECT_EQ(facility->calls, (QStringList{QStringLiteral("daily 4002 09:00"), QStringLiteral("weekly 4004 2025-03-16 10:00"),
                                            QStringLiteral("once 4001 2025-03-31 10:00")}));
    EXPECT_TRUE(stored().masterEnabled);
    EXPECT_FALSE(screen->disabledNotice());
    ASSERT_TRUE(screen->permissionBanner());
    EXPECT_FALSE(screen->permissionBanner()->isShowingWarning());  // granted
    // The event belongs to the type switches; the master switch sends none.
    EXPECT_EQ(analytics.count(QStringLiteral("notification_setting_changed")), 0);

    facility->calls.clear();
    screen->masterSection()->toggle()->click();
    QApplication::processEvents();
    // Turning the master off cancels everything in one call instead of one per kind.
    EXPECT_EQ(facility->calls, QStringList{QStringLiteral("cancelAll")});
}

TEST_F(NotificationSettingsPageTest, ATypeSwitchSendsItsEventSavesAndThenSchedulesOrCancels) {
    auto facility = installRecordingFacility();
    auto screen = open();
    struct Case {
        int tile;
        const char* type;
        // The complete list of calls expected when the tile goes off. The budget warning cancels
        // three ids although switching it on schedules only 4002.
        QStringList offCalls;
        QString onCall;
    };
    const Case cases[] = {
        {0, "budget_warning", {QStringLiteral("cancel 4002"), QStringLiteral("cancel 4005"), QStringLiteral("cancel 4006")},
         QStringLiteral("daily 4002 09:00")},
        {1, "evening_reminder", {QStringLiteral("cancel 4003")}, QStringLiteral("daily 4003 20:00")},
        {2, "weekly_reminder", {QStringLiteral("cancel 4004")}, QStringLiteral("weekly 4004 2025-03-16 10:00")},
        {3, "monthly_reminder", {QStringLiteral("cancel 4001")}, QStringLiteral("once 4001 2025-03-31 10:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Off comes first because the tiles start on. Each pair ends where it began, so every case
        // starts from the defaults and the row equals them after the loop.
        for (const bool on : {false, true}) {
            facility->calls.clear();
            tileSwitch(*screen, c.tile)->click();
            QApplication::processEvents();
            // Events pile up over the loop, so the latest one belongs to this click.
            const Json event = analytics.named(QStringLiteral("notification_setting_changed")).back();
            EXPECT_EQ(jsonString(event["type"]), QString::fromLatin1(c.type));
            EXPECT_EQ(event["enabled"], on);
            EXPECT_EQ(facility->calls, on ? QStringList{c.onCall} : c.offCalls);
        }
    }
    EXPECT_EQ(stored(), NotificationSettings{});
}

// A write that fails leaves the row as it was: the page shows that value
// again, says so, and plans nothing; the event was sent all the same.
TEST_F(NotificationSettingsPageTest, AFailedSaveShowsThePreviousValueAndSchedulesNothing) {
    auto facility = installRecordingFacility();
    auto screen = open();
    // Added after the page has loaded. It stops updates only, so stored() can still read the row.
    db().exec(QStringLiteral("CREATE TRIGGER notification_settings_read_only BEFORE UPDATE ON notification_settings "
                             "BEGIN SELECT RAISE(ABORT, 'read-only'); END;"));
    test::LogCapture logs;
    tileSwitch(*screen, 2)->click();
    QApplication::processEvents();
    EXPECT_EQ(analytics.count(QStringLiteral("notification_setting_changed")), 1);
    EXPECT_TRUE(tileSwitch(*screen, 2)->isChecked());
    EXPECT_TRUE(stored().weeklyReminderEnabled);
    EXPECT_TRUE(facility->calls.isEmpty());
    EXPECT_TRUE(logs.contains(QStringLiteral("[NotificationSettingsViewModel] Failed to save settings: ")));
    EXPECT_EQ(SnackMessage::of(screen.get())->text(), NotificationSettingsViewModel::saveFailedMessage());
    EXPECT_TRUE(SnackMessage::of(screen.get())->isVisible());

    // Row 1 gone counts as not saved too.
    db().exec(QStringLiteral("DROP TRIGGER notification_settings_read_only; DELETE FROM notification_settings;"));
    tileSwitch(*screen, 1)->click();
    QApplication::processEvents();
    EXPECT_TRUE(tileSwitch(*screen, 1)->isChecked());
    EXPECT_TRUE(facility->calls.isEmpty());
}

// Each refusal yields the same message. The first attempt shows it, the second brings no change
// and stays silent, and the third shows it again because a state without a message came between.
TEST_F(NotificationSettingsPageTest, AMessageShowsOnceUntilAStateWithoutItComesBetween) {
    auto facility = installRecordingFacility(/*grants=*/false);
    NotificationSettings settings;
    settings.masterEnabled = false;
    store(settings);
    auto screen = open();
    SnackMessage* snack = SnackMessage::of(screen.get());
    const auto tryMasterOn = [&] {
        // Hidden first, so that being visible afterwards proves the message was shown anew.
        snack->hide();
        screen->masterSection()->toggle()->click();
        QApplication::processEvents();
        return snack->isVisible();
    };
    EXPECT_TRUE(tryMasterOn());
    EXPECT_FALSE(tryMasterOn());
    // Called on the view model directly, because the tiles are disabled while the master is off.
    test::awaitTask(screen->viewModel()->toggleWeeklyReminder(false));  // a state without message
    EXPECT_TRUE(tryMasterOn());
    // The silent attempt asked for permission as well.
    EXPECT_EQ(facility->permissionRequests, 3);
}

TEST_F(NotificationSettingsPageTest, AFailedLoadShowsItsMessageAndTheDefaults) {
    // The text in show_scan_fab makes the load fail. The master is stored as off so that a page
    // showing it on must be using the defaults, not the row.
    db().execute(QStringLiteral("UPDATE notification_settings SET master_enabled = 0, show_scan_fab = 'x'"));
    auto screen = open();
    EXPECT_EQ(SnackMessage::of(screen.get())->text(), NotificationSettingsViewModel::loadFailedMessage());
    EXPECT_EQ(screen->viewModel()->state().settings, NotificationSettings{});
    EXPECT_TRUE(screen->masterSection()->toggle()->isChecked());
    EXPECT_EQ(tileStates(*screen), QStringList(4, QStringLiteral("on/enabled")));
}

// The route builds the page; leaving it releases the view model, so the next
// visit reads the row afresh.
TEST_F(NotificationSettingsPageTest, TheRouteOpensAFreshPageEachVisit) {
    // The scaffold at "/" is not needed under the page.
    const ScreenFactory registry = DesktopScreenRegistry().factory();
    // Other routes get an empty widget. The lambda holds registry by reference, so registry is
    // declared before the navigator and outlives it.
    DesktopNavigator navigator(container(), [&registry](const PageContext& context) -> QWidget* {
        if (context.page.screen == QStringLiteral("DesktopNotificationSettingsScreen")) return registry(context);
        return new QWidget;
    });
    navigator.resize(900, 700);
    navigator.show();
    navigator.go(QStringLiteral("/"));
    const auto visit = [&]() -> DesktopNotificationSettingsScreen* {
        navigator.push(QStringLiteral("/settings/notification"));
        DesktopNotificationSettingsScreen* screen = nullptr;
        EXPECT_TRUE(processEventsUntil([&] {
            // The cast gives null until the settings page is on top, which keeps the wait going;
            // the callers assert that the result is not null.
            screen = dynamic_cast<DesktopNotificationSettingsScreen*>(navigator.topScreen());
            return screen && !screen->isShowingProgress();
        }));
        return screen;
    };
    DesktopNotificationSettingsScreen* first = visit();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->masterSection()->toggle()->isChecked());
    NotificationSettings changed;
    changed.masterEnabled = false;
    // Written while the first page is still open with the master on, so a view model that survived
    // would show the old value on the second visit.
    store(changed);
    navigator.pop();
    // The order matters: the popped page is deleted first, which ends its use of the view model,
    // and then the container disposes of what is no longer used. The pointer first must not be
    // used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    container().flushDisposals();
    DesktopNotificationSettingsScreen* second = visit();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->masterSection()->toggle()->isChecked());
}

}  // namespace
}  // namespace quillet
