#pragma once

#include "features/account/domain/desktop_session_ui_state.h"
#include "platform/state/provider.h"

#include <QObject>

#include <exception>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class AuthRepository;

// Owns the life of this PC's sign-in: the start-up check of the 30-day
// desktop login, sign-in in the browser, pairing with a phone, the session's
// expiry and log-out. It exposes one DesktopSessionUiState and takes the
// user's actions from the login gate, the activation overlay, the session
// timer and the debug menu. The actions are virtual so that screen tests can
// drive the screens from a scripted model.
class DesktopSessionViewModel : public QObject {
    Q_OBJECT
public:
    DesktopSessionViewModel(std::shared_ptr<AuthRepository> repository, ProviderContainer& container,
                            QObject* parent = nullptr);
    ~DesktopSessionViewModel() override;

    const DesktopSessionUiState& state() const { return _state; }
    // Set exactly while a sign-in runs in the browser window; the root and
    // the gate tell that loading from other loading by it.
    std::optional<int> pendingSignInSequence() const { return _pendingSignInSequence; }

    virtual QCoro::Task<void> signInWithGoogle();
    virtual QCoro::Task<void> signInWithKakao();
    virtual void cancelOAuth();
    virtual QCoro::Task<void> generateActivationCode();
    virtual void cancelActivation();
    virtual QCoro::Task<void> logout();
    virtual QCoro::Task<bool> extendSession();
    virtual QCoro::Task<void> deactivateSession();

    // True for an authentication error of the backend client, a REST 401,
    // PGRST301 or PGRST303, or a REST error mentioning "jwt"/"invalid token".
    static bool isAuthRejected(const std::exception_ptr& error);

    virtual void dispose();

Q_SIGNALS:
    void stateChanged();

protected:
    // For scripted models in tests: no repository, no start-up check.
    explicit DesktopSessionViewModel(QObject* parent = nullptr);
    void setState(DesktopSessionUiState state);
    void setPendingSignInSequence(std::optional<int> sequence) { _pendingSignInSequence = sequence; }

private:
    DesktopSessionUiState _state = DesktopSessionUiState::loading();
    std::optional<int> _pendingSignInSequence;
};

// Lives as long as the container.
extern const Provider<DesktopSessionViewModel> desktopSessionViewModelProvider;

}  // namespace quillet
