#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/shell/shell_analytics.h"
#include "core/shell/shell_providers.h"
#include "core/shell/shell_sync_control.h"
#include "data/expense_database.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "features/feedback/presentation/desktop/desktop_feedback_screen.h"
#include "features/main/presentation/desktop/desktop_more_tab.h"
#include "features/main/presentation/desktop/desktop_scaffold.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "services/device/device_id_service.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/recorded_analytics.h"
#include "support/scratch_preferences.h"
#include "support/scripted_session_view_models.h"
#include "support/typed_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Swallows the shell's own events. The feedback events are checked through the separate recorder
// in the test.
class QuietShellAnalytics : public ShellAnalytics {
public:
    void logScreenView(const QString&) override {}
    void logUiClick(const QString&, const QString&, const QString&, const QString&) override {}
    void logMoreMenuTapped(const QString&) override {}
};

// Does nothing, so a sync request from the shell has no effect on the test.
class QuietSync : public ShellSyncControl {
public:
    void syncNow() override {}
};

class FeedbackFromMoreTabTest : public test::DevBackendFixture {};

// The way a user goes: the More tab's link, the form, the send, the
// thank-you view and Done back to the tab.
TEST_F(FeedbackFromMoreTabTest, TheMoreTabsLinkOpensTheFormAndASendEndsOnTheThankYouView) {
    test::DatabaseTestEnv env;
    test::awaitTask(ExpenseDatabase::instance().database());
    DeviceIdService::instance().setPreferences(test::scratchPreferences());
    test::RecordedAnalytics analytics;
    // Declared before the container, so the folder is removed only after the container and its
    // preferences are gone.
    QTemporaryDir preferencesFolder;
    ProviderContainer container{std::vector<Override>{
        backendClientProvider.overrideWithValue(std::shared_ptr<BackendClient>(newClient().release())),
        shellAnalyticsProvider.overrideWithValue(std::make_shared<QuietShellAnalytics>()),
        shellSyncControlProvider.overrideWithValue(std::make_shared<QuietSync>()),
        desktopSessionViewModelProvider.overrideWithValue(std::make_shared<test::ScriptedSessionViewModel>()),
        sharedPreferencesProvider.overrideWithValue(
            std::make_shared<Preferences>(preferencesFolder.filePath(QStringLiteral("preferences.json"))))}};
    // The window owns the navigator as its parent. Declared after the container, it is destroyed
    // first, taking the navigator away while the container it refers to still exists.
    QWidget window;
    auto* navigator = new DesktopNavigator(container, DesktopScreenRegistry().factory(), nullptr, &window);
    navigator->go(QStringLiteral("/"));
    window.resize(1280, 800);
    navigator->resize(1280, 800);
    window.show();
    QApplication::processEvents();

    auto* scaffold = qobject_cast<DesktopScaffold*>(navigator->screenAt(0));
    ASSERT_TRUE(scaffold);
    // Index 5 is the tab that holds the feedback link clicked next.
    scaffold->onTabSelected(5);
    QApplication::processEvents();
    scaffold->findChild<QAbstractButton*>(QStringLiteral("more_footer_feedback"))->click();
    QApplication::processEvents();
    auto* page = qobject_cast<DesktopFeedbackScreen*>(navigator->topScreen());
    // The cast gives null for a different screen, and the message then names the one that is on
    // top.
    ASSERT_TRUE(page) << navigator->topScreen()->objectName().toStdString();
    // The link's source must arrive both in the page's attribution and in the logged event.
    EXPECT_EQ(page->attribution().source, QStringLiteral("more_tab"));
    EXPECT_EQ(analytics.named(QStringLiteral("feedback_form_opened")).at(0)["source"], "more_tab");

    auto* message = page->findChild<QPlainTextEdit*>(QStringLiteral("feedback_message"));
    message->setFocus();
    test::typeText(message, QStringLiteral("A yearly report would help"));
    page->findChild<QAbstractButton*>(QStringLiteral("feedback_send"))->click();
    // The view appears only after the backend has answered, so the test waits for it before
    // counting the stored rows.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return page->findChild<QWidget*>(QStringLiteral("feedback_thank_you"))->isVisibleTo(page); }));
    EXPECT_EQ(backend().rows(QStringLiteral("app_feedback")).size(), 1u);
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/feedback"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QApplication::processEvents();
    EXPECT_TRUE(page->grab().toImage().save(folder + QStringLiteral("/from_more_tab_thank_you.png")));

    page->findChild<QAbstractButton*>(QStringLiteral("feedback_done"))->click();
    // Compared with the pointer taken at the start, so Done must return to the same scaffold and
    // not open a new one.
    ASSERT_TRUE(test::processEventsUntil([&] { return navigator->topScreen() == scaffold; }));
}

}  // namespace
}  // namespace quillet
