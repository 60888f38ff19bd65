#pragma once

#include <cmath>
#include <cstdint>

namespace quillet {

// Half away from zero, as the mobile edition rounds: 2.5 -> 3, -2.5 -> -3.
inline std::int64_t roundHalfAwayFromZero(double value) { return std::llround(value); }

// numerator / denominator rounded half away from zero, in integers so that
// large amounts lose nothing to a double. The denominator must not be 0.
inline std::int64_t roundedQuotient(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    const std::int64_t remainder = numerator % denominator;
    const std::int64_t twiceRemainder = remainder < 0 ? -2 * remainder : 2 * remainder;
    const std::int64_t absDenominator = denominator < 0 ? -denominator : denominator;
    if (twiceRemainder >= absDenominator) quotient += ((numerator < 0) != (denominator < 0)) ? -1 : 1;
    return quotient;
}

// The smallest whole number not below numerator / denominator, for a
// positive denominator.
inline std::int64_t ceilingQuotient(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t quotient = numerator / denominator;
    return (numerator % denominator > 0) ? quotient + 1 : quotient;
}

// The largest whole number not above numerator / denominator, for a
// positive denominator.
inline std::int64_t floorQuotient(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t quotient = numerator / denominator;
    return (numerator % denominator < 0) ? quotient - 1 : quotient;
}

}  // namespace quillet
