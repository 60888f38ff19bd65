/*
 * Sends errors the application has already caught to analytics as "$exception" events.
 * recordFailure and the database's busy reporter both end in recordError, which shortens the
 * texts, adds the screen and platform context and captures the event through PostHogClient. Before
 * the client is initialized a report goes only to the log and is not kept for later. A standard
 * exception raised while the event is built is logged and goes no further.
 */
#include "services/crash/crash_reporting_service.h"

#include "build_config.h"
#include "core/database/app_database_config.h"
#include "base/json.h"
#include "base/log.h"
#include "base/stack_trace.h"
#include "services/analytics/analytics_service.h"
#include "services/analytics/posthog_client.h"
#include "services/device/platform_info.h"

#include <QStringList>

#include <cxxabi.h>
#include <typeinfo>

namespace quillet {

namespace {
constexpr auto kCrashReportingServiceTag = u"CrashReporting";

// Turns a mangled type name into a readable one, such as "St13runtime_error" into
// "std::runtime_error"; when that fails, the raw name is used. The buffer comes from malloc, so it
// is released with free, after QString has copied it.
QString demangled(const char* name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString result = status == 0 && readable ? QString::fromLatin1(readable) : QString::fromLatin1(name);
    std::free(readable);
    return result;
}

Json textOrNull(const std::optional<QString>& text) { return text ? Json(*text) : Json(nullptr); }
}  // namespace

ReportedError ReportedError::of(const std::exception& error) {
    // typeid on a reference to a polymorphic type gives the dynamic type, so an error caught as
    // std::exception is still reported under its derived class.
    return {demangled(typeid(error).name()), QString::fromUtf8(error.what())};
}

ReportedError ReportedError::generic(const QString& message) {
    return {QStringLiteral("Exception"), QStringLiteral("Exception: ") + message};
}

CrashReportingService::CrashReportingService(PostHogClient& client, AnalyticsService& analytics)
    : _client(client), _analytics(analytics) {}

CrashReportingService& CrashReportingService::instance() {
    // Never deleted, so the callback that installBusyOutcomeReporter registers on this object
    // keeps a valid pointer until the process ends.
    static CrashReportingService* service =
        new CrashReportingService(PostHogClient::instance(), AnalyticsService::instance());
    return *service;
}

QString CrashReportingService::currentStackTrace() { return quillet::currentStackTrace(); }

void CrashReportingService::recordError(const ReportedError& error, const QString& stackTrace, const QString& reason) {
    if (!_client.isInitialized()) {
        log::warning(kCrashReportingServiceTag, QStringLiteral("PostHog not initialized, logging to console: ") + error.text);
        return;
    }
    try {
        // Keeps the first lines of the trace: of 35 lines, the first 20 are sent, and a shorter
        // trace goes out whole.
        const QString stack = stackTrace.split(QLatin1Char('\n')).mid(0, kMaxStackLines).join(QLatin1Char('\n'));
        const QString message = error.text.left(kMaxMessageLength);
        const PlatformInfo& platform = PlatformInfo::instance();
        const Json& super = _client.superProperties();
        // contains must come first, because reading a missing key from a const object is not
        // allowed. A missing or non-text version falls back to the platform's.
        const QString appVersion = super.contains("app_version") && super["app_version"].is_string()
                                       ? jsonString(super["app_version"])
                                       : platform.appVersionWithBuild();
        Json properties = Json::object();
        properties["$exception_type"] = error.typeName;
        properties["$exception_message"] = message;
        properties["$exception_stack_trace_raw"] = stack;
        properties["fatal"] = false;
        properties["reason"] = reason;
        // An unknown screen is sent as null, so the property is present in each event.
        properties["screen"] = textOrNull(_analytics.currentScreen());
        properties["previous_screen"] = textOrNull(_analytics.previousScreen());
        properties["os"] = "windows";
        properties["os_version"] = platform.operatingSystemVersion();
        properties["app_version"] = appVersion;
        properties["environment"] = "production";
        properties["locale"] = platform.localeName();
        properties["breadcrumbs"] = "";
        _client.capture(QStringLiteral("$exception"), properties);
    } catch (const std::exception& failure) {
        log::warning(kCrashReportingServiceTag, QStringLiteral("Failed to capture PostHog exception: ") + QString::fromUtf8(failure.what()));
    }
}

void CrashReportingService::recordFailure(const QString& message, const QString& reason,
                                          const std::optional<ReportedError>& exception) {
    recordError(exception ? *exception : ReportedError::generic(message), currentStackTrace(), reason);
}

void CrashReportingService::installBusyOutcomeReporter() {
    AppDatabaseConfig::setBusyOutcomeReporter([this](const BusyOutcome& outcome) {
        // Counted before reporting, so busyOutcomeCount includes outcomes that recordError only
        // logged.
        _busyOutcomes[outcome.outcome] += 1;
        const QString stack = outcome.stackTrace.isEmpty() ? currentStackTrace() : outcome.stackTrace;
        recordError(ReportedError::generic(outcome.exceptionText()), stack, outcome.reason());
    });
}

}  // namespace quillet
