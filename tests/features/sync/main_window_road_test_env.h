#pragma once

#include "app/main_window.h"
#include "app/navigator/desktop_navigator.h"
#include "features/sync/data/sync_push_service.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/scratch_preferences.h"
#include "support/scripted_session_view_models.h"
#include "sync_test_env.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>

namespace quillet::test {

// The main window of a signed-in, activated desktop (no gate, no pairing
// overlay) with the push to the development backend that start-up installs,
// for the roads a new user takes.
class MainWindowRoadTest : public SyncTestBase {
protected:
    void SetUp() override {
        SyncTestBase::SetUp();
        service = startPushService();
        CategoryService::resetCacheForTesting();
        auto session = std::make_shared<ScriptedSessionViewModel>();
        auto entity = std::make_shared<DesktopSessionEntity>();
        entity->userId = userId;
        entity->deviceId = kDeviceId;
        entity->expiresAt = QDateTime::currentDateTime().addSecs(1800);
        session->show(DesktopSessionUiState::active(entity));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            desktopSessionViewModelProvider.overrideWithValue(session),
            sharedPreferencesProvider.overrideWithValue(scratchPreferences())});
    }
    // Opens the window; after the test's own set-up.
    void openWindow() {
        window = std::make_unique<MainWindow>(*container);
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(processEventsUntil([&] { return window->navigator() != nullptr; }));
        navigator = window->navigator();
    }
    void TearDown() override {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
        window.reset();
        container.reset();
        stopPushService(service);
        CategoryService::resetCacheForTesting();
        SyncTestBase::TearDown();
    }

    // Presses a shortcut where the user's focus is.
    void shortcut(Qt::Key key) {
        QWidget* focus = window->focusWidget() ? window->focusWidget() : window.get();
        QTest::keyClick(focus, key, Qt::ControlModifier);
    }
    bool panelClosedTo(int depth) {
        const bool closed = processEventsUntil([&] { return navigator->depth() == depth; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closed;
    }
    QString snack() const {
        auto* label = window->findChild<QLabel*>(QStringLiteral("snack_message"));
        return label && label->isVisible() ? label->text() : QString();
    }
    // The backend's row of `table` with this cloud id once the pushes are over.
    std::optional<Json> pushedRow(const QString& table, const QString& cloudId) {
        processEventsUntil([&] { return service->inFlightCount() == 0; });
        for (const Json& row : cloudRows(table))
            if (row.value("cloud_id", Json()) == toStd(cloudId)) return row;
        return std::nullopt;
    }

    std::unique_ptr<SyncPushService> service;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<MainWindow> window;
    DesktopNavigator* navigator = nullptr;
};

}  // namespace quillet::test
