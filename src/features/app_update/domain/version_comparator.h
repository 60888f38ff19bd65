#pragma once

#include <QString>

#include <array>

namespace quillet {

// Release versions as three whole numbers: "1.4.2+37" is 1.4.2, "2.0.0-beta.3"
// is 2.0.0, a missing or non-numeric part is 0.
class VersionComparator {
public:
    static std::array<int, 3> parse(const QString& version);
    // Strictly lower; equal versions are not below each other.
    static bool isBelow(const QString& a, const QString& b);
};

}  // namespace quillet
