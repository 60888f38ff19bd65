/*
 * Start-up analytics run in a fixed order: client, common properties, identity, then the opening
 * events. Identity and the first-open test have their own error handling, so a failure there is
 * logged and the opening events still follow. Flags and the installation date live in the
 * preferences, which makes later starts behave differently from the first.
 */
#include "app/desktop_analytics_startup.h"

#include "app/first_run_keys.h"
#include "base/json.h"
#include "base/log.h"
#include "core/time/instant.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"
#include "services/analytics/analytics_service.h"
#include "services/analytics/posthog_client.h"
#include "services/device/platform_info.h"

namespace quillet {

namespace {
constexpr auto kDesktopAnalyticsStartupTag = u"Desktop";
}  // namespace

void initializeDesktopAnalytics(const QString& deviceId, Preferences& preferences) {
    try {
        PostHogClient& client = PostHogClient::instance();
        client.init(deviceId);
        const PlatformInfo& platform = PlatformInfo::instance();
        const QString appVersion = platform.appVersionWithBuild();
        // Set before the first event, so the identity and opening events below carry these
        // properties too.
        client.setSuperProperties(Json{{"app_version", appVersion},
                                       {"platform", "desktop"},
                                       {"os", "windows"},
                                       {"os_version", platform.operatingSystemVersion()},
                                       {"locale", platform.localeName()},
                                       {"environment", "production"}});
        sendDesktopIdentityAndFirstOpen(appVersion, deviceId, preferences);
        client.capture(QStringLiteral("app_open"), Json{{"cold_start", true}});
        AnalyticsService::instance().logAppForeground();
    } catch (const std::exception& error) {
        log::warning(kDesktopAnalyticsStartupTag, QStringLiteral("PostHog init failed (non-fatal): ") + QString::fromUtf8(error.what()));
    }
}

void sendDesktopIdentityAndFirstOpen(const QString& appVersion, const QString& deviceId, Preferences& preferences) {
    try {
        const QString installDate = getInstallDate(preferences);
        const PlatformInfo& platform = PlatformInfo::instance();
        AnalyticsService::instance().identifyUser(appVersion, deviceId, installDate, platform.localeName(),
                                                  platform.operatingSystemVersion());
        // The flag is stored before the event is sent, so an error while sending does not make the
        // next start count as a first open. An installation that has already completed onboarding
        // but lacks this flag is marked without an event.
        if (!preferences.boolValue(FirstRunKeys::hasOpenedBefore)) {
            preferences.setBool(FirstRunKeys::hasOpenedBefore, true);
            if (!preferences.boolValue(FirstRunKeys::onboardingCompleted)) AnalyticsService::instance().logFirstOpen();
        }
    } catch (const std::exception& error) {
        log::warning(kDesktopAnalyticsStartupTag, QStringLiteral("Identity/first-open failed (non-fatal): ") + QString::fromUtf8(error.what()));
    }
}

QString getInstallDate(Preferences& preferences) {
    if (const auto stored = preferences.getString(FirstRunKeys::installDate)) return *stored;
    const QString source = preferences.getString(FirstRunKeys::onboardingCompletedDate)
                               .value_or(Instant::fromDateTime(Clock::current().now()).toUtc().toIso8601());
    // Keeps what stands before the "T": "2024-03-05T09:30:00" gives "2024-03-05", and text without
    // a "T" stays whole. With the UTC fallback, 08:00 on 5 March at UTC+9 is still 4 March.
    // Storing the result fixes the date for later calls.
    const QString installDate = source.section(QLatin1Char('T'), 0, 0);
    preferences.setString(FirstRunKeys::installDate, installDate);
    return installDate;
}

}  // namespace quillet
