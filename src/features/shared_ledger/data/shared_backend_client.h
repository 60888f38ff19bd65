#pragma once

#include "platform/backend/backend_client_provider.h"
#include "platform/state/provider_container.h"

#include <memory>
#include <stdexcept>

namespace quillet {

// The application's backend client, or none in a container that never
// installed one: repositories built over none fail their backend steps
// instead of failing whatever builds them (a personal income form, say).
inline std::shared_ptr<BackendClient> sharedBackendClientOrNone(Ref& ref) {
    try {
        return ref.read(backendClientProvider);
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

}  // namespace quillet
