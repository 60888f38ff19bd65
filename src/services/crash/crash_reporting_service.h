#pragma once

#include <QMap>
#include <QString>

#include <exception>
#include <optional>

namespace quillet {

class AnalyticsService;
class PostHogClient;

// An error as a report names it: the type's name and its text.
struct ReportedError {
    QString typeName;
    QString text;

    static ReportedError of(const std::exception& error);
    // A message without an error object of its own, as a generic exception.
    static ReportedError generic(const QString& message);
};

// Reports errors that the application caught and wants the product team to
// see, as "$exception" analytics events. Callers have handled the error
// already; a report never throws and never changes what they do next.
class CrashReportingService {
public:
    static constexpr int kMaxMessageLength = 500;
    static constexpr int kMaxStackLines = 20;

    CrashReportingService(PostHogClient& client, AnalyticsService& analytics);
    static CrashReportingService& instance();

    void recordError(const ReportedError& error, const QString& stackTrace, const QString& reason);
    // Without `exception` the message goes out as a generic exception; with
    // it, that error is reported and the message itself is not sent. The
    // stack is the caller's.
    void recordFailure(const QString& message, const QString& reason, const std::optional<ReportedError>& exception = {});

    // Routes the database's busy outcomes here (once per operation and
    // outcome per run) and counts them.
    void installBusyOutcomeReporter();
    int busyOutcomeCount(const QString& outcome) const { return _busyOutcomes.value(outcome); }

    static QString currentStackTrace();

private:
    PostHogClient& _client;
    AnalyticsService& _analytics;
    QMap<QString, int> _busyOutcomes;
};

}  // namespace quillet
