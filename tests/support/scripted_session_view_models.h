#pragma once

#include "features/account/presentation/account_view_model.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "platform/clock/clock.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

namespace quillet::test {

// A session view model whose state the test sets. Its actions are recorded;
// cancelOAuth and cancelActivation move the state as the real model does,
// and extendSession answers `extendAnswer` after `extendLatencyMs` on the
// product clock.
class ScriptedSessionViewModel : public DesktopSessionViewModel {
public:
    ScriptedSessionViewModel() = default;

    void show(DesktopSessionUiState state, std::optional<int> pendingSignIn = std::nullopt) {
        setPendingSignInSequence(pendingSignIn);
        setState(std::move(state));
    }
    // A sign-in whose browser could not be started.
    void showUnopened(const QString& address) {
        show(DesktopSessionUiState::loading(), 1);
        setUnopenedSignInAddress(address);
    }

    QCoro::Task<void> signInWithGoogle() override {
        calls << QStringLiteral("signInWithGoogle");
        co_return;
    }
    QCoro::Task<void> signInWithKakao() override {
        calls << QStringLiteral("signInWithKakao");
        co_return;
    }
    void cancelOAuth() override {
        calls << QStringLiteral("cancelOAuth");
        show(DesktopSessionUiState::needsLogin(false));
    }
    QCoro::Task<void> generateActivationCode() override {
        calls << QStringLiteral("generateActivationCode");
        co_return;
    }
    void cancelActivation() override {
        calls << QStringLiteral("cancelActivation");
        show(DesktopSessionUiState::needsActivation());
    }
    QCoro::Task<void> logout() override {
        calls << QStringLiteral("logout");
        co_return;
    }
    QCoro::Task<void> deactivateSession() override {
        calls << QStringLiteral("deactivateSession");
        show(DesktopSessionUiState::needsActivation());
        co_return;
    }
    QCoro::Task<bool> extendSession() override {
        calls << QStringLiteral("extendSession");
        co_await delay(extendLatencyMs);
        co_return bool(extendAnswer);
    }

    QStringList calls;
    bool extendAnswer = true;
    qint64 extendLatencyMs = 1000;
};

// An account view model whose state the test sets; actions are recorded.
class ScriptedAccountViewModel : public AccountViewModel {
public:
    ScriptedAccountViewModel() = default;
    void show(AccountUiState state) { setState(std::move(state)); }

    QCoro::Task<void> signInWithGoogle() override {
        calls << QStringLiteral("signInWithGoogle");
        co_return;
    }
    QCoro::Task<void> signInWithKakao() override {
        calls << QStringLiteral("signInWithKakao");
        co_return;
    }
    QCoro::Task<bool> signOut() override {
        calls << QStringLiteral("signOut");
        co_return true;
    }

    QStringList calls;
};

}  // namespace quillet::test
