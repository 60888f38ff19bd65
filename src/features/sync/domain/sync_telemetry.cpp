/*
 * Builds the analytics events of synchronisation and hands them to a sink. The event methods put
 * their values into a JSON object and pass it through one guarded capture, which does nothing
 * without a sink and logs what the sink throws. Push successes and pull counts must first pass the
 * sampler, while push failures and blocks are dropped when their cause is cloud_sync_disabled. The
 * sink pointer and the sampler live in one shared instance.
 */
#include "features/sync/domain/sync_telemetry.h"

#include "base/log.h"
#include "features/sync/domain/sync_telemetry_sink.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <typeinfo>

namespace quillet {

namespace {

const QString kCloudSyncDisabled = QStringLiteral("cloud_sync_disabled");

// __cxa_demangle returns a buffer from malloc, so the unique_ptr releases it with free. If it
// fails, the raw type name is used instead. "std::runtime_error" comes out as "runtime_error".
QString demangledName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
    const qsizetype cut = name.lastIndexOf(QStringLiteral("::"));
    if (cut >= 0) name = name.mid(cut + 2);
    return name.isEmpty() ? QStringLiteral("exception") : name;
}

}  // namespace

SyncTelemetry& SyncTelemetry::instance() {
    static SyncTelemetry telemetry;
    return telemetry;
}

SyncTelemetry::SyncTelemetry() { setSampler({}); }

// An empty function restores the random default. The constructor relies on this, so that _sampler
// can be called from the start.
void SyncTelemetry::setSampler(std::function<double()> sampler) {
    if (sampler) {
        _sampler = std::move(sampler);
        return;
    }
    _sampler = [] {
        // The engine is static, so it is seeded once and later draws continue its sequence.
        static std::mt19937_64 engine{std::random_device{}()};
        return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
    };
}

// A draw of 0.05 passes and one of 0.1 does not, so about one event in ten is sent.
bool SyncTelemetry::shouldSampleSuccess() { return _sampler() < 0.1; }

void SyncTelemetry::safeCapture(const QString& event, const Json& properties) {
    if (!_sink) return;
    try {
        _sink->capture(event, properties);
    } catch (const std::exception& error) {
        log::warning(u"SyncTelemetry", QStringLiteral("capture(%1) failed: %2").arg(event, QString::fromUtf8(error.what())));
    } catch (...) {
        log::warning(u"SyncTelemetry", QStringLiteral("capture(%1) failed: unknown").arg(event));
    }
}

void SyncTelemetry::pushFailure(const QString& errorType, const QString& table) {
    if (errorType == kCloudSyncDisabled) return;
    safeCapture(QStringLiteral("sync_push_failure"), Json{{"table", toStd(table)}, {"error_type", toStd(errorType)}});
}

void SyncTelemetry::pushSuccess(int rowCount, const QString& table) {
    if (!shouldSampleSuccess()) return;
    safeCapture(QStringLiteral("sync_push_success"), Json{{"table", toStd(table)}, {"row_count", rowCount}});
}

void SyncTelemetry::syncBlocked(const QString& reason) {
    if (reason == kCloudSyncDisabled) return;
    safeCapture(QStringLiteral("sync_blocked"), Json{{"reason", toStd(reason)}});
}

void SyncTelemetry::syncRunCompleted(const RunCompleted& run) {
    // total_changes is derived here: 2 pushed and 3 pulled rows give 5.
    Json properties{{"operation", toStd(run.operation)},
                    {"success", run.success},
                    {"pushed_count", run.pushedCount},
                    {"pulled_count", run.pulledCount},
                    {"total_changes", run.pulledCount + run.pushedCount},
                    {"error_count", run.errorCount},
                    {"duration_ms", run.durationMs}};
    // Without an error type the key is left out, not sent as null.
    if (run.errorType) properties["error_type"] = toStd(*run.errorType);
    safeCapture(QStringLiteral("sync_run_completed"), properties);
}

void SyncTelemetry::dirtyRowCount(int count) { safeCapture(QStringLiteral("sync_dirty_row_count"), Json{{"count", count}}); }

void SyncTelemetry::cloudSyncSettingChanged(bool enabled, bool hadHistory) {
    safeCapture(QStringLiteral("cloud_sync_setting_changed"), Json{{"enabled", enabled}, {"had_history", hadHistory}});
}

void SyncTelemetry::authLostRecovered() { safeCapture(QStringLiteral("sync_auth_lost_recovered"), Json::object()); }

void SyncTelemetry::pullCount(const QString& table, int pulledCount, qint64 sinceVersion) {
    if (!shouldSampleSuccess()) return;
    safeCapture(QStringLiteral("sync_pull_count"),
                Json{{"table", toStd(table)}, {"pulled_count", pulledCount}, {"since_version", sinceVersion}});
}

void SyncTelemetry::backfillTable(const QString& table, int pulled, bool success) {
    safeCapture(QStringLiteral("sync_backfill_table"), Json{{"table", toStd(table)}, {"pulled", pulled}, {"success", success}});
}

void SyncTelemetry::conflictDetected(const QString& table) {
    safeCapture(QStringLiteral("sync_conflict_detected"), Json{{"table", toStd(table)}});
}

// typeid on a reference to a polymorphic class gives the run-time type, so a derived error passed
// as std::exception still reports its own name.
QString SyncTelemetry::errorType(const std::exception& error) { return demangledName(typeid(error)); }

QString SyncTelemetry::currentErrorType() {
    try {
        // The bare throw raises the exception being handled again so that it can be inspected.
        // With none being handled it would call std::terminate, so this may run only during a
        // catch.
        throw;
    } catch (const std::exception& error) {
        return errorType(error);
    } catch (...) {
        return QStringLiteral("exception");
    }
}

}  // namespace quillet
