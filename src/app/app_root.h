#pragma once

#include "platform/state/provider_container.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace quillet {

class DesktopNavigator;
class DesktopSessionUiState;
class DesktopSessionViewModel;
class SyncViewModel;

// The root of the window. From the desktop session state it shows either the
// login gate (nobody signed in, or a sign-in under way) or the routed main
// application; over the main application's pages it lays the activation
// overlay while the session is not active. A forced update replaces the main
// application's pages. After each completed synchronisation it refreshes
// the application's data.
class AppRoot : public QWidget {
    Q_OBJECT
    Q_MOC_INCLUDE("app/navigator/desktop_navigator.h")
public:
    enum class Shown { loginGate, mainApplication };

    explicit AppRoot(ProviderContainer& container, QWidget* parent = nullptr);
    ~AppRoot() override;

    Shown shown() const { return _shown; }
    // The main application's navigator; null while the login gate shows.
    DesktopNavigator* navigator() const;
    // Null while the session is active or the login gate shows.
    QWidget* activationOverlay() const { return _overlay; }
    QWidget* loginGate() const { return _loginGate; }
    // The forced-update screen, when an update is forced.
    QWidget* forceUpdateScreen() const { return _forceUpdate; }

Q_SIGNALS:
    // Each time the main application is built with a new navigator.
    void navigatorCreated(DesktopNavigator* navigator);

private:
    void build();
    void showLoginGate();
    void showMainApplication();
    void clearContent();
    void updateActivationOverlay(const DesktopSessionUiState& state);
    void applyUpdateCheck();
    void refreshAppData();

    ProviderContainer& _container;
    std::shared_ptr<DesktopSessionViewModel> _session;
    std::shared_ptr<SyncViewModel> _sync;
    Shown _shown = Shown::loginGate;
    bool _built = false;
    QPointer<QWidget> _content;
    QPointer<QWidget> _loginGate;
    QPointer<QWidget> _routedContent;
    QPointer<DesktopNavigator> _navigator;
    QPointer<QWidget> _overlay;
    QPointer<QWidget> _forceUpdate;
    Subscription _updateCheckSubscription;
};

}  // namespace quillet
