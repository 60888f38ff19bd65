#pragma once

#include "core/time/instant.h"
#include "platform/clock/clock.h"

namespace quillet {

// Now on the product clock, in local time (or UTC), as stored times are written.
inline Instant nowInstant(bool utc = false) {
    return Instant::fromMicrosecondsSinceEpoch(Clock::current().nowMicrosecondsSinceEpoch(), utc);
}

}  // namespace quillet
