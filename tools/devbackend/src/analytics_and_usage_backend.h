#pragma once

#include "base/json.h"

#include <QString>

#include <vector>

namespace quillet::devbackend {

class DevBackend;

// The analytics batch endpoint ("/batch/": every accepted batch is kept, so a
// test or a person can see what the application sent) and the usage-limit
// procedures get_current_usage and grant_ad_bonus, with counters per user
// and device that the backend keeps itself.
void registerAnalyticsAndUsage(DevBackend& backend);

// Every batch body received so far, oldest first.
std::vector<Json> receivedAnalyticsBatches(const DevBackend& backend);

// Counts AI work for a device, as the AI proxy would (userId may be empty).
void recordAiUsage(DevBackend& backend, const QString& userId, const QString& deviceId, int count = 1);

// The limits the usage procedures apply before bonuses.
inline constexpr int kDevDailyAiLimit = 2;
inline constexpr int kDevMonthlyAiLimit = 30;
inline constexpr int kDevBonusPerWatch = 3;

// What the operator of the backend sets: the free allowance, and whether
// watching an ad earns more (and how many uses one ad earns).
struct AiUsageSettings {
    int dailyLimit = kDevDailyAiLimit;
    int monthlyLimit = kDevMonthlyAiLimit;
    bool adRewardEnabled = false;
    int bonusPerWatch = kDevBonusPerWatch;
};
void setAiUsageSettings(DevBackend& backend, const AiUsageSettings& settings);

}  // namespace quillet::devbackend
