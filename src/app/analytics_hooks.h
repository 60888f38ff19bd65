#pragma once

class QWidget;

namespace quillet {

class AnalyticsService;
class DesktopNavigator;

// Screen tracking: every location change of the navigator reports the
// matched route's pattern. Call it once for each navigator.
void attachAnalyticsToNavigator(DesktopNavigator& navigator, AnalyticsService& analytics);

// Window lifecycle: minimised or hidden is "background" (the queue is then
// persisted), shown again is "foreground", and quitting persists the queue
// synchronously before the process ends.
void attachAnalyticsLifecycle(QWidget& window, AnalyticsService& analytics);

}  // namespace quillet
