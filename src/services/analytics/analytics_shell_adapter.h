#pragma once

#include "core/shell/shell_analytics.h"
#include "platform/state/provider_container.h"

namespace quillet {

class AnalyticsService;

// The shell's analytics calls, sent to the analytics service.
class AnalyticsShellAdapter final : public ShellAnalytics {
public:
    explicit AnalyticsShellAdapter(AnalyticsService& analytics) : _analytics(analytics) {}
    void logScreenView(const QString& screenName) override;
    void logUiClick(const QString& element, const QString& feature, const QString& action, const QString& screen) override;
    void logMoreMenuTapped(const QString& menuItem) override;

private:
    AnalyticsService& _analytics;
};

// The override that start-up gives the root container.
Override analyticsShellOverride(AnalyticsService& analytics);

}  // namespace quillet
