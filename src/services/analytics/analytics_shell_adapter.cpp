/*
 * Passes the shell's analytics calls on to the analytics service, turning empty strings into
 * absent values, and builds the provider override that installs this adapter.
 */
#include "services/analytics/analytics_shell_adapter.h"

#include "services/analytics/analytics_service.h"

namespace quillet {

void AnalyticsShellAdapter::logScreenView(const QString& screenName) { _analytics.logScreenView(screenName); }

void AnalyticsShellAdapter::logUiClick(const QString& element, const QString& feature, const QString& action,
                                       const QString& screen) {
    // The shell interface has only plain strings, so an empty one stands for "not given".
    _analytics.logUiClick(element, feature.isEmpty() ? std::nullopt : std::optional(feature),
                          action.isEmpty() ? std::nullopt : std::optional(action),
                          screen.isEmpty() ? std::nullopt : std::optional(screen));
}

void AnalyticsShellAdapter::logMoreMenuTapped(const QString& menuItem) { _analytics.logMoreMenuTapped(menuItem); }

Override analyticsShellOverride(AnalyticsService& analytics) {
    // The adapter stores only a reference, so the service must outlive whatever holds this
    // override.
    return shellAnalyticsProvider.overrideWithValue(
        std::static_pointer_cast<ShellAnalytics>(std::make_shared<AnalyticsShellAdapter>(analytics)));
}

}  // namespace quillet
