#pragma once

#include "platform/state/provider.h"
#include "services/usage/app_config_service.h"

namespace quillet {

// Whether remote AI rate limiting is on: the usage service's live flag (the
// stored "rate_limit_enabled" until the backend answers; off when unknown).
// Screens that show it listen to AppConfigService::rateLimitChanges() and
// invalidate this provider.
inline const ValueProvider<bool> rateLimitEnabledProvider{
    [](Ref&) { return AppConfigService::instance().isRateLimitEnabled(); }, QStringLiteral("rateLimitEnabledProvider")};

}  // namespace quillet
