/*
 * Turns the repository's session and its stream of auth events into the state an account page
 * shows, and runs sign-in and sign-out as coroutines. onAuthEvent() and signInWith() both ask the
 * repository for the current account and pass it to applyLinkedAccount(). After a sign-in made
 * here, either the stream's event or the coroutine's own return may come first; _pendingSignIn
 * lets the first of them start the synchronisation and keeps the other from starting it again.
 * Sign-out clears local data before it ends the backend session.
 */
#include "features/account/presentation/account_view_model.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "features/account/data/auth_repository.h"
#include "features/account/data/local_session_purge_service.h"
#include "features/sync/data/post_login_sync_orchestrator.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/data/cloud_sync_settings_notifier.h"
#include "platform/backend/auth_session.h"
#include "platform/state/provider_container.h"
#include "services/device/device_id_service.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillet {

const Provider<AccountViewModel> accountViewModelProvider{
    [](Ref& ref) {
        ref.keepAlive();
        // The lambda runs at sign-out, long after this builder has returned, so it holds the
        // container's address and not the ref. The container must outlive the view model for that
        // reason.
        ProviderContainer* container = &ref.container();
        auto disableCloudSync = [container]() -> QCoro::Task<void> {
            co_await container->read(cloudSyncSettingsProvider)->setEnabled(false);
        };
        auto viewModel = std::make_shared<AccountViewModel>(ref.read(authRepositoryProvider),
                                                            ref.read(postLoginSyncOrchestratorProvider), disableCloudSync);
        // A shared pointer in the dispose callback would keep the model alive through its own
        // provider.
        std::weak_ptr<AccountViewModel> weak = viewModel;
        ref.onDispose([weak] {
            if (auto alive = weak.lock()) alive->dispose();
        });
        return viewModel;
    },
    QStringLiteral("accountViewModelProvider")};

namespace {
constexpr QStringView kTag = u"AccountVM";
const QString kAsyncTag = QStringLiteral("AccountVM");
}  // namespace

AccountViewModel::AccountViewModel(std::shared_ptr<AuthRepository> repository,
                                   std::shared_ptr<PostLoginSyncOrchestrator> orchestrator,
                                   std::function<QCoro::Task<void>()> disableCloudSync, QObject* parent)
    : QObject(parent),
      _repository(std::move(repository)),
      _orchestrator(std::move(orchestrator)),
      _disableCloudSync(std::move(disableCloudSync)) {
    // Creation: the account of the current session, without registering the
    // device or starting a synchronisation; the stream's replay does the rest.
    restoreCurrentAuthState();
    _subscription = std::make_unique<QObject>();
    _repository->authStateChanges(_subscription.get(), [this](const AuthStateEvent& event) { onAuthEvent(event); });
}

// The repository stays null here, and the sign-in and sign-out code below dereferences it, so a
// scripted model has to override those actions.
AccountViewModel::AccountViewModel(QObject* parent) : QObject(parent) {}

AccountViewModel::~AccountViewModel() { dispose(); }

void AccountViewModel::setState(AccountUiState state) {
    _state = std::move(state);
    Q_EMIT stateChanged();
}

// Destroying the context object ends the stream connection. A second call finds the pointer empty
// and does nothing, which matters because the destructor calls this again after the provider has.
void AccountViewModel::dispose() { _subscription.reset(); }

void AccountViewModel::restoreCurrentAuthState() {
    if (const std::optional<AccountEntity> account = _repository->currentAccount()) {
        setState(AccountLinked{*account});
    } else {
        setState(AccountNotLinked{});
    }
}

void AccountViewModel::onAuthEvent(const AuthStateEvent& event) {
    if (event.isError()) return;
    // The account is read from the client's current session, not the event.
    if (const std::optional<AccountEntity> account = _repository->currentAccount()) {
        applyLinkedAccount(*account, event.event);
    } else if (event.event == AuthChangeEvent::signedOut) {
        // Without an account only signedOut changes the state; other events are ignored, so a page
        // that is loading stays so.
        setState(AccountNotLinked{});
        if (_orchestrator) _orchestrator->resetForLogout();
    }
}

void AccountViewModel::applyLinkedAccount(const AccountEntity& account, AuthChangeEvent event) {
    setState(AccountLinked{account});
    fireAndForget(registerDevice(), kAsyncTag);
    // The pending mark limits the synchronisation to sign-ins made through this model; a session
    // restored at start or a sign-in made elsewhere has none. It is cleared before the trigger, so
    // a second signed-in report updates the state but starts nothing.
    if (event == AuthChangeEvent::signedIn && _pendingSignIn && *_pendingSignIn == _signInSequence) {
        _pendingSignIn.reset();
        triggerPostLoginSync(account.id);
    }
}

QCoro::Task<void> AccountViewModel::registerDevice() {
    try {
        const QString deviceId = DeviceIdService::instance().getDeviceId();
        co_await _repository->registerMobileDevice(deviceId);
    } catch (...) {
        // Registration is a courtesy to the phone's device list; never the page's concern.
    }
}

void AccountViewModel::triggerPostLoginSync(const QString& userId) {
    if (!_orchestrator) return;
    // The orchestrator and the user id are parameters, not captures, because a coroutine keeps its
    // parameters in its own frame while the temporary lambda is gone after this statement. The
    // work can therefore go on without the view model.
    fireAndForget(
        [](std::shared_ptr<PostLoginSyncOrchestrator> orchestrator, QString user) -> QCoro::Task<void> {
            // A failed claim skips the trigger as well, so no synchronisation starts over rows
            // that were not claimed.
            try {
                // The rows on this PC must be this user's before the first sync.
                co_await LocalSessionPurgeService::claimLocalDataFor(user);
                const bool started = co_await orchestrator->trigger(user);
                log::info(kTag, QStringLiteral("PostLoginSync trigger started=") +
                                    (started ? QStringLiteral("true") : QStringLiteral("false")));
            } catch (const std::exception& error) {
                log::warning(kTag, QStringLiteral("PostLoginSync trigger failed: ") + QString::fromUtf8(error.what()));
            }
        }(_orchestrator, userId),
        kAsyncTag);
}

QCoro::Task<void> AccountViewModel::signInWithGoogle() { co_await signInWith(false); }
QCoro::Task<void> AccountViewModel::signInWithKakao() { co_await signInWith(true); }

QCoro::Task<void> AccountViewModel::signInWith(bool kakao) {
    QPointer<AccountViewModel> self(this);
    setState(AccountLoading{});
    // Each attempt gets its own number. If a second click makes it 2 while attempt 1 is still
    // waiting, attempt 1 resumes, finds 2 pending and leaves without touching the state.
    const int sequence = ++_signInSequence;
    _pendingSignIn = sequence;
    // Two awaits, not one on a conditional: GCC 12 evaluates both arms of a
    // conditional inside co_await.
    bool signedIn = false;
    if (kakao) {
        signedIn = co_await _repository->signInWithKakao();
    } else {
        signedIn = co_await _repository->signInWithGoogle();
    }
    // The stream's signed-in event, or a newer sign-in, may have taken over.
    if (!self || _pendingSignIn != sequence) co_return;
    if (signedIn) {
        // Without a session yet the page stays loading until the stream reports one.
        if (const std::optional<AccountEntity> account = _repository->currentAccount()) {
            applyLinkedAccount(*account, AuthChangeEvent::signedIn);
        }
    } else {
        // A sign-in that did not succeed falls back to whatever the session holds, which also ends
        // the loading state set above.
        _pendingSignIn.reset();
        restoreCurrentAuthState();
    }
}

QCoro::Task<bool> AccountViewModel::signOut() { co_return co_await signOutInternal(); }

QCoro::Task<bool> AccountViewModel::signOutInternal() {
    QPointer<AccountViewModel> self(this);
    SyncPushService& push = SyncPushService::instance();
    // The session is marked inactive first and running pushes are awaited next, so the purge
    // begins only after that wait has ended. An exception in one of the local steps is logged and
    // the next step still runs.
    push.setSessionActive(false);
    try {
        co_await push.waitForInFlightCompletion();
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("In-flight push await failed: ") + QString::fromUtf8(error.what()));
    }
    try {
        co_await LocalSessionPurgeService::purge();
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("Desktop local purge failed: ") + QString::fromUtf8(error.what()));
    }
    try {
        // Calling an empty std::function would throw, hence the test.
        if (_disableCloudSync) co_await _disableCloudSync();
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("Cloud sync auto-disable on logout failed: ") + QString::fromUtf8(error.what()));
    }
    const VoidResult result = co_await _repository->signOut();
    // With the model gone the caller still gets the result, but there is no state left to set.
    if (!self) co_return result.isSuccess();
    if (result.isFailure()) {
        log::warning(kTag, QStringLiteral("Sign out failed: ") + result.message());
        co_return false;
    }
    setState(AccountNotLinked{});
    co_return true;
}

}  // namespace quillet
