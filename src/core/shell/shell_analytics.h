#pragma once

#include "platform/state/provider.h"

#include <QString>

namespace quillet {

// The analytics calls the shell makes (screen views of tabs, sidebar and
// More-menu taps). The analytics service installs its own implementation;
// until then the calls go nowhere. Implementations never throw and never
// wait.
class ShellAnalytics {
public:
    virtual ~ShellAnalytics() = default;
    virtual void logScreenView(const QString& screenName) { Q_UNUSED(screenName) }
    virtual void logUiClick(const QString& element, const QString& feature, const QString& action,
                            const QString& screen) {
        Q_UNUSED(element) Q_UNUSED(feature) Q_UNUSED(action) Q_UNUSED(screen)
    }
    virtual void logMoreMenuTapped(const QString& menuItem) { Q_UNUSED(menuItem) }
};

inline const Provider<ShellAnalytics> shellAnalyticsProvider{
    [](Ref&) { return std::make_shared<ShellAnalytics>(); }, QStringLiteral("shellAnalyticsProvider")};

}  // namespace quillet
