#pragma once

#include "features/account/domain/account_ui_state.h"
#include "platform/state/provider.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class AuthRepository;
class PostLoginSyncOrchestrator;
struct AccountEntity;
struct AuthStateEvent;
enum class AuthChangeEvent;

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
    QCoro::Task<void> signInWith(bool kakao);
    void onAuthEvent(const AuthStateEvent& event);
    void restoreCurrentAuthState();
    void applyLinkedAccount(const AccountEntity& account, AuthChangeEvent event);
    QCoro::Task<void> registerDevice();
    void triggerPostLoginSync(const QString& userId);
    QCoro::Task<bool> signOutInternal();

    AccountUiState _state = AccountNotLinked{};
    std::shared_ptr<AuthRepository> _repository;
    std::shared_ptr<PostLoginSyncOrchestrator> _orchestrator;
    std::function<QCoro::Task<void>()> _disableCloudSync;
    std::unique_ptr<QObject> _subscription;  // context of the stream connection
    int _signInSequence = 0;
    std::optional<int> _pendingSignIn;
};

// Created when first watched, then kept for the life of the application.
extern const Provider<AccountViewModel> accountViewModelProvider;

}  // namespace quillet
