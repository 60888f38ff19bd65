#include "app/analytics_hooks.h"

#include "app/navigator/desktop_navigator.h"
#include "core/router/route_state.h"
#include "services/analytics/analytics_service.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

namespace quillet {

void attachAnalyticsToNavigator(DesktopNavigator& navigator, AnalyticsService& analytics) {
    // The root builds a new navigator each time the main application comes
    // back (after signing in again), and each one is tracked.
    analytics.attachRouter();
    QObject::connect(&navigator, &DesktopNavigator::locationChanged, &navigator,
                     [&navigator, &analytics](const QString& location) {
                         const RoutePage* top = navigator.topRoute();
                         analytics.onRouteChanged(top ? top->pattern : QString(), parseLocation(location).path);
                     });
}

void attachAnalyticsLifecycle(QWidget& window, AnalyticsService& analytics) {
    auto background = std::make_shared<bool>(false);
    window.winId();  // makes the native window, so its visibility can be watched
    if (QWindow* handle = window.windowHandle()) {
        QObject::connect(handle, &QWindow::visibilityChanged, &window, [&analytics, background](QWindow::Visibility visibility) {
            const bool away = visibility == QWindow::Minimized || visibility == QWindow::Hidden;
            if (away == *background) return;
            *background = away;
            if (away) {
                analytics.logAppBackground();
            } else {
                analytics.logAppForeground();
            }
        });
    }
    // Closing hides the window first; quitting without that still persists.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &window, [&analytics, background] {
        if (*background) return;
        *background = true;
        analytics.logAppBackground();
    });
}

}  // namespace quillet
