/*
 * Wraps a listener in a function that logs and drops one kind of error event and passes on the
 * rest.
 */
#include "core/auth/retryable_auth_error_filter.h"

#include "base/log.h"
#include "platform/backend/backend_errors.h"

namespace quillet {

AuthStateListener filterRetryableAuthErrors(AuthStateListener listener) {
    return [listener = std::move(listener)](const AuthStateEvent& event) {
        if (event.isError()) {
            try {
                // An exception_ptr does not reveal its type, so it is rethrown to let the catch
                // clauses sort it.
                std::rethrow_exception(event.error);
            } catch (const AuthRetryableFetchError& error) {
                log::info(u"Auth", QStringLiteral("retryable fetch error (offline/5xx — auto-retried): ") +
                                       QString::fromUtf8(error.what()));
                return;
            } catch (...) {
                // Any other error is the listener's to see.
            }
        }
        // Stays outside the try, so an exception thrown by the listener itself still reaches the
        // caller.
        listener(event);
    };
}

}  // namespace quillet
