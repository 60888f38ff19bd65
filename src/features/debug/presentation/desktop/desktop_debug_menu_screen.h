#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class DesktopSessionUiState;
class DesktopSessionViewModel;
class Navigator;
class ProviderContainer;

// "/settings/debug", reached only by its route: the desktop session's state
// and two ways to force it back to needing activation. Korean in every
// language, as a page for developers.
class DesktopDebugMenuScreen : public QWidget {
public:
    DesktopDebugMenuScreen(ProviderContainer& container, Navigator* navigator, QWidget* parent = nullptr);
    ~DesktopDebugMenuScreen() override;

    // The English name of the state, as the page shows it.
    static QString stateLabel(const DesktopSessionUiState& state);

    // Asks, then deactivates the session when confirmed.
    QCoro::Task<void> confirmDeactivation();
    void showActivationDialog();

private:
    void render();
    void goBack();

    std::shared_ptr<DesktopSessionViewModel> _session;
    Navigator* _navigator;
    QString _deviceId;
    QLabel* _state = nullptr;
    QWidget* _expiryRow = nullptr;
    QLabel* _expiry = nullptr;
    QWidget* _userRow = nullptr;
    QLabel* _userId = nullptr;
    QLabel* _device = nullptr;
    QPushButton* _deactivate = nullptr;
    QPushButton* _activationDialog = nullptr;
};

}  // namespace quillet
