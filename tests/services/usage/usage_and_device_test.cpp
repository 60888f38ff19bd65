/*
 * Tests the services around usage limits, ads, the device id, connectivity and crash reports. The
 * usage tests talk to a development backend and count the requests that reach it, which tells a
 * cached answer from a fresh one. The crash tests watch the records an analytics client puts in
 * its queue. Time comes from a fake clock, so cache age and retry waits are set exactly.
 */
#include "services/usage/app_config_service.h"

#include "analytics_and_usage_backend.h"
#include "core/database/app_database_config.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "services/analytics/analytics_service.h"
#include "services/analytics/posthog_client.h"
#include "services/crash/crash_reporting_service.h"
#include "services/device/connectivity_service.h"
#include "services/device/device_id_service.h"
#include "services/usage/ad_service.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using devbackend::FaultKind;
using devbackend::FaultRule;

// Connects the configuration service to a backend, a preferences file and a device id that belong
// to one test. The file lies in a temporary folder, so no flag or id is carried over from another
// test.
class UsageTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        preferences = std::make_shared<Preferences>(dir.file(QStringLiteral("prefs.json")));
        deviceIds = std::make_unique<DeviceIdService>(preferences);
        backendClient = newClient();
        // The service gets bare pointers to the client and the device ids, and both stay owned by
        // the fixture.
        service.setBackendClient(backendClient.get());
        service.setPreferences(preferences);
        service.setDeviceIdService(deviceIds.get());
    }
    // Counts the usage requests that arrived at the backend, so an answer from the cache leaves
    // the number as it was.
    int usageCalls() { return backend().requestLog().count("POST", QStringLiteral("/rest/v1/rpc/get_current_usage")); }

    FakeClock clock;
    test::TempDir dir;
    std::shared_ptr<Preferences> preferences;
    std::unique_ptr<DeviceIdService> deviceIds;
    std::unique_ptr<BackendClient> backendClient;
    // Declared last and so destroyed first, while the objects it points to still exist.
    AppConfigService service;
};

TEST_F(UsageTest, FetchCachesForFiveMinutesAndStoresTheFlag) {
    service.initFromCache();
    // With nothing stored yet, the flag starts as off; the fetch below turns it on and saves it.
    EXPECT_FALSE(service.isRateLimitEnabled());
    // One use is recorded for this device before the fetch, so the reply must show 1 of 2 left for
    // the day and 29 of 30 for the month.
    devbackend::recordAiUsage(backend(), QString(), deviceIds->getDeviceId(), 1);
    RateLimitInfo info = await(service.fetchCurrentUsage());
    EXPECT_EQ(info.dailyCount, 1);
    EXPECT_EQ(info.dailyRemaining, 1);
    EXPECT_EQ(info.monthlyRemaining, 29);
    EXPECT_TRUE(info.rateLimitEnabled);
    EXPECT_TRUE(preferences->boolValue(AppConfigService::kRateLimitEnabledKey));
    ASSERT_TRUE(info.adRewardConfig.has_value());
    EXPECT_EQ(usageCalls(), 1);

    // 299,000 ms, one second short of the five minutes after which the cached answer is too old.
    clock.advance(4 * 60 * 1000 + 59 * 1000);
    // Answers from the cache, and the cache keeps what it holds.
    EXPECT_EQ(await(service.fetchCurrentUsage()), info);
    EXPECT_EQ(await(service.fetchCurrentUsage()), info);
    EXPECT_EQ(service.cachedUsage(), info);
    EXPECT_EQ(usageCalls(), 1);
    // A forced refresh asks the backend although the cache is still fresh, and starts the five
    // minutes anew.
    await(service.fetchCurrentUsage(/*forceRefresh=*/true));
    EXPECT_EQ(usageCalls(), 2);
    // Exactly five minutes after the refresh: an answer of that age is already too old.
    clock.advance(5 * 60 * 1000);
    await(service.fetchCurrentUsage());
    EXPECT_EQ(usageCalls(), 3);

    // Local use clamps what is left at 0 and raises the counts.
    service.incrementLocalUsage(3);
    // One was left and three are used, so this stops at 0 and does not become -2. The count goes
    // from 1 to 4 and the monthly rest from 29 to 26.
    EXPECT_EQ(service.cachedUsage()->dailyRemaining, 0);
    EXPECT_EQ(service.cachedUsage()->dailyCount, 4);
    EXPECT_EQ(service.cachedUsage()->monthlyRemaining, 26);
}

TEST_F(UsageTest, FailuresFallBackAndNothingChanges) {
    // Stored as on before the service reads it, so that the check after the failed fetch can show
    // that the flag was left alone.
    preferences->setBool(AppConfigService::kRateLimitEnabledKey, true);
    service.initFromCache();
    service.incrementLocalUsage(2);  // nothing cached: nothing happens
    EXPECT_FALSE(service.cachedUsage().has_value());
    // The prefix covers all remote procedure calls, so the same rule fails both the usage fetch
    // and the bonus grant.
    backend().faults().inject(FaultRule{.kind = FaultKind::serverError, .pathPrefix = QStringLiteral("/rest/v1/rpc/"), .status = 503});
    test::LogCapture log;
    const RateLimitInfo info = await(service.fetchCurrentUsage());
    // A failed fetch does not throw. The caller gets the default limits and the log gets the
    // reason.
    EXPECT_EQ(info, RateLimitInfo::defaults());
    EXPECT_EQ(info.dailyLimit, 2);
    EXPECT_EQ(info.monthlyLimit, 30);
    EXPECT_TRUE(service.isRateLimitEnabled());
    EXPECT_TRUE(log.contains(QStringLiteral("[AppConfigService] Failed to fetch usage: ")));
    const AdBonusResult bonus = await(service.grantAdBonus());
    EXPECT_FALSE(bonus.success);
    EXPECT_EQ(bonus.bonusGranted, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("[AppConfigService] Failed to grant ad bonus: ")));
}

TEST_F(UsageTest, BonusRaisesTheLimitsOfThisDeviceOnly) {
    const AdBonusResult bonus = await(service.grantAdBonus());
    EXPECT_TRUE(bonus.success);
    EXPECT_EQ(bonus.bonusGranted, devbackend::kDevBonusPerWatch);
    // The limit stays the free allowance; the bonus comes on top in what is left.
    EXPECT_EQ(bonus.updatedInfo.dailyLimit, 2);
    EXPECT_EQ(bonus.updatedInfo.dailyAdBonus, devbackend::kDevBonusPerWatch);
    // The bonus shows up in what is left and in its own field, so adding it to the limit as well
    // would count it twice.
    EXPECT_EQ(bonus.updatedInfo.dailyRemaining, 2 + devbackend::kDevBonusPerWatch);
    // The grant's answer also replaces the cached usage, and the new figures need no further
    // fetch.
    EXPECT_EQ(*service.cachedUsage(), bonus.updatedInfo);
    AppConfigService other;
    // Another preferences file means another device id, while the signed-out client is shared by
    // both services.
    DeviceIdService otherIds(std::make_shared<Preferences>(dir.file(QStringLiteral("other.json"))));
    other.setBackendClient(backendClient.get());
    other.setDeviceIdService(&otherIds);
    EXPECT_EQ(await(other.fetchCurrentUsage()).dailyLimit, 2);
}

// Parses replies without a backend. Missing fields take defaults, but a field or a whole reply of
// the wrong type is refused.
TEST(RateLimitInfoTest, RepliesAndTheirDefaults) {
    const RateLimitInfo bare = RateLimitInfo::fromRpc(Json::object());
    EXPECT_TRUE(bare.rateLimitEnabled);  // missing means on
    EXPECT_EQ(bare.dailyRemaining, 2);
    EXPECT_FALSE(bare.adRewardConfig.has_value());
    const RateLimitInfo withReward = RateLimitInfo::fromRpc(Json{{"ad_reward_enabled", true}, {"rate_limit_enabled", false}});
    EXPECT_EQ(withReward.adRewardConfig, (AdRewardConfig{true, 3}));
    EXPECT_FALSE(withReward.rateLimitEnabled);
    // The row of a grant has other defaults than a usage reply: nothing is left here, where the
    // empty reply above gives 2.
    EXPECT_EQ(RateLimitInfo::fromGrantRow(Json::object(), true).dailyRemaining, 0);
    // A fraction is refused and not rounded, since a count has to be a whole number.
    EXPECT_THROW(RateLimitInfo::fromRpc(Json{{"daily_count", 1.5}}), std::invalid_argument);
    EXPECT_THROW(RateLimitInfo::fromRpc(Json::array()), std::invalid_argument);
}

TEST(AdServiceTest, TheDesktopHasNoAds) {
    AdService& ads = AdService::instance();
    EXPECT_FALSE(ads.isRewardedAdReady());
    int failed = 0, rewarded = 0, dismissed = 0;
    // The order of the callbacks is dismissed, failed, rewarded. The failure is reported before
    // the call returns, so no event loop has to run before the checks.
    ads.showRewardedAd([&] { ++dismissed; }, [&] { ++failed; }, [&] { ++rewarded; });
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(rewarded + dismissed, 0);
    try {
        ads.adUnitId();
        FAIL();
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Unsupported platform");
    }
}

TEST(DeviceIdServiceTest, OneIdentifierForTheInstallation) {
    test::TempDir dir;
    auto preferences = std::make_shared<Preferences>(dir.file(QStringLiteral("prefs.json")));
    const QString first = DeviceIdService(preferences).getDeviceId();
    // The form of a random UUID in lower case: the third group starts with 4, the version, and the
    // fourth with 8, 9, a or b, the variant.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(first).hasMatch()) << first.toStdString();
    // A second Preferences object on the same file shows that the id was written to disk and not
    // just held in memory.
    auto reopened = std::make_shared<Preferences>(preferences->filePath());
    EXPECT_EQ(DeviceIdService(reopened).getDeviceId(), first);
    reopened->setString(DeviceIdService::kKey, QString());
    EXPECT_EQ(DeviceIdService(reopened).getDeviceId(), QString());  // present, though empty
    // Without preferences there is nowhere to keep an id, and this throws instead of making one up
    // for each call.
    EXPECT_THROW(DeviceIdService().getDeviceId(), std::logic_error);
}

TEST(ConnectivityServiceTest, KindsMapToStatusesAndEveryChangeIsSent) {
    // One usable connection is enough, whatever else is in the list. An empty list counts as
    // offline.
    EXPECT_EQ(connectivityStatusOf({QStringLiteral("wifi"), QStringLiteral("none")}), ConnectivityStatus::online);
    EXPECT_EQ(connectivityStatusOf({QStringLiteral("none")}), ConnectivityStatus::offline);
    EXPECT_EQ(connectivityStatusOf({}), ConnectivityStatus::offline);
    EXPECT_EQ(connectivityStatusText(ConnectivityStatus::offline), QStringLiteral("ConnectivityStatus.offline"));

    auto source = std::make_unique<FakeConnectivitySource>();
    // Keeps access to the source after its ownership has moved into the service. The pointer is
    // good as long as the service lives.
    FakeConnectivitySource* fake = source.get();
    ConnectivityService service(std::move(source));
    std::vector<ConnectivityStatus> early, late;
    // Connected before the event loop runs, so this listener also receives the result of the first
    // check.
    QObject::connect(&service, &ConnectivityService::statusChanged, [&](ConnectivityStatus s) { early.push_back(s); });
    QCoreApplication::processEvents();  // the first check answers
    // Connected after the first check. It must not be sent the current status on its own and hears
    // just the changes that follow.
    QObject::connect(&service, &ConnectivityService::statusChanged, [&](ConnectivityStatus s) { late.push_back(s); });
    EXPECT_TRUE(late.empty());
    // The same status twice: both are passed on, as the service does not filter out repeats.
    fake->change({QStringLiteral("none")});
    fake->change({QStringLiteral("none")});
    EXPECT_EQ(early, (std::vector{ConnectivityStatus::online, ConnectivityStatus::offline, ConnectivityStatus::offline}));
    EXPECT_EQ(late.size(), 2u);

    fake->kinds = {QStringLiteral("ethernet")};  // asked now, not the last streamed status
    const int checks = fake->checks;
    EXPECT_TRUE(service.isOnline());
    EXPECT_EQ(fake->checks, checks + 1);
    // After this call, a change in the source no longer reaches the listeners, and the count stays
    // at 3.
    service.dispose();
    fake->change({QStringLiteral("wifi")});
    EXPECT_EQ(early.size(), 3u);
}

// Catches each record as the client queues it, so the tests can read the reports without anything
// being delivered.
class CrashReportingTest : public ::testing::Test {
protected:
    void SetUp() override { client.setQueueObserver([this](const Json& record) { queued.push_back(record); }); }
    // Needs at least one queued record. The reference is good until the next record arrives, since
    // the vector may then move its elements.
    const Json& lastProperties() const { return queued.back()["properties"]; }

    FakeClock clock;
    std::vector<Json> queued;
    // The order of these members matters: analytics is built on the client, and the crash service
    // on both.
    PostHogClient client{PostHogSettings{}};
    AnalyticsService analytics{client};
    CrashReportingService crashes{client, analytics};
};

// Goes from a report before the client is set up, which ends in the log alone, to full reports
// with their length limits, the current screen and a separate cause.
TEST_F(CrashReportingTest, ReportsAndTheirTruncation) {
    test::LogCapture log;
    crashes.recordFailure(QStringLiteral("early"), QStringLiteral("r"));
    EXPECT_TRUE(log.contains(QStringLiteral("[CrashReporting] PostHog not initialized, logging to console: Exception: early")));
    EXPECT_TRUE(queued.empty());

    client.init(QStringLiteral("device-1"));
    client.setSuperProperties(Json{{"app_version", "0.1.0+7"}});
    // Five frames more than a report keeps: #0 to #19 stay, #20 to #24 are cut.
    QStringList stack;
    for (int i = 0; i < 25; ++i) stack << QStringLiteral("#%1 frame").arg(i);
    // One character over the limit of 500, so the message must lose exactly one.
    crashes.recordError({QStringLiteral("StateError"), QString(501, QLatin1Char('m'))}, stack.join(QLatin1Char('\n')),
                        QStringLiteral("Dashboard"));
    // Read completely before the next report is recorded, as that may move the record this refers
    // to.
    const Json& report = lastProperties();
    EXPECT_EQ(queued.back()["event"], "$exception");
    EXPECT_EQ(report["$exception_type"], "StateError");
    EXPECT_EQ(jsonString(report["$exception_message"]).size(), 500);
    EXPECT_EQ(jsonString(report["$exception_stack_trace_raw"]), stack.mid(0, 20).join(QLatin1Char('\n')));
    EXPECT_EQ(report["fatal"], false);
    EXPECT_TRUE(report["screen"].is_null());
    EXPECT_TRUE(report["previous_screen"].is_null());
    EXPECT_EQ(report["app_version"], "0.1.0+7");
    EXPECT_EQ(report["environment"], "production");
    EXPECT_EQ(report["breadcrumbs"], "");

    // The other side of both limits: exactly 500 characters and a short trace go through
    // unchanged.
    crashes.recordError({QStringLiteral("E"), QString(500, QLatin1Char('m'))}, QStringLiteral("a\nb\nc"), QStringLiteral("r"));
    EXPECT_EQ(jsonString(lastProperties()["$exception_message"]).size(), 500);
    EXPECT_EQ(lastProperties()["$exception_stack_trace_raw"], "a\nb\nc");

    // The crash service takes the screen from the shared analytics object, so a view logged there
    // appears in the next report.
    analytics.logScreenView(QStringLiteral("tab_stats"));
    crashes.recordFailure(QStringLiteral("save failed"), QStringLiteral("PaymentMethodRepository.create"));
    EXPECT_EQ(lastProperties()["$exception_message"], "Exception: save failed");
    EXPECT_EQ(lastProperties()["$exception_type"], "Exception");
    EXPECT_EQ(lastProperties()["screen"], "tab_stats");
    // With a cause given, its text and type are reported, and the description in the first
    // argument is not.
    crashes.recordFailure(QStringLiteral("not sent"), QStringLiteral("DashboardViewModel._loadDashboard"),
                          ReportedError::of(std::runtime_error("cause")));
    EXPECT_EQ(lastProperties()["$exception_message"], "cause");
    EXPECT_EQ(lastProperties()["$exception_type"], "std::runtime_error");
}

TEST_F(CrashReportingTest, BusyOutcomesAreReportedAndCounted) {
    client.init(QStringLiteral("device-1"));
    crashes.installBusyOutcomeReporter();
    // The busy outcomes are kept in static state, so leftovers from another test in the same
    // process have to be cleared first.
    AppDatabaseConfig::resetReportedBusyOutcomes();
    test::BusyRetriesOn retries(clock);
    // One busy failure, then success: "recovered" after one retry.
    int calls = 0;
    auto running = AppDatabaseConfig::runWithBusyRetry(
        [&calls]() -> QCoro::Task<void> {
            // The message has to look like SQLite's busy error, since that is what the retry is
            // meant for.
            if (++calls == 1) throw std::runtime_error("database is locked (SQLITE_BUSY)");
            co_return;
        },
        QStringLiteral("open"));
    // The task has already run up to its first wait when runWithBusyRetry returns, so the clock
    // can be moved before the task is awaited.
    clock.advance(150);  // the first retry's wait
    test::awaitTask(std::move(running));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(crashes.busyOutcomeCount(QStringLiteral("recovered")), 1);
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(lastProperties()["$exception_message"], "Exception: sqlite_busy_recovered");
    // "attempts" counts the retries and not the calls: two calls were made, so it is 1. The error
    // is blank because the operation succeeded in the end.
    EXPECT_EQ(lastProperties()["reason"], "db_sqlite_busy_recovered operation=open attempts=1 error=");
    // The reporter is static and leads to this fixture's crash service, so it must be taken out
    // before the fixture is destroyed.
    AppDatabaseConfig::setBusyOutcomeReporter(nullptr);
}

}  // namespace
}  // namespace quillet
