#pragma once

#include "platform/backend/backend_config.h"
#include "platform/state/provider.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

#include <functional>
#include <memory>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

class QWidget;

namespace quillet {

class BackendClient;
class CallbackHandoff;
class MainWindow;
class Preferences;
class ProviderContainer;
class TokenStore;
class WebAuthenticator;

// The start-up of the desktop application, in thirteen steps each awaited
// before the next. Steps 1 and 2 prepare the process; a failure from step 3
// on ends start-up with the failure screen instead of the main window. The
// analytics steps and the category-budget history repair catch their own
// errors. Each step is logged as "[Desktop] Start-up step N: <name>".
class DesktopStartup : public QObject {
    Q_OBJECT
public:
    struct Settings {
        BackendConfig backend = BackendConfig::fromBuildSettings();
        // The store of the backend session; the credential store by default.
        std::function<std::unique_ptr<TokenStore>()> tokenStore;
        // The preferences file; the application-support one when empty.
        QString preferencesPath;
        // Further entries for the container (tests: scripted view models).
        std::vector<Override> overrides;
        // Called before each step with its number; what it throws is that
        // step's failure (tests use it to fail a chosen step).
        std::function<void(int step)> beforeStep;
        // The sign-in hand-off between instances and the registration of the
        // callback scheme; off in tests, which must not touch the desktop.
        bool integrateWithDesktop = true;
        // The sign-in's browser; when empty, the system browser with the
        // desktop hand-off, or in-process redirects without it.
        std::function<std::shared_ptr<WebAuthenticator>()> authenticator;
    };

    static constexpr int kStepCount = 13;
    static const QStringList& stepNames();

    explicit DesktopStartup(Settings settings);
    ~DesktopStartup() override;

    // Runs the steps; never throws.
    QCoro::Task<void> run();

    bool failed() const { return !_failure.isEmpty(); }
    const QString& failure() const { return _failure; }
    // The window shown at the end: the main window, or the failure screen;
    // null when steps 1 or 2 failed.
    QWidget* window() const { return _window.get(); }
    MainWindow* mainWindow() const;
    ProviderContainer* container() const { return _container.get(); }
    const std::shared_ptr<Preferences>& preferences() const { return _preferences; }
    const std::shared_ptr<BackendClient>& backend() const { return _backend; }
    // What the user was told about a damaged ledger file kept aside at this
    // start (empty when nothing was).
    const QString& databaseNotice() const { return _databaseNotice; }
    // The whole-file check of the ledger started once the window is up; a
    // damage it finds is set aside at the next start.
    QFuture<std::optional<QString>> databaseCheck() const { return _databaseCheck; }

Q_SIGNALS:
    void finished();

private:
    void beginStep(int step);
    Preferences& openPreferences();
    QCoro::Task<void> runProtectedSteps();
    void storeFirstRunFlags();
    void runRootObject();
    void showFailure(const QString& error);
    void tellAboutDatabaseSetAside();
    void checkDatabaseInBackground();

    Settings _settings;
    QString _failure;
    std::shared_ptr<Preferences> _preferences;
    std::shared_ptr<BackendClient> _backend;
    std::unique_ptr<CallbackHandoff> _callbackHandoff;
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<QWidget> _window;
    QString _deviceId;
    QString _databaseNotice;
    QFuture<std::optional<QString>> _databaseCheck;
};

}  // namespace quillet
