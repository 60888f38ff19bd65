/*
 * Leads the desktop from sign-in through pairing with the phone to an active session, and back
 * again when either one ends. The usual path is signInWith(), verifyAndCompleteLogin(),
 * generateActivationCode(), a poll for the approval, a poll for the session, then activate(). UI
 * calls, auth events, push events and timers all change the state through setState(). Work that
 * resumes after a wait may be out of date: raising _generation invalidates polls and code
 * requests, raising _signInSequence invalidates sign-in attempts, and a QPointer tells whether the
 * model still exists.
 */
#include "features/account/presentation/desktop_session_view_model.h"

#include "base/error.h"
#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "core/time/instant.h"
#include "features/account/data/auth_repository.h"
#include "features/account/data/local_session_purge_service.h"
#include "features/sync/data/sync_cloud_data_source.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/presentation/sync_view_model.h"
#include "platform/backend/auth_session.h"
#include "platform/backend/backend_errors.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"
#include "services/device/device_id_service.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillet {

const Provider<DesktopSessionViewModel> desktopSessionViewModelProvider{
    [](Ref& ref) {
        auto viewModel = std::make_shared<DesktopSessionViewModel>(ref.watch(authRepositoryProvider), ref.container());
        // The dispose callback holds only a weak pointer, so it doesn't keep the model alive and
        // does nothing if the model is already gone.
        std::weak_ptr<DesktopSessionViewModel> weak = viewModel;
        ref.onDispose([weak] {
            if (auto alive = weak.lock()) alive->dispose();
        });
        return viewModel;
    },
    QStringLiteral("desktopSessionViewModelProvider")};

namespace {

constexpr QStringView kDesktopSessionViewModelTag = u"DesktopSession";
const QString kDesktopSessionViewModelAsyncTag = QStringLiteral("DesktopSession");

QString errorText(const std::exception_ptr& error) { return describeException(error); }

// Rethrows the stored exception to test its type. The pointer must not be null, since rethrowing a
// null one is undefined.
bool isNetworkFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const NetworkError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The pairing code refers to a user who no longer exists: the account was
// merged into another on the phone.
bool isDeletedUserFkViolation(const std::exception_ptr& error) {
    // Results may carry no exception, and a null pointer can't be rethrown.
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const BackendError& rest) {
        // 23503 is PostgreSQL's code for any foreign key violation, so the constraint's name must
        // match too. It is looked for in both the message and the details.
        return rest.code() == QLatin1String("23503") &&
               QString(rest.message() + QLatin1Char(' ') + rest.details()).contains(QLatin1String("pairing_codes_user_id_fkey"));
    } catch (...) {
        return false;
    }
}

// The day in local time, so "already renewed today" follows the user's calendar and not UTC.
QString localDateText(const QDateTime& moment) { return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

// One run of a polling timer: the generation it started in, the seconds it
// has counted and whether its request is still under way.
struct DesktopSessionViewModel::PollRun {
    // Compared with _generation after each wait; a difference means that the run has been
    // overtaken.
    int generation = 0;
    int elapsedSeconds = 0;
    // Keeps a slow request from being joined by a second one on the next tick.
    bool busy = false;
};

DesktopSessionViewModel::DesktopSessionViewModel(std::shared_ptr<AuthRepository> repository, ProviderContainer& container,
                                                 QObject* parent)
    : QObject(parent), _repository(std::move(repository)), _container(&container) {
    _preferences = container.read(sharedPreferencesProvider);
    // Context object of the auth and push subscriptions: deleting it ends them while the model
    // itself still exists.
    _subscriptions = std::make_unique<QObject>();
    // The stream replays its latest event to a new listener. That event is
    // from before this model existed (a sign-out of an earlier session), so
    // only what happens from now on is acted on; the start-up check reads the
    // current state itself.
    auto subscribing = std::make_shared<bool>(true);
    _repository->authStateChanges(_subscriptions.get(), [this, subscribing](const AuthStateEvent& event) {
        if (!*subscribing) onAuthEvent(event);
    });
    *subscribing = false;
    connect(&SyncPushService::instance(), &SyncPushService::sessionEvent, _subscriptions.get(),
            [this](const SyncPushSessionEvent& event) { onPushSessionEvent(event); });
    // The handler is stored in the repository and may be called after this model is gone. It also
    // ignores an address that arrives when no sign-in is pending any more.
    QPointer<DesktopSessionViewModel> self(this);
    _repository->setSignInPageNotOpenedHandler([self](const QUrl& url) {
        if (!self || !self->_pendingSignInSequence) return;
        self->_unopenedSignInAddress = url.toString(QUrl::FullyEncoded);
        Q_EMIT self->stateChanged();
    });
    // QCoro tasks start running at once. Without a stored login the state is therefore already set
    // when the constructor returns, and a listener connected later must read it instead of waiting
    // for the signal.
    fireAndForget(checkLoginState(), kDesktopSessionViewModelAsyncTag);
}

// Subscribes to nothing and starts no check, so no event or timer moves the state by itself.
DesktopSessionViewModel::DesktopSessionViewModel(QObject* parent) : QObject(parent) {}

DesktopSessionViewModel::~DesktopSessionViewModel() { dispose(); }

void DesktopSessionViewModel::setState(DesktopSessionUiState state) {
    _state = std::move(state);
    // The address for opening the page by hand matters only while a sign-in is pending and
    // loading; any other state drops it. signInWith() therefore sets the pending number before it
    // goes to loading.
    if (!_state.isLoading() || !_pendingSignInSequence) _unopenedSignInAddress.clear();
    Q_EMIT stateChanged();
}

void DesktopSessionViewModel::dispose() {
    // Both the provider's dispose callback and the destructor come here, so a second call must do
    // nothing.
    if (_disposed) return;
    _disposed = true;
    _subscriptions.reset();
    cancelPollTimer();
    cancelSessionExpiryTimer();
    _sessionCheckRetryTimer.reset();
}

QString DesktopSessionViewModel::deviceId() const { return DeviceIdService::instance().getDeviceId(); }

void DesktopSessionViewModel::setPushSession(bool on, const std::optional<QString>& userId) {
    // Switching off always drops the user id, whatever the caller passed.
    SyncPushService::instance().setSessionActive(on, on ? userId : std::nullopt);
}

// The three values describe one login and go together. A missing expiry is what makes the next
// start show the login gate.
void DesktopSessionViewModel::clearLoginData() {
    _preferences->remove(kLoginExpiresAtKey);
    _preferences->remove(kLastRenewedDateKey);
    _preferences->remove(kLoggedInUserIdKey);
}

// ---- start-up ---------------------------------------------------------------

QCoro::Task<void> DesktopSessionViewModel::checkLoginState() {
    // Decides at start-up which state comes first: no stored login or an expired one leads to the
    // gate, so does a login without a backend user, and otherwise the server is asked about the
    // session.
    QPointer<DesktopSessionViewModel> self(this);
    std::exception_ptr failure;
    try {
        const std::optional<QString> stored = _preferences->getString(kLoginExpiresAtKey);
        if (!stored) {
            setState(DesktopSessionUiState::needsLogin(false));
            co_return;
        }
        const std::optional<Instant> expiry = Instant::parse(*stored);
        // An unreadable date ends in the outer catch as an error state. The stored login is
        // neither trusted nor deleted.
        if (!expiry) throw Error(QStringLiteral("Invalid date format: ") + *stored);
        if (Clock::current().nowMicrosecondsSinceEpoch() > expiry->microsecondsSinceEpoch()) {
            // The 30-day login ran out: nothing of it may stay on the PC.
            co_await purgeAndSignOut(QStringLiteral("signOut on expiry failed: "));
            if (!self) co_return;
            setState(DesktopSessionUiState::needsLogin(false));
            co_return;
        }
        if (!_repository->currentUser()) {
            // The login is recorded but no backend sign-in came back (the
            // tokens are gone, or the service refused them): there is nothing
            // to pair, so the gate comes first. Only a refused sign-in is
            // an expiry the user is told about.
            const bool expired = _repository->storedSignInExpired();
            log::info(kDesktopSessionViewModelTag, expired ? QStringLiteral("Stored sign-in expired — login required")
                                    : QStringLiteral("No stored sign-in — login required"));
            // Push is stopped and the login record removed before the state changes, so listeners
            // never see the gate with the old login still stored.
            setPushSession(false);
            clearLoginData();
            setState(DesktopSessionUiState::needsLogin(expired));
            co_return;
        }
        // The renewal has its own try block: if it fails, the stored login is still valid and the
        // session check below must go ahead.
        try {
            co_await tryRenewLogin();
        } catch (const std::exception& error) {
            log::warning(kDesktopSessionViewModelTag, QStringLiteral("Login renewal failed (non-fatal): ") + QString::fromUtf8(error.what()));
        }
        if (!self) co_return;
        co_await checkSessionState();
    } catch (...) {
        failure = std::current_exception();
    }
    // After a disposal during a wait there is no state left to set, so the failure is dropped.
    if (!failure || !self) co_return;
    log::warning(kDesktopSessionViewModelTag, QStringLiteral("Check login state failed: ") + errorText(failure));
    setState(DesktopSessionUiState::error(errorText(failure)));
}

QCoro::Task<void> DesktopSessionViewModel::tryRenewLogin() {
    QPointer<DesktopSessionViewModel> self(this);
    // Renews at most once per local day. Both values are written only after an answer, so a failed
    // attempt doesn't use up the day.
    if (_preferences->stringValue(kLastRenewedDateKey) == localDateText(Clock::current().now())) co_return;
    const std::optional<QDateTime> expiry = co_await _repository->renewDesktopLogin(deviceId());
    // No answer (offline, no user): nothing is stored, the next start tries again.
    if (!self || !expiry) co_return;
    _preferences->setString(kLoginExpiresAtKey,
                            Instant::fromMillisecondsSinceEpoch(expiry->toMSecsSinceEpoch(), true).toIso8601());
    _preferences->setString(kLastRenewedDateKey, localDateText(Clock::current().now()));
}

// Asks the server once and ends in one of three ways: no answer gives an error and a later retry,
// a valid session of this user becomes active, and anything else asks for activation.
QCoro::Task<void> DesktopSessionViewModel::checkSessionState() {
    QPointer<DesktopSessionViewModel> self(this);
    const QString device = deviceId();
    const DesktopSessionLookup lookup = co_await _repository->lookUpDesktopSession(device);
    if (!self) co_return;
    // Read after the wait, because the user may have been signed out while the request was
    // running.
    const std::optional<AuthUser> user = _repository->currentUser();
    if (user && lookup.outcome == DesktopSessionLookup::Outcome::noAnswer) {
        // Not knowing is not an end: the login and the local data stay, and
        // the check runs again.
        log::warning(kDesktopSessionViewModelTag, QStringLiteral("Session check got no answer — checking again later"));
        setState(DesktopSessionUiState::error(AuthRepository::kNetworkUnstableMessage));
        scheduleSessionCheckRetry();
        co_return;
    }
    const auto& session = lookup.session;
    // The session is found by device, so it may belong to an earlier user of this PC; the id
    // comparison keeps it from being taken over.
    if (user && session && session->userId == user->id && !session->isExpired()) {
        // The rows on this PC must be this user's before anything is pushed.
        co_await LocalSessionPurgeService::claimLocalDataFor(user->id);
        if (!self) co_return;
        activate(session);
        co_return;
    }
    // Reached without a user, without a session, with another user's session or with an expired
    // one. Push must be off in all four cases.
    setPushSession(false);
    setState(DesktopSessionUiState::needsActivation());
}

void DesktopSessionViewModel::scheduleSessionCheckRetry() {
    // Remembers the generation, so that a cancel, a new code or a logout before the timer fires
    // makes the retry void.
    const int generation = _generation;
    _sessionCheckRetryTimer = Clock::current().createTimer(this);
    _sessionCheckRetryTimer->setSingleShot(true);
    connect(_sessionCheckRetryTimer.get(), &Timer::timeout, this, [this, generation] {
        const auto* failed = _state.as<DesktopSessionError>();
        // The message is compared as well, so only the error set by a missing answer or another
        // unstable network is retried. If the user has moved on to a different state, the check
        // must not overwrite it.
        if (generation != _generation || !failed || failed->message != AuthRepository::kNetworkUnstableMessage) return;
        fireAndForget(checkSessionState(), kDesktopSessionViewModelAsyncTag);
    });
    _sessionCheckRetryTimer->start(kSessionCheckRetryMs);
}

// The one way into the active state. The expiry timer comes after the state because it may take
// the state straight back if the end has already passed; the check that follows then keeps push
// and sync from starting.
void DesktopSessionViewModel::activate(std::shared_ptr<const DesktopSessionEntity> session) {
    setState(DesktopSessionUiState::active(session));
    startSessionExpiryTimer(session->expiresAt);
    if (!_state.isActive()) return;
    setPushSession(true, session->userId);
    triggerFirstPull(session->userId);
}

// A sync that can't be started is only logged: the session is active regardless.
void DesktopSessionViewModel::triggerFirstPull(const QString& userId) {
    try {
        const std::shared_ptr<SyncViewModel> sync = _container->read(syncViewModelProvider);
        fireAndForget(sync->startDesktopSync(userId), kDesktopSessionViewModelAsyncTag);
    } catch (const std::exception& error) {
        log::warning(kDesktopSessionViewModelTag, QStringLiteral("Trigger first pull failed: ") + QString::fromUtf8(error.what()));
    }
}

// ---- sign-in ----------------------------------------------------------------

QCoro::Task<void> DesktopSessionViewModel::signInWithGoogle() { co_await signInWith(false); }
QCoro::Task<void> DesktopSessionViewModel::signInWithKakao() { co_await signInWith(true); }

QCoro::Task<void> DesktopSessionViewModel::signInWith(bool kakao) {
    QPointer<DesktopSessionViewModel> self(this);
    // The number identifies this attempt. If attempt 1 is cancelled, the pending number is cleared
    // and the sequence becomes 2; when the call of attempt 1 returns, its number no longer matches
    // and it ends without touching the state.
    const int sequence = ++_signInSequence;
    _pendingSignInSequence = sequence;
    _unopenedSignInAddress.clear();
    setState(DesktopSessionUiState::loading());
    // Two awaits, not one on a conditional: GCC 12 evaluates both arms of a
    // conditional inside co_await.
    bool signedIn = false;
    if (kakao) {
        signedIn = co_await _repository->signInWithKakao();
    } else {
        signedIn = co_await _repository->signInWithGoogle();
    }
    // The signed-in event or a cancel may have taken this attempt over.
    if (!self || _pendingSignInSequence != sequence) co_return;
    // Cleared before the completion starts, so a signed-in event arriving now can't complete the
    // same attempt again.
    _pendingSignInSequence.reset();
    if (signedIn) {
        co_await completeLoginForSequence(sequence);
    } else {
        setState(DesktopSessionUiState::needsLogin(false));
    }
}

void DesktopSessionViewModel::onAuthEvent(const AuthStateEvent& event) {
    if (event.isError()) {
        log::warning(kDesktopSessionViewModelTag, QStringLiteral("auth stream error: ") + errorText(event.error));
        // An error on the stream is no sign-out, so the state stays as it is.
        return;
    }
    if (event.event == AuthChangeEvent::signedIn && _pendingSignInSequence) {
        // The event and the return of the sign-in call can come in either order. Whichever finds
        // the pending number first takes it and completes the login; the other finds it gone.
        const int sequence = *_pendingSignInSequence;
        _pendingSignInSequence.reset();
        fireAndForget(completeLoginForSequence(sequence), kDesktopSessionViewModelAsyncTag);
    } else if (event.event == AuthChangeEvent::signedOut && !_isExplicitSignOut) {
        // A sign-out that the repository is carrying out itself brings no expiry notice; one that
        // comes from elsewhere does.
        handleAuthLost(/*sessionExpired=*/!_repository->isSigningOut());
    }
}

QCoro::Task<void> DesktopSessionViewModel::completeLoginForSequence(int sequence) {
    // A cancel, a newer attempt or a lost sign-in has raised the sequence in the meantime, and
    // this result no longer counts.
    if (sequence != _signInSequence) co_return;
    co_await verifyAndCompleteLogin();
}

// The browser can't be called back, so the attempt is made void instead: with the pending number
// gone and the sequence raised, a late result or event has nothing to complete.
void DesktopSessionViewModel::cancelOAuth() {
    _pendingSignInSequence.reset();
    ++_signInSequence;
    setState(DesktopSessionUiState::needsLogin(false));
}

// Turns a fresh backend sign-in into a stored desktop login: it claims the local data, registers
// this device, saves the expiry and then asks whether a phone is linked. A network failure keeps
// the sign-in; any other failure purges and signs out.
QCoro::Task<void> DesktopSessionViewModel::verifyAndCompleteLogin() {
    QPointer<DesktopSessionViewModel> self(this);
    const int generation = _generation;
    const std::optional<AuthUser> user = _repository->currentUser();
    if (!user) {
        setState(DesktopSessionUiState::needsLogin(false));
        co_return;
    }
    // Off until a session is activated, so nothing is pushed while the local rows may still belong
    // to another account.
    setPushSession(false);
    std::exception_ptr failure;
    try {
        // Local data belongs to one account: another account's rows go before
        // this login is activated or anything is pushed.
        co_await LocalSessionPurgeService::claimLocalDataFor(user->id);
        if (!self) co_return;
        const QString device = deviceId();
        const bool created = co_await _repository->createDesktopLogin(device, user->id);
        if (!self) co_return;
        // A refusal is thrown so that it takes the same clean-up path as the other failures.
        if (!created) throw Error(QStringLiteral("createDesktopLogin returned false"));
        const QDateTime now = Clock::current().now();
        // Saved before the phone lookup: if the network fails there, the login is already on
        // record and the next start continues from it. One reading of the clock serves both the
        // expiry and the renewal date.
        _preferences->setString(kLoginExpiresAtKey,
                                Instant::fromDateTime(now.addSecs(AuthRepository::kDesktopLoginSeconds)).toLocal().toIso8601());
        _preferences->setString(kLastRenewedDateKey, localDateText(now));
        _preferences->setString(kLoggedInUserIdKey, user->id);
        const bool linked = co_await _repository->hasLinkedMobileAccount(user->id);
        // A cancel or a logout during the lookup has already set its own state, which this result
        // must not replace.
        if (!self || _generation != generation) co_return;
        setState(linked ? DesktopSessionUiState::needsActivation() : DesktopSessionUiState::needsMobileOnboarding());
        co_return;
    } catch (...) {
        // C++ allows no co_await inside a catch handler. The exception is kept here so that the
        // clean-up, which has to wait, can run after the block.
        failure = std::current_exception();
    }
    if (isNetworkFailure(failure)) {
        // A slow or absent network keeps the sign-in and the stored login.
        log::warning(kDesktopSessionViewModelTag, QStringLiteral("Complete login timed out: ") + errorText(failure));
        if (_generation == generation) setState(DesktopSessionUiState::error(AuthRepository::kNetworkUnstableMessage));
        co_return;
    }
    log::warning(kDesktopSessionViewModelTag, QStringLiteral("Complete login failed: ") + errorText(failure));
    // Makes other running work void before the clean-up begins, so a poll that answers meanwhile
    // can't activate a session.
    ++_generation;
    cancelPollTimer();
    co_await purgeAndSignOut(QStringLiteral("Cleanup after failure failed: "));
    if (!self) co_return;
    setState(DesktopSessionUiState::error(errorText(failure)));
}

// ---- activation -------------------------------------------------------------

QCoro::Task<void> DesktopSessionViewModel::generateActivationCode() {
    QPointer<DesktopSessionViewModel> self(this);
    cancelPollTimer();
    // Every new code gets its own generation: an earlier request that is still running finds a
    // different number and drops its result.
    const int generation = ++_generation;
    setState(DesktopSessionUiState::loading());
    std::exception_ptr failure;
    try {
        const QString device = deviceId();
        if (!_repository->currentUser()) {
            // Without a user the server could not tie the code to anyone, so this counts as a lost
            // sign-in.
            handleAuthLost();
            co_return;
        }
        const Result<PairingCodeEntity> result = co_await _repository->createPairingCode(device);
        if (!self || _generation != generation) co_return;
        if (result.isSuccess()) {
            const PairingCodeEntity& code = result.value();
            setState(DesktopSessionUiState::waitingForApproval(code.code, code.expiresAt));
            // The creation time goes along through both polls, since the second needs it to tell
            // the new session from an older one.
            startActivationPolling(code.code, code.createdAt);
            co_return;
        }
        log::warning(kDesktopSessionViewModelTag, QStringLiteral("Generate activation code failed: ") + result.message());
        // The deleted user is tested first because it needs a purge and a message of its own. A
        // refused sign-in leads back to the gate, and everything else shows the error and keeps
        // the login.
        if (isDeletedUserFkViolation(result.exception())) {
            co_await handleDeletedUserSession();
        } else if (isAuthRejected(result.exception())) {
            handleAuthLost();
        } else {
            setState(DesktopSessionUiState::error(result.message()));
        }
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    log::warning(kDesktopSessionViewModelTag, QStringLiteral("Generate activation code exception: ") + errorText(failure));
    if (self && _generation == generation) setState(DesktopSessionUiState::error(errorText(failure)));
}

// Runs a request at every tick until a result cancels the timer or the limit is reached, and then
// sets giveUp. Both polls use it, and only one can run at a time because starting cancels the one
// before.
void DesktopSessionViewModel::startPollTimer(std::function<QCoro::Task<void>(std::shared_ptr<PollRun>)> request,
                                             DesktopSessionUiState giveUp) {
    cancelPollTimer();
    auto run = std::make_shared<PollRun>(PollRun{_generation});
    _pollRun = run;
    _pollTimer = Clock::current().createTimer(this);
    _pollTimer->setSingleShot(false);
    connect(_pollTimer.get(), &Timer::timeout, this, [this, run, request = std::move(request), giveUp] {
        // Every tick counts its 3 seconds, also one that asks nothing because
        // the previous request is still under way; the 100th gives up.
        run->elapsedSeconds += kPollIntervalMs / 1000;
        // The limit is tested before asking, so the last tick sends no request.
        if (run->elapsedSeconds >= kPollLimitSeconds) {
            // Cancelling comes first: if a listener of the new state starts another poll, this
            // line can no longer stop it by mistake.
            cancelPollTimer();
            setState(giveUp);
            return;
        }
        if (run->busy) return;
        run->busy = true;
        // The wrapper has no captures and takes run and task by value, because the lambda object
        // is gone once the call returns while the coroutine lives on in its own frame.
        fireAndForget(
            [](std::shared_ptr<PollRun> run, QCoro::Task<void> asking) -> QCoro::Task<void> {
                std::exception_ptr failure;
                try {
                    co_await std::move(asking);
                } catch (...) {
                    failure = std::current_exception();
                }
                // Reset after a failure too; otherwise one failed request would leave every later
                // tick silent until the limit. The exception is then passed on to fireAndForget().
                run->busy = false;
                if (failure) std::rethrow_exception(failure);
            }(run, request(run)),
            kDesktopSessionViewModelAsyncTag);
    });
    _pollTimer->start(kPollIntervalMs);
}

// Compares the run itself and not just the generation: the wait for the session follows the wait
// for the approval within the same generation, and a late answer to the first must not act on the
// second.
bool DesktopSessionViewModel::isRunning(const std::shared_ptr<PollRun>& run) const {
    return _pollRun == run && _pollTimer && _pollTimer->isActive();
}

void DesktopSessionViewModel::cancelPollTimer() {
    if (_pollTimer) {
        _pollTimer->stop();
        // It may be this timer's own tick that cancels it.
        _pollTimer.release()->deleteLater();
    }
    // Forgetting the run makes isRunning() false at once for a request that is still under way.
    _pollRun.reset();
}

void DesktopSessionViewModel::startActivationPolling(const QString& code, const QDateTime& codeCreatedAt) {
    // Giving up is treated like an expired code, so the user is told to fetch a new one.
    startPollTimer([this, code, codeCreatedAt](std::shared_ptr<PollRun> run) {
        return activationPollTick(std::move(run), code, codeCreatedAt);
    }, DesktopSessionUiState::needsActivation(/*codeExpired=*/true));
}

// Code and date are taken by value: a reference could dangle once the coroutine has been
// suspended.
QCoro::Task<void> DesktopSessionViewModel::activationPollTick(std::shared_ptr<PollRun> run, QString code,
                                                              QDateTime codeCreatedAt) {
    QPointer<DesktopSessionViewModel> self(this);
    const std::optional<Json> row = co_await _repository->checkPairingCodeStatus(code);
    if (!self || _generation != run->generation || !isRunning(run)) co_return;
    // No row gives an empty status, which matches neither case below, and the poll simply goes on.
    // The same holds for any other status.
    const QString status = row ? jsonString(row->value("status", Json())) : QString();
    if (status == QLatin1String("approved")) {
        cancelPollTimer();
        const QString device = deviceId();
        // Approval doesn't yet mean that the session exists, so a second poll waits for it.
        if (_generation == run->generation) startSessionWaitPolling(device, codeCreatedAt);
    } else if (status == QLatin1String("expired")) {
        cancelPollTimer();
        setState(DesktopSessionUiState::needsActivation(/*codeExpired=*/true));
    }
}

void DesktopSessionViewModel::startSessionWaitPolling(const QString& device, const QDateTime& codeCreatedAt) {
    cancelPollTimer();
    setState(DesktopSessionUiState::waitingForActivation());
    startPollTimer([this, device, codeCreatedAt](std::shared_ptr<PollRun> run) {
        // If the session doesn't appear in time, activation is offered again without the notice of
        // an expired code, since the code itself was approved.
        return sessionWaitPollTick(std::move(run), device, codeCreatedAt);
    }, DesktopSessionUiState::needsActivation());
}

QCoro::Task<void> DesktopSessionViewModel::sessionWaitPollTick(std::shared_ptr<PollRun> run, QString device,
                                                               QDateTime codeCreatedAt) {
    QPointer<DesktopSessionViewModel> self(this);
    const DesktopSessionLookup lookup = co_await _repository->lookUpDesktopSession(device);
    if (!self || _generation != run->generation || !isRunning(run)) co_return;
    // Only a session made for this very code counts, not an older one of the PC.
    const auto& session = lookup.session;
    // With a code created at 10:00:00, a session from 09:55:00 is passed over and one from
    // 10:00:20 is taken. A lookup without a session just waits for the next tick.
    if (session && !session->isExpired() && session->createdAt > codeCreatedAt) {
        cancelPollTimer();
        activate(session);
    }
}

void DesktopSessionViewModel::cancelActivation() {
    // Makes a code request still under way void, which stopping the timer alone would not do.
    ++_generation;
    cancelPollTimer();
    setState(DesktopSessionUiState::needsActivation());
}

// ---- the active session -----------------------------------------------------

void DesktopSessionViewModel::cancelSessionExpiryTimer() {
    if (_sessionExpiryTimer) {
        _sessionExpiryTimer->stop();
        // Deleted later and not here, because the timer may be in the middle of its own signal.
        _sessionExpiryTimer.release()->deleteLater();
    }
}

void DesktopSessionViewModel::startSessionExpiryTimer(const QDateTime& expiresAt) {
    cancelSessionExpiryTimer();
    const qint64 remainingMs = Clock::current().now().msecsTo(expiresAt);
    // An end already past is handled at once, and the caller must check the state afterwards, as
    // activate() does. Exactly 0 ms still goes through the timer.
    if (remainingMs < 0) {
        setPushSession(false);
        setState(DesktopSessionUiState::needsActivation());
        return;
    }
    _sessionExpiryTimer = Clock::current().createTimer(this);
    _sessionExpiryTimer->setSingleShot(true);
    connect(_sessionExpiryTimer.get(), &Timer::timeout, this, [this] {
        setPushSession(false);
        setState(DesktopSessionUiState::needsActivation());
    });
    _sessionExpiryTimer->start(remainingMs);
}

void DesktopSessionViewModel::onPushSessionEvent(const SyncPushSessionEvent& event) {
    // Push messages can arrive out of order. After an event from 12:05 one from 12:03 is ignored,
    // so an old expiry can't end a session extended since; an equal time is accepted.
    if (_lastPushEventAt && event.occurredAt < *_lastPushEventAt) return;
    _lastPushEventAt = event.occurredAt;
    if (event.kind == SyncPushSessionEvent::Kind::sessionExtended) {
        // An extension without a date says nothing that could be applied, so it is skipped.
        if (event.expiresAt) onPushSessionExtended(*event.expiresAt);
    } else {
        onPushSessionExpired();
    }
}

void DesktopSessionViewModel::onPushSessionExtended(const QDateTime& expiresAt) {
    const auto* active = _state.as<DesktopSessionActive>();
    if (!active || !active->session) return;
    // The entity is shared as const, so a changed copy replaces it and holders of the old one see
    // no change. The copy must be made before setState(), which overwrites the state that active
    // points into.
    auto extended = std::make_shared<DesktopSessionEntity>(*active->session);
    extended->expiresAt = expiresAt.toLocalTime();
    setState(DesktopSessionUiState::active(extended));
    startSessionExpiryTimer(expiresAt);
}

// Also used by extendSession() when the server reports that the session is no longer active. The
// login stays; only a new activation is needed.
void DesktopSessionViewModel::onPushSessionExpired() {
    cancelSessionExpiryTimer();
    setPushSession(false);
    setState(DesktopSessionUiState::needsActivation());
}

// True only if the server confirms an active session with a readable end. False covers both no
// answer, which changes nothing, and a session that has ended, which changes the state as well.
QCoro::Task<bool> DesktopSessionViewModel::extendSession() {
    QPointer<DesktopSessionViewModel> self(this);
    QString failure;
    try {
        SyncCloudDataSource cloud(_repository->client(), [] { return DeviceIdService::instance().getDeviceId(); });
        const std::optional<SyncSessionStatus> answer = co_await cloud.extendSession();
        // No answer is no verdict: the session stays as it is.
        if (!self || !answer) co_return false;
        if (answer->isActive()) {
            const std::optional<Instant> expiry = answer->expiresAt ? Instant::parse(*answer->expiresAt) : std::nullopt;
            if (!expiry) co_return false;
            onPushSessionExtended(expiry->toDateTime());
            co_return true;
        }
        onPushSessionExpired();
        co_return false;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    log::warning(kDesktopSessionViewModelTag, QStringLiteral("Extend session failed: ") + failure);
    co_return false;
}

// Ends the session on this PC but keeps the login. Push stops before the server is asked, and a
// failed call is only logged, so the PC leaves the session even when offline.
QCoro::Task<void> DesktopSessionViewModel::deactivateSession() {
    QPointer<DesktopSessionViewModel> self(this);
    ++_generation;
    cancelSessionExpiryTimer();
    setPushSession(false);
    try {
        co_await _repository->deactivateDesktopSession(deviceId());
    } catch (const std::exception& error) {
        log::warning(kDesktopSessionViewModelTag, QStringLiteral("Server deactivate failed: ") + QString::fromUtf8(error.what()));
    }
    if (!self) co_return;
    setState(DesktopSessionUiState::needsActivation());
}

// ---- endings ----------------------------------------------------------------

bool DesktopSessionViewModel::isAuthRejected(const std::exception_ptr& error) {
    // A result may come without an exception; that is no refusal.
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const AuthRetryableFetchError&) {
        // Offline or a 5xx while refreshing: the client retries, nothing was refused.
        return false;
    } catch (const AuthError&) {
        return true;
    } catch (const BackendError& rest) {
        static const QStringList rejectedCodes{QStringLiteral("401"), QStringLiteral("PGRST301"), QStringLiteral("PGRST303")};
        // The code is tested first. The text search after it catches refusals that carry another
        // code, in lower case so that "JWT" and "jwt" both match.
        if (rejectedCodes.contains(rest.code())) return true;
        const QString text = QString(rest.message() + QLatin1Char(' ') + rest.details()).toLower();
        return text.contains(QLatin1String("jwt")) || text.contains(QLatin1String("invalid token"));
    } catch (...) {
        return false;
    }
}

void DesktopSessionViewModel::handleAuthLost(bool sessionExpired) {
    // Several signs of the same loss can arrive one after another. Only the first acts, which also
    // keeps a later one from changing whether the expiry notice is shown.
    if (_state.isNeedsLogin()) return;
    if (sessionExpired) {
        log::warning(kDesktopSessionViewModelTag, QStringLiteral("auth session lost — needs re-login"));
    } else {
        log::info(kDesktopSessionViewModelTag, QStringLiteral("signed out on this PC — needs login"));
    }
    // Both counters go up, because either a poll or a sign-in may be waiting. Unlike logout(),
    // this removes only the login record; the local rows stay until the next login claims them for
    // its user.
    ++_generation;
    ++_signInSequence;
    _pendingSignInSequence.reset();
    cancelPollTimer();
    cancelSessionExpiryTimer();
    setPushSession(false);
    try {
        clearLoginData();
    } catch (const std::exception& error) {
        log::warning(kDesktopSessionViewModelTag, QStringLiteral("clear login data failed: ") + QString::fromUtf8(error.what()));
    }
    setState(DesktopSessionUiState::needsLogin(sessionExpired));
}

// The account behind this login was merged into another, so its data is purged and the user sees
// an explanation instead of the plain gate.
QCoro::Task<void> DesktopSessionViewModel::handleDeletedUserSession() {
    QPointer<DesktopSessionViewModel> self(this);
    ++_generation;
    cancelPollTimer();
    cancelSessionExpiryTimer();
    co_await purgeAndSignOut(QStringLiteral("Deleted-user session cleanup failed: "));
    if (!self) co_return;
    setState(DesktopSessionUiState::error(kMergedAccountMessage));
}

// Shared clean-up of expiry, failed login, merged account and logout. Failures are logged and not
// passed on, so the callers can always set their final state. The prefix is a reference, often to
// a temporary, so the task must be awaited in the expression that creates it.
QCoro::Task<void> DesktopSessionViewModel::purgeAndSignOut(const QString& failureLogPrefix) {
    QPointer<DesktopSessionViewModel> self(this);
    try {
        // Data goes first, then the login record, then the backend sign-in. If the purge throws,
        // the two later steps are skipped.
        co_await LocalSessionPurgeService::purge();
        if (!self) co_return;
        clearLoginData();
        co_await signOutExplicitly();
    } catch (const std::exception& error) {
        log::warning(kDesktopSessionViewModelTag, failureLogPrefix + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> DesktopSessionViewModel::signOutExplicitly() {
    QPointer<DesktopSessionViewModel> self(this);
    // Raised before the call, since the signed-out event can arrive while it is still running and
    // would otherwise count as a lost sign-in.
    _isExplicitSignOut = true;
    std::optional<VoidResult> result;
    std::exception_ptr failure;
    try {
        result.emplace(co_await _repository->signOut());
    } catch (...) {
        // Held back until the reset of the flag has been scheduled. Leaving earlier would keep the
        // flag set, and a real loss of the sign-in would then go unnoticed.
        failure = std::current_exception();
    }
    if (!self) co_return;
    // The signed-out event may still be on its way; it is ours, not a lost sign-in.
    singleShot(1000, this, [this] { _isExplicitSignOut = false; });
    if (failure) std::rethrow_exception(failure);
    if (result && result->isFailure()) log::warning(kDesktopSessionViewModelTag, QStringLiteral("signOut failed: ") + result->message());
}

QCoro::Task<void> DesktopSessionViewModel::logout() {
    QPointer<DesktopSessionViewModel> self(this);
    // Stops polls and requests before the purge, so none of them can bring a session back while
    // the data is being removed.
    ++_generation;
    cancelPollTimer();
    cancelSessionExpiryTimer();
    co_await purgeAndSignOut(QStringLiteral("Logout cleanup failed: "));
    if (!self) co_return;
    setState(DesktopSessionUiState::needsLogin(false));
}

}  // namespace quillet
