#pragma once

#include "platform/backend/auth_session.h"

#include <functional>

namespace quillet {

using AuthStateListener = std::function<void(const AuthStateEvent&)>;

// Wraps a listener of the authentication-state stream so that it never sees
// a token refresh that failed only because the machine is offline or the
// service answered 5xx: the client retries those by itself, and taking them
// for a lost sign-in would log people out whenever the network drops. Every
// other event, other errors included, reaches the listener unchanged.
AuthStateListener filterRetryableAuthErrors(AuthStateListener listener);

}  // namespace quillet
