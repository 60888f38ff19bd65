/*
 * Turns backend usage rows into RateLimitInfo values and projects local use onto them. Both
 * readers first insist on an object, then share countsOf for the counters, and differ in what a
 * missing remainder, switch or ad setting means. Missing and null fields take fallbacks, while a
 * wrong type throws, so the caller gets either a complete value or an exception.
 */
#include "services/usage/rate_limit_info.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quillet {

namespace {
int intOf(const Json& row, const char* key, int fallback) {
    // The contains test must come first: indexing a const Json object with an absent key is not
    // allowed.
    if (!row.contains(key) || row[key].is_null()) return fallback;
    const Json& value = row[key];
    // A JSON 2.0 is rejected as well, since it is stored as a floating-point number.
    if (!value.is_number_integer()) throw std::invalid_argument(std::string("usage value '") + key + "' is not an integer");
    return value.get<int>();
}

bool boolOf(const Json& row, const char* key, bool fallback) {
    if (!row.contains(key) || row[key].is_null()) return fallback;
    const Json& value = row[key];
    if (!value.is_boolean()) throw std::invalid_argument(std::string("usage value '") + key + "' is not a boolean");
    return value.get<bool>();
}

// Needed because contains() answers false on an array or null, which would otherwise pass as a row
// made entirely of fallbacks.
void requireObject(const Json& row) {
    if (!row.is_object()) throw std::invalid_argument("usage reply is not one row");
}

struct Remaining {
    int daily;
    int monthly;
};

// Leaves the switch and ad settings at their struct defaults for the caller to fill. A row holding
// only daily_count 1 gets daily_remaining 2 through fromRpc, but 0 through fromGrantRow.
RateLimitInfo countsOf(const Json& row, Remaining remainingWhenMissing) {
    RateLimitInfo info;
    info.dailyCount = intOf(row, "daily_count", 0);
    info.dailyLimit = intOf(row, "daily_limit", 2);
    info.dailyRemaining = intOf(row, "daily_remaining", remainingWhenMissing.daily);
    info.monthlyCount = intOf(row, "monthly_count", 0);
    info.monthlyLimit = intOf(row, "monthly_limit", 30);
    info.monthlyRemaining = intOf(row, "monthly_remaining", remainingWhenMissing.monthly);
    info.dailyAdBonus = intOf(row, "daily_ad_bonus", 0);
    info.monthlyAdBonus = intOf(row, "monthly_ad_bonus", 0);
    return info;
}
}  // namespace

RateLimitInfo RateLimitInfo::fromRpc(const Json& row) {
    requireObject(row);
    RateLimitInfo info = countsOf(row, /*remainingWhenMissing=*/{2, 30});
    info.rateLimitEnabled = boolOf(row, "rate_limit_enabled", true);
    // Presence of the key decides, even with a null value: null yields a disabled configuration,
    // an absent key yields none.
    if (row.contains("ad_reward_enabled")) {
        info.adRewardConfig = AdRewardConfig{boolOf(row, "ad_reward_enabled", false), intOf(row, "bonus_per_watch", 3)};
    }
    return info;
}

RateLimitInfo RateLimitInfo::fromGrantRow(const Json& row, bool rateLimitEnabled) {
    requireObject(row);
    // A bonus reply without what is left means nothing is left.
    RateLimitInfo info = countsOf(row, /*remainingWhenMissing=*/{0, 0});
    info.adRewardConfig = AdRewardConfig{boolOf(row, "ad_reward_enabled", false), intOf(row, "bonus_per_watch", 3)};
    info.rateLimitEnabled = rateLimitEnabled;
    return info;
}

RateLimitInfo RateLimitInfo::afterLocalUse(int count) const {
    RateLimitInfo next = *this;
    next.dailyCount += count;
    next.monthlyCount += count;
    // With 1 left, a limit of 2 and a count of 3, the result is 0 rather than -2. The inner max
    // keeps the upper bound at or above 0, as std::clamp requires even for a negative limit.
    next.dailyRemaining = std::clamp(dailyRemaining - count, 0, std::max(0, dailyLimit));
    next.monthlyRemaining = std::clamp(monthlyRemaining - count, 0, std::max(0, monthlyLimit));
    return next;
}

}  // namespace quillet
