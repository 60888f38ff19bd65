/*
 * Drives the process-wide SyncTelemetry instance and compares the events that reach a recording
 * sink. Failures pass a filter on their reason and success events a random draw before the sink
 * sees them, while an exception from the sink ends as a log line. Because the instance is shared,
 * the fixture installs its sink before each test and resets sink and sampler afterwards.
 */
#include "features/sync/domain/sync_telemetry.h"

#include "support/log_capture.h"
#include "sync_test_env.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillet {
namespace {

class SyncTelemetryTest : public ::testing::Test {
protected:
    void SetUp() override { SyncTelemetry::instance().setSink(&sink); }
    // The instance outlives the fixture, so it must let go of the sink before that member is
    // destroyed. An empty sampler brings back the real random source.
    void TearDown() override {
        SyncTelemetry::instance().setSink(nullptr);
        SyncTelemetry::instance().setSampler({});
    }
    test::RecordingTelemetrySink sink;
};

TEST_F(SyncTelemetryTest, FailuresAndBlocksExceptCloudSyncDisabled) {
    auto& telemetry = SyncTelemetry::instance();
    // Both kinds of report drop this reason. The same pushFailure call with no_auth gets through
    // below, so it is the reason that decides.
    telemetry.pushFailure(QStringLiteral("cloud_sync_disabled"), QStringLiteral("incomes"));
    telemetry.syncBlocked(QStringLiteral("cloud_sync_disabled"));
    EXPECT_TRUE(sink.events.empty());
    telemetry.pushFailure(QStringLiteral("no_auth"), QStringLiteral("incomes"));
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].name, QStringLiteral("sync_push_failure"));
    EXPECT_EQ(sink.events[0].properties, (Json{{"table", "incomes"}, {"error_type", "no_auth"}}));
}

TEST_F(SyncTelemetryTest, SuccessEventsAreSampledOneInTen) {
    auto& telemetry = SyncTelemetry::instance();
    telemetry.setSampler({});  // the real random source
    for (int i = 0; i < 5000; ++i) telemetry.pushSuccess(1, QStringLiteral("expenses"));
    // One in ten of 5000 is 500, with a standard deviation of about 21. The bounds lie seven
    // deviations away, so chance alone practically never fails this.
    EXPECT_GT(sink.events.size(), 350u);
    EXPECT_LT(sink.events.size(), 650u);
    sink.events.clear();
    telemetry.setSampler([] { return 0.1; });  // the draw must be below 0.1
    telemetry.pullCount(QStringLiteral("expenses"), 3, 0);
    EXPECT_TRUE(sink.events.empty());
}

TEST_F(SyncTelemetryTest, RunCompletedCarriesItsPropertiesInOrder) {
    auto& telemetry = SyncTelemetry::instance();
    telemetry.syncRunCompleted({.operation = "sync_now", .success = true, .pushedCount = 2, .pulledCount = 5, .durationMs = 40});
    telemetry.syncRunCompleted({.operation = "full_pull", .pulledCount = 1, .errorCount = 1, .errorType = QStringLiteral("failure")});
    // Both runs arrive although no fixed sampler is set, so this event isn't subject to the draw.
    ASSERT_EQ(sink.events.size(), 2u);
    QStringList keys;
    for (auto it = sink.events[1].properties.begin(); it != sink.events[1].properties.end(); ++it) keys << fromStd(it.key());
    EXPECT_EQ(keys, (QStringList{"operation", "success", "pushed_count", "pulled_count", "total_changes", "error_count", "duration_ms",
                                 "error_type"}));
    // The first run has no error type, so that key is left out and seven remain; its total is 2
    // pushed plus 5 pulled.
    EXPECT_EQ(sink.events[0].properties.size(), 7u);
    EXPECT_EQ(sink.events[0].properties["total_changes"], 7);
}

TEST_F(SyncTelemetryTest, AFailingCaptureIsLoggedAndSwallowed) {
    struct ThrowingSink : SyncTelemetrySink {
        void capture(const QString&, const Json&) override { throw std::runtime_error("queue closed"); }
    } throwing;
    SyncTelemetry::instance().setSink(&throwing);
    test::LogCapture logs;
    EXPECT_NO_THROW(SyncTelemetry::instance().conflictDetected(QStringLiteral("expenses")));
    EXPECT_TRUE(logs.contains(QStringLiteral("[SyncTelemetry] capture(sync_conflict_detected) failed: queue closed")));
    EXPECT_EQ(SyncTelemetry::errorType(std::runtime_error("x")), QStringLiteral("runtime_error"));
}

}  // namespace
}  // namespace quillet
