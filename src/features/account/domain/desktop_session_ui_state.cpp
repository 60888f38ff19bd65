/*
 * Writes a desktop session state as text by visiting the variant it holds and putting the type's
 * name in front.
 */
#include "features/account/domain/desktop_session_ui_state.h"

namespace quillet {

namespace {

// An entity has no text form of its own, like any plain object.
QString entityText(const std::shared_ptr<const DesktopSessionEntity>& session) {
    // Tells only whether a session is there; two different sessions give the same text, so it
    // cannot be used to compare states.
    return session ? QStringLiteral("Instance of 'DesktopSessionEntity'") : QStringLiteral("null");
}

}  // namespace

QString DesktopSessionUiState::toString() const {
    const QString prefix = QStringLiteral("DesktopSessionUiState.");
    // The visitor is instantiated once for each alternative, and the prefix is joined to whatever
    // it returns.
    return prefix + std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            // These tests must be `if constexpr`: each branch reads fields that the other types
            // lack, and only a discarded branch escapes compilation. The last `else` takes the
            // error state, so a new alternative without a `message` fails to compile until it gets
            // a branch here.
            if constexpr (std::is_same_v<T, DesktopSessionLoading>) return QStringLiteral("loading()");
            else if constexpr (std::is_same_v<T, DesktopSessionNeedsLogin>)
                return QStringLiteral("needsLogin(sessionExpired: %1)").arg(v.sessionExpired ? "true" : "false");
            else if constexpr (std::is_same_v<T, DesktopSessionNeedsActivation>)
                return v.codeExpired ? QStringLiteral("needsActivation(codeExpired: true)") : QStringLiteral("needsActivation()");
            else if constexpr (std::is_same_v<T, DesktopSessionNeedsMobileOnboarding>)
                return QStringLiteral("needsMobileOnboarding()");
            else if constexpr (std::is_same_v<T, DesktopSessionWaiting>)
                return QStringLiteral("waitingForApproval(pairingCode: %1, expiresAt: %2)")
                    .arg(v.pairingCode, v.expiresAt.toString(Qt::ISODateWithMs));
            else if constexpr (std::is_same_v<T, DesktopSessionWaitingForActivation>)
                return QStringLiteral("waitingForActivation()");
            else if constexpr (std::is_same_v<T, DesktopSessionActive>)
                return QStringLiteral("active(session: %1)").arg(entityText(v.session));
            else
                return QStringLiteral("error(message: %1)").arg(v.message);
        },
        _value);
}

}  // namespace quillet
