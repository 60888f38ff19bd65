#pragma once

#include "base/json.h"

#include <optional>

namespace quillet {

struct AdRewardConfig {
    bool adRewardEnabled = false;
    int bonusPerWatch = 3;
    bool operator==(const AdRewardConfig&) const = default;
};

// The device's AI usage as the backend counts it. Reading a reply throws on a
// value of the wrong type (a real number where an integer belongs).
struct RateLimitInfo {
    int dailyCount = 0;
    int dailyLimit = 2;
    int dailyRemaining = 2;
    int monthlyCount = 0;
    int monthlyLimit = 30;
    int monthlyRemaining = 30;
    int dailyAdBonus = 0;
    int monthlyAdBonus = 0;
    std::optional<AdRewardConfig> adRewardConfig;
    bool rateLimitEnabled = false;

    bool operator==(const RateLimitInfo&) const = default;

    // What is used when nothing is cached and the backend cannot be read.
    static RateLimitInfo defaults() { return {}; }
    // The row of get_current_usage.
    static RateLimitInfo fromRpc(const Json& row);
    // The row of grant_ad_bonus, whose missing counts mean none left.
    static RateLimitInfo fromGrantRow(const Json& row, bool rateLimitEnabled);
    // Lowers what is left after AI work the backend has already counted.
    RateLimitInfo afterLocalUse(int count) const;
};

}  // namespace quillet
