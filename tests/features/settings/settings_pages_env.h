/*
 * Runs the main window for the settings tests over temporary storage, with the session, the clock,
 * the analytics and the browser replaced by controllable ones. A test prepares the rows, the
 * preferences and the session first, then calls openWindow, which puts them into a provider
 * container and builds the window on it. After that, open, answerDialog and settle drive the
 * window by running the event loop until something shows or a time limit ends. The window refers
 * to the container, so it has to be destroyed first.
 */
#pragma once

#include "app/main_window.h"
#include "app/navigator/desktop_navigator.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "services/category_service.h"
#include "services/device/device_id_service.h"
#include "support/database_test_env.h"
#include "support/recorded_analytics.h"
#include "support/scripted_session_view_models.h"
#include "theme/app_theme.h"
#include "widgets/url_launcher.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet::test {

// Records the pages that would have opened in the browser.
class RecordingUrlLauncher : public UrlLauncher {
public:
    // With opensPages set to false every address is refused; otherwise the real check decides.
    bool canLaunch(const QUrl& url) const override { return opensPages && UrlLauncher::canLaunch(url); }
    bool launch(const QUrl& url) override {
        launched << url;
        return true;
    }
    bool opensPages = true;
    QList<QUrl> launched;
};

// The running main window over a real ledger file and a real preferences
// file, with an active session, the fake clock and recorded analytics.
class SettingsPagesTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so env is already in place when the database is
    // opened. The cache is emptied first, so no categories from an earlier test's ledger are used.
    SettingsPagesTest() {
        CategoryService::resetCacheForTesting();
        db = awaitTask(ExpenseDatabase::instance().database());
        AppTheme::apply(*qApp, false);
    }
    ~SettingsPagesTest() override {
        // Rejects dialogs that a test left open as windows of their own, since resetting the main
        // window need not close them.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
        window.reset();
        container.reset();
        // Lets events still queued by the teardown run while the database is open.
        QApplication::processEvents();
        db.reset();
        CategoryService::resetCacheForTesting();
        AppTheme::apply(*qApp, false);
    }

    QString preferencesPath() const { return env.folder() + QStringLiteral("/preferences.json"); }
    std::shared_ptr<Preferences> preferences() {
        // Created on first use, so a test can still put its own store in place with
        // usePreferences.
        if (!_preferences) _preferences = std::make_shared<Preferences>(preferencesPath());
        return _preferences;
    }
    // Has to be called before openWindow: a container that already exists keeps the store it was
    // given.
    void usePreferences(std::shared_ptr<Preferences> store) { _preferences = std::move(store); }

    std::shared_ptr<ScriptedSessionViewModel> activeSession(int minutesLeft = 600) {
        auto entity = std::make_shared<DesktopSessionEntity>();
        entity->userId = QStringLiteral("settings-user");
        entity->deviceId = QStringLiteral("settings-device");
        // Counted from the fake clock: the default 600 minutes from 10:00 end at 20:00 the same
        // day. The cast makes the product 64 bits wide.
        entity->expiresAt = clock.now().addSecs(qint64(minutesLeft) * 60);
        session->show(DesktopSessionUiState::active(entity));
        return session;
    }

    void openWindow(std::vector<Override> extra = {}) {
        // A session state that the test has set beforehand is kept; only an untouched, still
        // loading one becomes active.
        if (session->state().isLoading()) activeSession();
        DeviceIdService::instance().setPreferences(preferences());
        std::vector<Override> overrides{sharedPreferencesProvider.overrideWithValue(preferences()),
                                        desktopSessionViewModelProvider.overrideWithValue(session),
                                        urlLauncherProvider.overrideWithValue(launcher)};
        for (Override& o : extra) overrides.push_back(std::move(o));
        // To open a second time, reset window and then container first. Otherwise this assignment
        // would destroy the container while the old window still refers to it.
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        window = std::make_unique<MainWindow>(*container);
        window->resize(1280, 860);
        window->show();
        // A failure here leaves only this function, so the calling test goes on.
        ASSERT_TRUE(processEventsUntil([&] { return window->navigator() != nullptr; }));
        settle();
    }
    DesktopNavigator& navigator() { return *window->navigator(); }
    template <typename Screen>
    Screen* open(const QString& location) {
        navigator().push(location);
        Screen* screen = nullptr;
        EXPECT_TRUE(processEventsUntil([&] {
            // The cast gives null while another type of screen is on top, so the wait ends only
            // with the wanted screen, and a caller can test the returned pointer.
            screen = dynamic_cast<Screen*>(navigator().topScreen());
            return screen && screen->isVisible();
        }));
        settle();
        return screen;
    }
    void settle(int turns = 5) {
        for (int i = 0; i < turns; ++i) QApplication::processEvents();
        // Never true, so it always uses up its limit and lets short timers fire after the queued
        // events.
        processEventsUntil([] { return false; }, 30);
    }
    // Clicks the named button of the dialog drawn over the window.
    bool answerDialog(const QString& dialogName, const QString& button) {
        QWidget* dialog = nullptr;
        // Waits for the dialog to appear, and gives false if it never does or has no such button.
        if (!processEventsUntil([&] {
                dialog = window->findChild<QWidget*>(dialogName);
                return dialog && dialog->isVisible();
            }))
            return false;
        settle(2);
        auto* target = dialog->findChild<QPushButton*>(button);
        if (!target) return false;
        QTest::mouseClick(target, Qt::LeftButton);
        settle();
        return true;
    }
    bool dialogShown(const QString& dialogName) {
        // Looks once without waiting, so call settle first. A dialog that is hidden but not yet
        // deleted counts as not shown.
        QWidget* dialog = window->findChild<QWidget*>(dialogName);
        return dialog && dialog->isVisible();
    }

    // Declared first and so destroyed last, after everything that may still use its folder.
    DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2025, 4, 14), QTime(10, 0))};
    RecordedAnalytics analytics;
    std::shared_ptr<Database> db;
    std::shared_ptr<ScriptedSessionViewModel> session = std::make_shared<ScriptedSessionViewModel>();
    std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<MainWindow> window;

private:
    std::shared_ptr<Preferences> _preferences;
};

}  // namespace quillet::test
