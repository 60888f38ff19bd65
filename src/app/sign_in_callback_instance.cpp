/*
 * Turns the outcome of the callback hand-off into the exit code of this start, or into nothing
 * when the start should go on.
 */
#include "app/sign_in_callback_instance.h"

#include "base/log.h"
#include "l10n/app_language.h"
#include "platform/webauth/callback_handoff.h"

namespace quillet {

QString signInCallbackUnreachableText() {
    return tr3(QStringLiteral("로그인 결과를 실행 중인 Quillet에 전달하지 못했습니다.\nQuillet을 연 채로 다시 로그인해주세요."),
               QStringLiteral("ログイン結果を起動中の Quillet に渡せませんでした。\nQuillet を開いたまま、もう一度ログインしてください。"),
               QStringLiteral("The sign-in could not be handed to the running Quillet.\nKeep Quillet open and sign in again."));
}

std::optional<int> handOffSignInCallback(const QStringList& arguments,
                                         const std::function<void(const QString& message)>& tellUser,
                                         const QString& serverName) {
    switch (CallbackHandoff::forward(arguments, QStringLiteral("tallibo"), serverName)) {
        case CallbackHandoff::Forwarding::noAddress: return std::nullopt;
        case CallbackHandoff::Forwarding::handedOver: return 0;
        // Only this case leaves the switch; the others return, so everything below handles the
        // failed hand-off.
        case CallbackHandoff::Forwarding::unreachable: break;
    }
    log::warning(u"WebAuth", QStringLiteral("Sign-in callback reached no running instance; this start ends"));
    // An empty std::function throws when called, so a caller without a way to show messages may
    // pass one and still gets the log line and the exit code 1.
    if (tellUser) tellUser(signInCallbackUnreachableText());
    return 1;
}

}  // namespace quillet
