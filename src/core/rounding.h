#pragma once

#include <cmath>
#include <cstdint>

namespace quillet {

// Half away from zero, as the mobile edition rounds: 2.5 -> 3, -2.5 -> -3.
inline std::int64_t roundHalfAwayFromZero(double value) { return std::llround(value); }

}  // namespace quillet
