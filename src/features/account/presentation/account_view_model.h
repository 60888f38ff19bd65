#pragma once

#include "features/account/domain/account_ui_state.h"
#include "platform/state/provider.h"

#include <QObject>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class AuthRepository;
class PostLoginSyncOrchestrator;

// The account page's state: whether an account is signed in, and which. It
// follows sign-ins and sign-outs made anywhere, starts the first
// synchronisation after a sign-in made on the page and carries out the
// page's sign-out with the clean-up of local data. The actions are virtual
// so that screen tests can drive the page from a scripted model.
class AccountViewModel : public QObject {
    Q_OBJECT
public:
    AccountViewModel(std::shared_ptr<AuthRepository> repository, std::shared_ptr<PostLoginSyncOrchestrator> orchestrator,
                     std::function<QCoro::Task<void>()> disableCloudSync, QObject* parent = nullptr);
    ~AccountViewModel() override;

    const AccountUiState& state() const { return _state; }

    virtual QCoro::Task<void> signInWithGoogle();
    virtual QCoro::Task<void> signInWithKakao();
    // True when the backend sign-out succeeded.
    virtual QCoro::Task<bool> signOut();
    virtual void dispose();

Q_SIGNALS:
    void stateChanged();

protected:
    // For scripted models in tests.
    explicit AccountViewModel(QObject* parent = nullptr);
    void setState(AccountUiState state);

private:
    AccountUiState _state = AccountNotLinked{};
};

// Created when first watched, then kept for the life of the application.
extern const Provider<AccountViewModel> accountViewModelProvider;

}  // namespace quillet
