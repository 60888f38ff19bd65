/*
 * Checks that rounding a double to a 64-bit integer sends ties away from zero, so -2.5 gives -3.
 */
#include "core/rounding.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(RoundingTest, HalvesGoAwayFromZero) {
    const std::pair<double, std::int64_t> cases[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {0.5, 1}, {-0.5, -1}, {12.7, 13}};
    for (const auto& [input, expected] : cases) EXPECT_EQ(roundHalfAwayFromZero(input), expected) << input;
}

}  // namespace
}  // namespace quillet
