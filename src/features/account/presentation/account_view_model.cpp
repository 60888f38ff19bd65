#include "features/account/presentation/account_view_model.h"

#include <qcoro/qcorotask.h>

namespace quillet {

// The account logic is still to come; until then the page shows no account.
const Provider<AccountViewModel> accountViewModelProvider{
    [](Ref&) { return std::make_shared<AccountViewModel>(nullptr, nullptr, nullptr); },
    QStringLiteral("accountViewModelProvider")};

AccountViewModel::AccountViewModel(std::shared_ptr<AuthRepository>, std::shared_ptr<PostLoginSyncOrchestrator>,
                                   std::function<QCoro::Task<void>()>, QObject* parent)
    : QObject(parent) {}

AccountViewModel::AccountViewModel(QObject* parent) : QObject(parent) {}

AccountViewModel::~AccountViewModel() = default;

void AccountViewModel::setState(AccountUiState state) {
    _state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<void> AccountViewModel::signInWithGoogle() { co_return; }
QCoro::Task<void> AccountViewModel::signInWithKakao() { co_return; }
QCoro::Task<bool> AccountViewModel::signOut() { co_return false; }
void AccountViewModel::dispose() {}

}  // namespace quillet
