#include "services/usage/rate_limit_info.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quillet {

namespace {
int intOf(const Json& row, const char* key, int fallback) {
    if (!row.contains(key) || row[key].is_null()) return fallback;
    const Json& value = row[key];
    if (!value.is_number_integer()) throw std::invalid_argument(std::string("usage value '") + key + "' is not an integer");
    return value.get<int>();
}

bool boolOf(const Json& row, const char* key, bool fallback) {
    if (!row.contains(key) || row[key].is_null()) return fallback;
    const Json& value = row[key];
    if (!value.is_boolean()) throw std::invalid_argument(std::string("usage value '") + key + "' is not a boolean");
    return value.get<bool>();
}

void requireObject(const Json& row) {
    if (!row.is_object()) throw std::invalid_argument("usage reply is not one row");
}
}  // namespace

RateLimitInfo RateLimitInfo::fromRpc(const Json& row) {
    requireObject(row);
    RateLimitInfo info;
    info.dailyCount = intOf(row, "daily_count", 0);
    info.dailyLimit = intOf(row, "daily_limit", 2);
    info.dailyRemaining = intOf(row, "daily_remaining", 2);
    info.monthlyCount = intOf(row, "monthly_count", 0);
    info.monthlyLimit = intOf(row, "monthly_limit", 30);
    info.monthlyRemaining = intOf(row, "monthly_remaining", 30);
    info.dailyAdBonus = intOf(row, "daily_ad_bonus", 0);
    info.monthlyAdBonus = intOf(row, "monthly_ad_bonus", 0);
    info.rateLimitEnabled = boolOf(row, "rate_limit_enabled", true);
    if (row.contains("ad_reward_enabled")) {
        info.adRewardConfig = AdRewardConfig{boolOf(row, "ad_reward_enabled", false), intOf(row, "bonus_per_watch", 3)};
    }
    return info;
}

RateLimitInfo RateLimitInfo::fromGrantRow(const Json& row, bool rateLimitEnabled) {
    requireObject(row);
    RateLimitInfo info;
    info.dailyCount = intOf(row, "daily_count", 0);
    info.dailyLimit = intOf(row, "daily_limit", 2);
    info.dailyRemaining = intOf(row, "daily_remaining", 0);
    info.monthlyCount = intOf(row, "monthly_count", 0);
    info.monthlyLimit = intOf(row, "monthly_limit", 30);
    info.monthlyRemaining = intOf(row, "monthly_remaining", 0);
    info.dailyAdBonus = intOf(row, "daily_ad_bonus", 0);
    info.monthlyAdBonus = intOf(row, "monthly_ad_bonus", 0);
    info.adRewardConfig = AdRewardConfig{boolOf(row, "ad_reward_enabled", false), intOf(row, "bonus_per_watch", 3)};
    info.rateLimitEnabled = rateLimitEnabled;
    return info;
}

RateLimitInfo RateLimitInfo::afterLocalUse(int count) const {
    RateLimitInfo next = *this;
    next.dailyCount += count;
    next.monthlyCount += count;
    next.dailyRemaining = std::clamp(dailyRemaining - count, 0, std::max(0, dailyLimit));
    next.monthlyRemaining = std::clamp(monthlyRemaining - count, 0, std::max(0, monthlyLimit));
    return next;
}

}  // namespace quillet
