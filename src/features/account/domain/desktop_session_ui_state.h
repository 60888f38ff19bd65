/*
 * Models the sign-in and pairing state as a closed set of small value types held in one variant,
 * so a state carries just the data that belongs to it. A state is built through a named factory or
 * straight from one of the value types, and is then read by asking for a type or by dispatching to
 * handlers. Both forms of dispatch run through the same chain of tests, one requiring a handler
 * for the current state and the other falling back. Equality reaches down to the fields, which
 * lets a holder tell a real change from a repeat.
 */
#pragma once

#include "features/account/domain/desktop_session_entity.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <memory>
#include <variant>

namespace quillet {

// Where this PC stands with its sign-in and its pairing with a phone. Only
// the desktop session view model makes these values; the root, the login
// gate, the activation overlay and the session timer render them.
struct DesktopSessionLoading {
    bool operator==(const DesktopSessionLoading&) const = default;
};
// Two values with different flags are different states, although both answer true to
// isNeedsLogin().
struct DesktopSessionNeedsLogin {
    bool sessionExpired = false;  // an existing backend sign-in was lost
    bool operator==(const DesktopSessionNeedsLogin&) const = default;
};
struct DesktopSessionNeedsActivation {
    bool codeExpired = false;  // the pairing code ran out before the phone approved it
    bool operator==(const DesktopSessionNeedsActivation&) const = default;
};
struct DesktopSessionNeedsMobileOnboarding {
    bool operator==(const DesktopSessionNeedsMobileOnboarding&) const = default;
};
struct DesktopSessionWaiting {
    QString pairingCode;
    QDateTime expiresAt;  // local time
    // QDateTime compares moments, so the same instant expressed in another time zone still counts
    // as equal.
    bool operator==(const DesktopSessionWaiting& other) const {
        return pairingCode == other.pairingCode && expiresAt == other.expiresAt;
    }
};
struct DesktopSessionWaitingForActivation {
    bool operator==(const DesktopSessionWaitingForActivation&) const = default;
};
struct DesktopSessionActive {
    std::shared_ptr<const DesktopSessionEntity> session;  // compared by identity
    // The shared pointers are compared by address: reading an unchanged row again gives a state
    // unequal to the one before, while copies of one state stay equal.
    bool operator==(const DesktopSessionActive&) const = default;
};
struct DesktopSessionError {
    QString message;  // a user text or the text form of the error
    bool operator==(const DesktopSessionError&) const = default;
};

class DesktopSessionUiState {
public:
    using Variant = std::variant<DesktopSessionLoading, DesktopSessionNeedsLogin, DesktopSessionNeedsActivation,
                                 DesktopSessionNeedsMobileOnboarding, DesktopSessionWaiting,
                                 DesktopSessionWaitingForActivation, DesktopSessionActive, DesktopSessionError>;

    // Each factory returns the bare alternative, and the implicit constructor below wraps it into
    // the state.
    static DesktopSessionUiState loading() { return DesktopSessionLoading{}; }
    static DesktopSessionUiState needsLogin(bool sessionExpired) { return DesktopSessionNeedsLogin{sessionExpired}; }
    static DesktopSessionUiState needsActivation(bool codeExpired = false) {
        return DesktopSessionNeedsActivation{codeExpired};
    }
    static DesktopSessionUiState needsMobileOnboarding() { return DesktopSessionNeedsMobileOnboarding{}; }
    static DesktopSessionUiState waitingForApproval(QString pairingCode, QDateTime expiresAt) {
        return DesktopSessionWaiting{std::move(pairingCode), std::move(expiresAt)};
    }
    static DesktopSessionUiState waitingForActivation() { return DesktopSessionWaitingForActivation{}; }
    static DesktopSessionUiState active(std::shared_ptr<const DesktopSessionEntity> session) {
        return DesktopSessionActive{std::move(session)};
    }
    static DesktopSessionUiState error(QString message) { return DesktopSessionError{std::move(message)}; }

    // Implicit from any one variant.
    template <typename T, typename = std::enable_if_t<std::is_constructible_v<Variant, T>>>
    DesktopSessionUiState(T value) : _value(std::move(value)) {}  // NOLINT(google-explicit-constructor)

    // The reference points into this object and must not be kept longer than it.
    const Variant& value() const { return _value; }
    // T must be exactly one of the alternatives; another type does not compile.
    template <typename T>
    bool is() const { return std::holds_alternative<T>(_value); }
    // Null when another alternative is held. The pointer leads into this object, so it ends with
    // the state or when a different alternative is assigned to it.
    template <typename T>
    const T* as() const { return std::get_if<T>(&_value); }

    bool isLoading() const { return is<DesktopSessionLoading>(); }
    bool isNeedsLogin() const { return is<DesktopSessionNeedsLogin>(); }
    // Looks at the alternative alone: a session whose expiry has passed stays active here until
    // the state itself is replaced.
    bool isActive() const { return is<DesktopSessionActive>(); }

    // Exhaustive dispatch, one handler per variant in the order above; each
    // handler gets that variant's fields.
    template <typename R>
    R when(const std::function<R()>& loading, const std::function<R(bool sessionExpired)>& needsLogin,
           const std::function<R()>& needsActivation, const std::function<R()>& needsMobileOnboarding,
           const std::function<R(const QString& pairingCode, const QDateTime& expiresAt)>& waitingForApproval,
           const std::function<R()>& waitingForActivation,
           const std::function<R(const std::shared_ptr<const DesktopSessionEntity>& session)>& active,
           const std::function<R(const QString& message)>& error) const;

    // The same with any subset of handlers; the fallback runs for the rest.
    template <typename R>
    struct Handlers {
        // A handler left unset is an empty std::function, which maybeWhen() skips.
        std::function<R()> loading;
        std::function<R(bool)> needsLogin;
        std::function<R()> needsActivation;
        std::function<R()> needsMobileOnboarding;
        std::function<R(const QString&, const QDateTime&)> waitingForApproval;
        std::function<R()> waitingForActivation;
        std::function<R(const std::shared_ptr<const DesktopSessionEntity>&)> active;
        std::function<R(const QString&)> error;
    };
    // `orElse` has to be callable whenever the current state may have no handler; calling an empty
    // one throws std::bad_function_call.
    template <typename R>
    R maybeWhen(const Handlers<R>& handlers, const std::function<R()>& orElse) const;

    // Compares which alternative is held first, then the fields with that type's own operator.
    bool operator==(const DesktopSessionUiState&) const = default;

    // "DesktopSessionUiState.needsLogin(sessionExpired: true)" and so on.
    QString toString() const;

private:
    // Holds the current alternative; there is no default constructor, so a state always starts
    // from an explicit value.
    Variant _value;
};

template <typename R>
R DesktopSessionUiState::when(const std::function<R()>& loading, const std::function<R(bool)>& needsLogin,
                              const std::function<R()>& needsActivation, const std::function<R()>& needsMobileOnboarding,
                              const std::function<R(const QString&, const QDateTime&)>& waitingForApproval,
                              const std::function<R()>& waitingForActivation,
                              const std::function<R(const std::shared_ptr<const DesktopSessionEntity>&)>& active,
                              const std::function<R(const QString&)>& error) const {
    // The handlers fill the struct by position. Four of them share the type R(), so swapping two
    // of those here or in Handlers would still compile and run the wrong one. The fallback is
    // reached when the handler for the current state is empty, and then throws std::logic_error.
    return maybeWhen<R>(Handlers<R>{loading, needsLogin, needsActivation, needsMobileOnboarding, waitingForApproval,
                                    waitingForActivation, active, error},
                        [] () -> R { throw std::logic_error("unreachable"); });
}

template <typename R>
R DesktopSessionUiState::maybeWhen(const Handlers<R>& h, const std::function<R()>& orElse) const {
    // Each line needs both the matching alternative and a set handler. A waiting state with only
    // `active` set fails the waiting test on its empty handler, fails the rest on type, and ends
    // in orElse(). At most one line can match, so their order does not change the outcome.
    if (auto v = as<DesktopSessionLoading>(); v && h.loading) return h.loading();
    if (auto v = as<DesktopSessionNeedsLogin>(); v && h.needsLogin) return h.needsLogin(v->sessionExpired);
    if (auto v = as<DesktopSessionNeedsActivation>(); v && h.needsActivation) return h.needsActivation();
    if (auto v = as<DesktopSessionNeedsMobileOnboarding>(); v && h.needsMobileOnboarding) return h.needsMobileOnboarding();
    if (auto v = as<DesktopSessionWaiting>(); v && h.waitingForApproval) return h.waitingForApproval(v->pairingCode, v->expiresAt);
    if (auto v = as<DesktopSessionWaitingForActivation>(); v && h.waitingForActivation) return h.waitingForActivation();
    if (auto v = as<DesktopSessionActive>(); v && h.active) return h.active(v->session);
    if (auto v = as<DesktopSessionError>(); v && h.error) return h.error(v->message);
    // A new alternative without a line above would land here silently, and when() would throw for
    // it.
    return orElse();
}

}  // namespace quillet
