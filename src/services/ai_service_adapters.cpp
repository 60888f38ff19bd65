/*
 * Links the AI client's two ports to the app-wide services: each adapter method passes its
 * arguments on unchanged to a service singleton, and the two functions at the end wrap a new
 * adapter in a provider override. The adapters keep no state and look the singleton up on each
 * call, so installing an override does not yet touch either service.
 */
#include "services/ai_service_adapters.h"

#include "services/analytics/analytics_service.h"
#include "services/usage/app_config_service.h"

namespace quillet {

namespace {

class AnalyticsServiceAiAnalytics final : public AiAnalytics {
public:
    void logAiApiCall(const QString& requestType, bool isBatch, int itemCount) override {
        AnalyticsService::instance().logAiApiCall(requestType, isBatch, itemCount);
    }
    void logAiParseResult(const QString& requestType, int processed, int rateLimited, int successCount,
                          int failCount) override {
        AnalyticsService::instance().logAiParseResult(requestType, processed, rateLimited, successCount, failCount);
    }
    void logAiRateLimitHit(const QString& limitType, int dailyCount, int dailyLimit, int monthlyCount,
                           int monthlyLimit) override {
        AnalyticsService::instance().logAiRateLimitHit(limitType, dailyCount, dailyLimit, monthlyCount, monthlyLimit);
    }
    void logEdgeFunction503Retry(int attempt, bool succeeded) override {
        AnalyticsService::instance().logEdgeFunction503Retry(attempt, succeeded);
    }
};

class AppConfigAiUsageCounter final : public AiUsageCounter {
public:
    void incrementLocalUsage(int count) override { AppConfigService::instance().incrementLocalUsage(count); }
};

}  // namespace

// The adapter is built when this function runs, not when the provider is first read.
Override aiAnalyticsToAnalyticsService() {
    return aiAnalyticsProvider.overrideWithValue(std::make_shared<AnalyticsServiceAiAnalytics>());
}

Override aiUsageToAppConfigService() {
    return aiUsageCounterProvider.overrideWithValue(std::make_shared<AppConfigAiUsageCounter>());
}

}  // namespace quillet
