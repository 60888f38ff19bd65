#include "features/account/presentation/desktop_session_view_model.h"

#include <qcoro/qcorotask.h>

namespace quillet {

// The session logic is still to come; until then the model stays loading
// and its actions do nothing.
const Provider<DesktopSessionViewModel> desktopSessionViewModelProvider{
    [](Ref& ref) { return std::make_shared<DesktopSessionViewModel>(nullptr, ref.container()); },
    QStringLiteral("desktopSessionViewModelProvider")};

DesktopSessionViewModel::DesktopSessionViewModel(std::shared_ptr<AuthRepository>, ProviderContainer&, QObject* parent)
    : QObject(parent) {}

DesktopSessionViewModel::DesktopSessionViewModel(QObject* parent) : QObject(parent) {}

DesktopSessionViewModel::~DesktopSessionViewModel() = default;

void DesktopSessionViewModel::setState(DesktopSessionUiState state) {
    _state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<void> DesktopSessionViewModel::signInWithGoogle() { co_return; }
QCoro::Task<void> DesktopSessionViewModel::signInWithKakao() { co_return; }
void DesktopSessionViewModel::cancelOAuth() {}
QCoro::Task<void> DesktopSessionViewModel::generateActivationCode() { co_return; }
void DesktopSessionViewModel::cancelActivation() {}
QCoro::Task<void> DesktopSessionViewModel::logout() { co_return; }
QCoro::Task<bool> DesktopSessionViewModel::extendSession() { co_return false; }
QCoro::Task<void> DesktopSessionViewModel::deactivateSession() { co_return; }
bool DesktopSessionViewModel::isAuthRejected(const std::exception_ptr&) { return false; }
void DesktopSessionViewModel::dispose() {}

}  // namespace quillet
