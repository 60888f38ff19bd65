#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillet {

class DesktopSessionUiState;
class DesktopSessionViewModel;
class ProviderContainer;

// The full-window page shown while this PC has no usable desktop login. It
// renders the desktop session state: the sign-in view (Google and Kakao,
// with the expiry notice after a lost sign-in) or, while a sign-in runs in
// the browser, the guide with its Cancel. It keeps no state of its own.
class DesktopLoginGateScreen : public QWidget {
public:
    // The root hands over a completion callback; the gate never calls it,
    // since the switch to the main application follows from the session
    // state alone.
    DesktopLoginGateScreen(ProviderContainer& container, std::function<void()> onLoginComplete,
                           QWidget* parent = nullptr);
    ~DesktopLoginGateScreen() override;

    void render(const DesktopSessionUiState& state);

private:
    QWidget* buildLoginView();
    QWidget* buildGuideView();

    std::shared_ptr<DesktopSessionViewModel> _viewModel;
    std::function<void()> _onLoginComplete;
    QWidget* _loginView = nullptr;
    QWidget* _guideView = nullptr;
    QWidget* _browserFailure = nullptr;
    QLineEdit* _browserFailureAddress = nullptr;
    QWidget* _expiredNotice = nullptr;
};

}  // namespace quillet
