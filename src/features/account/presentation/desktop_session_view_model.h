#pragma once

#include "features/account/domain/desktop_session_ui_state.h"
#include "platform/state/provider.h"

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class AuthRepository;
class Preferences;
class Timer;
struct AuthStateEvent;
struct SyncPushSessionEvent;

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
    // The sign-in page that no browser could open, while that sign-in waits;
    // the gate offers it to copy. Empty otherwise.
    const QString& unopenedSignInAddress() const { return _unopenedSignInAddress; }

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
    void setUnopenedSignInAddress(QString address) {
        _unopenedSignInAddress = std::move(address);
        Q_EMIT stateChanged();
    }

public:
    // Preference keys of the 30-day desktop login.
    static inline const QString kLoginExpiresAtKey = QStringLiteral("desktop_login_expires_at");
    static inline const QString kLastRenewedDateKey = QStringLiteral("desktop_last_renewed_date");
    static inline const QString kLoggedInUserIdKey = QStringLiteral("desktop_logged_in_user_id");
    static constexpr qint64 kPollIntervalMs = 3000;
    static constexpr int kPollLimitSeconds = 300;
    // After a session check that got no answer, the check runs again.
    static constexpr qint64 kSessionCheckRetryMs = 30000;
    static inline const QString kMergedAccountMessage = QStringLiteral(
        "계정 통합(합치기)으로 이 PC의 로그인 정보가 만료되었어요.\n다시 로그인하면 통합된 계정으로 연결됩니다.");

private:
    struct PollRun;

    QCoro::Task<void> checkLoginState();
    QCoro::Task<void> tryRenewLogin();
    QCoro::Task<void> checkSessionState();
    void triggerFirstPull(const QString& userId);
    QCoro::Task<void> signInWith(bool kakao);
    void onAuthEvent(const AuthStateEvent& event);
    QCoro::Task<void> completeLoginForSequence(int sequence);
    QCoro::Task<void> verifyAndCompleteLogin();
    void startActivationPolling(const QString& code, const QDateTime& codeCreatedAt);
    QCoro::Task<void> activationPollTick(std::shared_ptr<PollRun> run, QString code, QDateTime codeCreatedAt);
    void startSessionWaitPolling(const QString& deviceId, const QDateTime& codeCreatedAt);
    QCoro::Task<void> sessionWaitPollTick(std::shared_ptr<PollRun> run, QString deviceId, QDateTime codeCreatedAt);
    // Starts the 3-second poll; `request` is one tick's question.
    // `giveUp` is the state once the poll has run its 300 seconds.
    void startPollTimer(std::function<QCoro::Task<void>(std::shared_ptr<PollRun>)> request, DesktopSessionUiState giveUp);
    bool isRunning(const std::shared_ptr<PollRun>& run) const;
    void cancelPollTimer();
    void cancelSessionExpiryTimer();
    void startSessionExpiryTimer(const QDateTime& expiresAt);
    void activate(std::shared_ptr<const DesktopSessionEntity> session);
    void onPushSessionEvent(const SyncPushSessionEvent& event);
    void onPushSessionExtended(const QDateTime& expiresAt);
    void onPushSessionExpired();
    // `sessionExpired` is false when the user signed out on this PC (the
    // account page): the gate then shows no expiry notice.
    void handleAuthLost(bool sessionExpired = true);
    QCoro::Task<void> handleDeletedUserSession();
    QCoro::Task<void> signOutExplicitly();
    QCoro::Task<void> purgeAndSignOut(const QString& failureLogPrefix);
    void clearLoginData();
    void setPushSession(bool on, const std::optional<QString>& userId = std::nullopt);
    void scheduleSessionCheckRetry();
    QString deviceId() const;

    DesktopSessionUiState _state = DesktopSessionUiState::loading();
    std::optional<int> _pendingSignInSequence;
    QString _unopenedSignInAddress;

    std::shared_ptr<AuthRepository> _repository;
    ProviderContainer* _container = nullptr;
    std::shared_ptr<Preferences> _preferences;
    std::unique_ptr<Timer> _pollTimer;
    std::shared_ptr<PollRun> _pollRun;
    std::unique_ptr<Timer> _sessionExpiryTimer;
    std::unique_ptr<Timer> _sessionCheckRetryTimer;
    int _signInSequence = 0;
    int _generation = 0;
    std::optional<QDateTime> _lastPushEventAt;
    bool _isExplicitSignOut = false;
    bool _disposed = false;
    std::unique_ptr<QObject> _subscriptions;  // context of the stream connections
};

// Lives as long as the container.
extern const Provider<DesktopSessionViewModel> desktopSessionViewModelProvider;

}  // namespace quillet
