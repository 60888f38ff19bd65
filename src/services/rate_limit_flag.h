#pragma once

#include "core/shell/shell_providers.h"

namespace quillet {

// Whether remote AI rate limiting is on, as last stored under
// "rate_limit_enabled" (off when unknown). The remote configuration service
// replaces this with its live flag.
inline const ValueProvider<bool> rateLimitEnabledProvider{
    [](Ref& ref) {
        try {
            return ref.watch(sharedPreferencesProvider)->boolValue(QStringLiteral("rate_limit_enabled"), false);
        } catch (...) {
            return false;
        }
    },
    QStringLiteral("rateLimitEnabledProvider")};

}  // namespace quillet
