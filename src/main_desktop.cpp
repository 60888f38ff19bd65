#include "app/analytics_hooks.h"
#include "app/main_window.h"
#include "features/sync/data/posthog_sync_telemetry_sink.h"
#include "features/sync/domain/sync_telemetry.h"
#include "services/ai_service_adapters.h"
#include "build_config.h"
#include "core/json.h"
#include "core/log.h"
#include "core/shell/shell_providers.h"
#include "core/theme/theme_mode_provider.h"
#include "platform/prefs/preferences.h"
#include "services/analytics/analytics_service.h"
#include "services/analytics/analytics_shell_adapter.h"
#include "services/analytics/posthog_client.h"
#include "services/crash/crash_reporting_service.h"
#include "services/device/device_id_service.h"
#include "services/device/platform_info.h"
#include "services/usage/app_config_service.h"
#include "theme/app_theme.h"
#include "platform/webauth/callback_handoff.h"

#include <QApplication>

namespace {

// Analytics first, so that everything after it can report.
void startServices(const std::shared_ptr<quillet::Preferences>& preferences) {
    using namespace quillet;
    DeviceIdService::instance().setPreferences(preferences);
    PostHogClient& client = PostHogClient::instance();
    client.setPreferences(preferences);
    try {
        client.init(DeviceIdService::instance().getDeviceId());
    } catch (const std::exception& error) {
        log::warning(u"Startup", QStringLiteral("analytics not started: ") + QString::fromUtf8(error.what()));
    }
    const PlatformInfo& platform = PlatformInfo::instance();
    client.setSuperProperties(Json{{"app_version", platform.appVersionWithBuild()}, {"platform", "desktop"},
                                   {"os", "windows"}, {"os_version", platform.operatingSystemVersion()},
                                   {"locale", platform.localeName()}, {"environment", "production"}});
    client.capture(QStringLiteral("app_open"), Json{{"cold_start", true}});
    AnalyticsService::instance().logAppForeground();
    CrashReportingService::instance().installBusyOutcomeReporter();
    static PostHogSyncTelemetrySink syncTelemetrySink;
    SyncTelemetry::instance().setSink(&syncTelemetrySink);
    AppConfigService::instance().setPreferences(preferences);
    AppConfigService::instance().initFromCache();
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace quillet;
    QApplication app(argc, argv);
    // Started by the operating system with a sign-in callback address: hand
    // it to the running instance, which waits for it, and quit.
    if (quillet::CallbackHandoff::forwardToRunningInstance(app.arguments())) return 0;
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setApplicationVersion(QString::fromLatin1(build::kAppVersion));

    auto preferences = std::make_shared<Preferences>(Preferences::defaultFilePath());
    startServices(preferences);
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences),
                                 analyticsShellOverride(AnalyticsService::instance()),
                                 aiAnalyticsToAnalyticsService(), aiUsageToAppConfigService()});
    auto themeMode = container.read(themeModeProvider);
    AppTheme::apply(app, AppTheme::isDark(themeMode->mode()));
    QObject::connect(themeMode.get(), &ThemeModeNotifier::modeChanged, &app,
                     [&app](ThemeMode mode) { AppTheme::apply(app, AppTheme::isDark(mode)); });

    MainWindow window(container);
    attachAnalyticsToNavigator(*window.navigator(), AnalyticsService::instance());
    attachAnalyticsLifecycle(window, AnalyticsService::instance());
    window.show();
    const int code = app.exec();
    preferences->flush();
    return code;
}
