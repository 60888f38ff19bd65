#include "features/account/domain/signed_in_account.h"

#include "features/account/data/auth_repository.h"
#include "platform/backend/auth_session.h"
#include "platform/state/provider_container.h"

namespace quillet {

std::optional<QString> signedInAccountUserId(ProviderContainer& container) {
    try {
        const std::optional<AuthUser> user = container.read(authRepositoryProvider)->currentUser();
        if (user && !user->id.isEmpty()) return user->id;
    } catch (const std::exception&) {
        // No backend client (tests, or before start-up installed one): nobody is signed in.
    }
    return std::nullopt;
}

}  // namespace quillet
