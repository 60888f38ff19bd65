#pragma once

#include "platform/backend/backend_client.h"
#include "platform/state/provider.h"

#include <stdexcept>

namespace quillet {

// The one backend client of the process. Start-up makes it (step 3) and
// overrides this entry with it; reading it without that override fails.
inline const Provider<BackendClient> backendClientProvider{
    [](Ref&) -> std::shared_ptr<BackendClient> { throw std::logic_error("backendClientProvider must be overridden"); },
    QStringLiteral("backendClientProvider")};

}  // namespace quillet
