#pragma once

#include "base/json.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace quillet {

class SyncTelemetrySink;

// The product-analytics events of synchronisation. They go straight to the
// batching client (through the sink), carry only their own properties, and
// never disturb the caller: without a sink, or when capture throws, the
// event is dropped. The two frequent success events are sampled one in ten.
class SyncTelemetry {
public:
    static SyncTelemetry& instance();

    void setSink(SyncTelemetrySink* sink) { _sink = sink; }
    // A draw in [0, 1) for the sampling; tests fix it.
    void setSampler(std::function<double()> sampler);

    struct RunCompleted {
        QString operation;  // "sync_now" or "full_pull"
        bool success = false;
        int pushedCount = 0;
        int pulledCount = 0;
        int errorCount = 0;
        qint64 durationMs = 0;
        std::optional<QString> errorType;
    };

    void pushFailure(const QString& errorType, const QString& table);
    void pushSuccess(int rowCount, const QString& table);
    void syncBlocked(const QString& reason);
    void syncRunCompleted(const RunCompleted& run);
    void dirtyRowCount(int count);
    void cloudSyncSettingChanged(bool enabled, bool hadHistory);
    void authLostRecovered();
    void pullCount(const QString& table, int pulledCount, qint64 sinceVersion);
    void backfillTable(const QString& table, int pulled, bool success);
    void conflictDetected(const QString& table);

    // The unqualified name of the error's run-time type; "exception" when empty.
    static QString errorType(const std::exception& error);
    // The same for whatever is being handled in a catch block.
    static QString currentErrorType();

private:
    SyncTelemetry();
    bool shouldSampleSuccess();
    void safeCapture(const QString& event, const Json& properties);

    SyncTelemetrySink* _sink = nullptr;
    std::function<double()> _sampler;
};

}  // namespace quillet
