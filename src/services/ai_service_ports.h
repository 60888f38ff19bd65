#pragma once

#include "platform/state/provider.h"

#include <QString>

namespace quillet {

// The analytics events of the AI proxy client. The analytics service
// installs its implementation by overriding aiAnalyticsProvider; until then
// the events go nowhere. Implementations never throw and never wait.
class AiAnalytics {
public:
    virtual ~AiAnalytics() = default;
    virtual void logAiApiCall(const QString& requestType, bool isBatch, int itemCount) {
        Q_UNUSED(requestType) Q_UNUSED(isBatch) Q_UNUSED(itemCount)
    }
    virtual void logAiParseResult(const QString& requestType, int processed, int rateLimited, int successCount,
                                  int failCount) {
        Q_UNUSED(requestType) Q_UNUSED(processed) Q_UNUSED(rateLimited) Q_UNUSED(successCount) Q_UNUSED(failCount)
    }
    virtual void logAiRateLimitHit(const QString& limitType, int dailyCount, int dailyLimit, int monthlyCount,
                                   int monthlyLimit) {
        Q_UNUSED(limitType) Q_UNUSED(dailyCount) Q_UNUSED(dailyLimit) Q_UNUSED(monthlyCount) Q_UNUSED(monthlyLimit)
    }
    virtual void logEdgeFunction503Retry(int attempt, bool succeeded) { Q_UNUSED(attempt) Q_UNUSED(succeeded) }
};

// The local usage counter of the usage-limits service: lowered after AI work
// that the backend has counted, so the usage screen is right before the next
// fetch. The usage-limits service installs itself by overriding
// aiUsageCounterProvider; until then nothing is counted. Never throws.
class AiUsageCounter {
public:
    virtual ~AiUsageCounter() = default;
    virtual void incrementLocalUsage(int count) { Q_UNUSED(count) }
};

inline const Provider<AiAnalytics> aiAnalyticsProvider{[](Ref&) { return std::make_shared<AiAnalytics>(); },
                                                       QStringLiteral("aiAnalyticsProvider")};
inline const Provider<AiUsageCounter> aiUsageCounterProvider{[](Ref&) { return std::make_shared<AiUsageCounter>(); },
                                                             QStringLiteral("aiUsageCounterProvider")};

}  // namespace quillet
