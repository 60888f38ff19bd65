#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillet {

// A start that the operating system made with a sign-in callback address
// never becomes a second application: it hands the address to the running
// one and ends. When none takes it, it logs why, tells the user through
// `tellUser` and ends with an error status. Gives the exit code when this
// start must end here, nothing when it is an ordinary start.
std::optional<int> handOffSignInCallback(const QStringList& arguments,
                                         const std::function<void(const QString& message)>& tellUser,
                                         const QString& serverName = {});

// The user's text for a callback that reached no running instance.
QString signInCallbackUnreachableText();

}  // namespace quillet
