/*
 * Checks the way to an update decision, from comparing version texts through reading and caching
 * the configuration row to the verdict for a given app version. The repository serves the row
 * stored in the preferences while its time stamp is fresh, and otherwise asks the backend; the
 * service weighs that row against the current version. Tests steer this by planting preference
 * keys, moving a fake clock, adding backend rows or injecting faults. Log lines and the number of
 * backend reads show which source answered.
 */
#include "app_update_backend.h"
#include "features/app_update/data/app_update_repository.h"
#include "features/app_update/data/app_update_service.h"
#include "features/app_update/data/supabase_update_data_source.h"
#include "features/app_update/domain/version_comparator.h"
#include "features/app_update/presentation/app_update_check_provider.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "support/dev_backend_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// A version is cut to three numbers: what follows a plus or a hyphen is dropped, and a missing or
// unreadable part counts as 0, so "1.x.3" gives 1, 0, 3. Parts are compared as numbers, which puts
// 1.9.9 below 1.10.0 although plain text order would not. Equal versions are not below each other,
// so "1.2.0" and "1.2" give false.
TEST(VersionComparatorTest, PartsAndOrderAsATable) {
    struct Parsed { const char* text; std::array<int, 3> parts; };
    const Parsed parsed[] = {{"1.4.2+37", {1, 4, 2}}, {"2.0.0-beta.3", {2, 0, 0}}, {"1.5", {1, 5, 0}},
                             {"1.x.3", {1, 0, 3}},    {"", {0, 0, 0}},            {" v ", {0, 0, 0}}};
    for (const Parsed& p : parsed) EXPECT_EQ(VersionComparator::parse(QString::fromUtf8(p.text)), p.parts) << p.text;
    struct Below { const char* a; const char* b; bool below; };
    const Below cases[] = {{"1.9.9", "1.10.0", true}, {"1.2.0", "1.2", false}, {"1.2.3+45", "1.2.3", false},
                           {"1.2.3", "1.2.4", true},  {"2.0.0", "1.99.99", false}};
    for (const Below& c : cases) EXPECT_EQ(VersionComparator::isBelow(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.below) << c.a << " < " << c.b;
}

// Leaving a key out is allowed, but a key holding the wrong kind of value throws, as do an array
// in place of the object and text that is no JSON. The caller of fromJsonString therefore has to
// be ready for an exception when the stored text is damaged.
TEST(AppUpdateConfigTest, ACachedRowReadsBackAndWrongKindsFail) {
    AppUpdateConfig config;
    config.platform = QStringLiteral("windows");
    config.recommendedTitle = QStringLiteral("New");
    config.enabled = false;
    EXPECT_EQ(AppUpdateConfig::fromJsonString(config.toJsonString()), config);
    EXPECT_TRUE(AppUpdateConfig::fromJsonString(QStringLiteral("{}")).enabled);  // missing "enabled" reads as true
    for (const char* bad : {"{\"min_version\": 2}", "{\"enabled\": \"yes\"}", "[]", "not json"})
        EXPECT_THROW(AppUpdateConfig::fromJsonString(QString::fromUtf8(bad)), std::exception) << bad;
}

class AppUpdateCheckTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        // The preferences file lies in this fixture's own temporary folder, so stamps, cached rows
        // and dismissals do not carry over from one test to the next.
        preferences = std::make_shared<Preferences>(dir.file(QStringLiteral("prefs.json")));
        client = newClient();
        repository = std::make_shared<AppUpdateRepository>(preferences, std::make_shared<SupabaseUpdateDataSource>(*client));
    }
    // Counts the reads that reached the backend. A count that stays the same after fetchConfig()
    // shows that the cache answered.
    int configReads() { return backend().requestLog().count("GET", QStringLiteral("/rest/v1/app_update_config")); }
    void addRow(Json row) { devbackend::addAppUpdateConfig(backend(), std::move(row)); }
    // Builds a new service for each call, so anything remembered between two checks sits in the
    // repository, the preferences or the backend. The default of 1.0.0 is the version that the
    // rows in the tests are measured against.
    UpdateCheckResult check(const QString& current = QStringLiteral("1.0.0")) {
        AppUpdateService service(repository);
        return await(service.checkForUpdate(current));
    }

    // No constructor here receives the clock, yet the cache tests shift time through it, so it has
    // to exist for the whole test.
    FakeClock clock;
    test::TempDir dir;
    std::shared_ptr<Preferences> preferences;
    std::unique_ptr<BackendClient> client;
    // Declared after the client and so destroyed before it, which keeps the client given to its
    // data source alive while the repository is torn down.
    std::shared_ptr<AppUpdateRepository> repository;
};

// The first fetch stores the row with its stamp, and the steps after it change nothing but time or
// the stamp. Log lines are compared as written, so rewording them in the repository breaks these
// checks.
TEST_F(AppUpdateCheckTest, TheCacheServesForSixHoursAndAFutureStampCountsAsFresh) {
    addRow(Json{{"platform", "windows"}, {"latest_version", "1.1.0"}});
    test::LogCapture log;
    ASSERT_TRUE(await(repository->fetchConfig()).has_value());
    EXPECT_EQ(configReads(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("[AppUpdateRepo] 서버에서 설정 조회 완료")));
    // The limit is inclusive: at an age of exactly kCacheDurationMs the stored row still serves,
    // and one millisecond more leads to the second read.
    clock.advance(AppUpdateRepository::kCacheDurationMs);
    EXPECT_EQ(await(repository->fetchConfig())->latestVersion, "1.1.0");
    EXPECT_EQ(configReads(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("[AppUpdateRepo] 캐시된 설정 사용")));
    clock.advance(1);
    await(repository->fetchConfig());
    EXPECT_EQ(configReads(), 2);
    // A stamp 60 seconds ahead gives an age of -60000 ms. That is within the limit, so the count
    // stays at 2.
    preferences->setInt(AppUpdateRepository::kLastCheckKey, clock.nowMillisecondsSinceEpoch() + 60'000);
    await(repository->fetchConfig());
    EXPECT_EQ(configReads(), 2);
}

TEST_F(AppUpdateCheckTest, ABrokenOrForeignCacheIsIgnoredWithItsLogLine) {
    addRow(Json{{"platform", "windows"}, {"latest_version", "3.0.0"}});
    preferences->setInt(AppUpdateRepository::kLastCheckKey, clock.nowMillisecondsSinceEpoch());
    struct Case { QString cached; const char* logLine; };
    AppUpdateConfig macos;
    macos.platform = QStringLiteral("macos");
    // The first text cannot be parsed; the second parses well but belongs to another platform.
    // Each has its own log line, which tells the two reasons apart.
    const Case cases[] = {{QStringLiteral("{broken"), "[AppUpdateRepo] 캐시 파싱 실패: "},
                          {macos.toJsonString(), "[AppUpdateRepo] 현재 플랫폼과 다른 캐시 무시: macos"}};
    for (const Case& c : cases) {
        preferences->setString(AppUpdateRepository::kCachedConfigKey, c.cached);
        // Stamped with the present moment, so age cannot be why the backend is asked. Both keys
        // are planted in each round because the fetch of the round before has stored a usable row.
        preferences->setInt(AppUpdateRepository::kLastCheckKey, clock.nowMillisecondsSinceEpoch());
        test::LogCapture log;
        // A fresh cache that cannot be used falls through to the backend.
        EXPECT_EQ(await(repository->fetchConfig())->latestVersion, "3.0.0") << c.logLine;
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine))) << c.logLine;
    }
}

// A disabled windows row gives no configuration even beside an enabled row for "all", so the
// general row does not step in for it. A row for "all" alone is a configuration, but the desktop
// version stays "0.0.0", as it does without any configuration. A null "enabled" in the backend
// counts as disabled, unlike a missing key in the cached text.
TEST_F(AppUpdateCheckTest, RowsAsATable) {
    struct Case { const char* name; std::vector<Json> rows; bool config; QString desktopLatest; };
    const Case cases[] = {
        {"enabled all, disabled windows", {Json{{"platform", "all"}, {"latest_version", "2.0.0"}},
                                           Json{{"platform", "windows"}, {"enabled", false}}}, false, "0.0.0"},
        {"only all", {Json{{"platform", "all"}, {"latest_version", "2.0.0"}}}, true, "0.0.0"},
        {"windows", {Json{{"platform", "windows"}, {"latest_version", "2.0.0"}}}, true, "2.0.0"},
        {"enabled null in the backend", {Json{{"platform", "windows"}, {"enabled", nullptr}}}, false, "0.0.0"},
    };
    for (const Case& c : cases) {
        // Backend rows and cache keys last beyond a round. Without this clearing, a fresh cached
        // row from the case before would answer instead of the new rows.
        for (const Json& row : backend().rows(QStringLiteral("app_update_config"))) backend().deleteRow(QStringLiteral("app_update_config"), row);
        preferences->remove(AppUpdateRepository::kLastCheckKey);
        preferences->remove(AppUpdateRepository::kCachedConfigKey);
        for (const Json& row : c.rows) addRow(row);
        const std::optional<AppUpdateConfig> config = await(repository->fetchConfig());
        EXPECT_EQ(config.has_value(), c.config) << c.name;
        EXPECT_EQ(desktopLatestVersion(config), c.desktopLatest) << c.name;
    }
}

// With 1.0.0 running, a cached minimum of 2.0.0 means forced. Although the stamp is fresh, such a
// verdict is checked against the backend first, so that a lowered minimum can release the user.
TEST_F(AppUpdateCheckTest, AForcedDecisionFromTheCacheIsConfirmedByTheBackend) {
    AppUpdateConfig cachedForced;
    cachedForced.platform = QStringLiteral("windows");
    cachedForced.minVersion = QStringLiteral("2.0.0");
    preferences->setString(AppUpdateRepository::kCachedConfigKey, cachedForced.toJsonString());
    preferences->setInt(AppUpdateRepository::kLastCheckKey, clock.nowMillisecondsSinceEpoch());

    // Unreachable: forced stands, with the cached row.
    backend().faults().inject(devbackend::FaultRule{.kind = devbackend::FaultKind::serverError,
                                                    .pathPrefix = QStringLiteral("/rest/v1/app_update_config"), .status = 503});
    const UpdateCheckResult offline = check();
    EXPECT_EQ(offline.type, UpdateType::forced);
    EXPECT_EQ(offline.config, cachedForced);
    // The fault would also hit the second check, so it is cleared before the new row is to be
    // read.
    backend().faults().clear();

    // The backend lowered its minimum: the fresh row decides and replaces the cache.
    addRow(Json{{"platform", "windows"}, {"min_version", "0.5.0"}, {"recommended_version", "1.5.0"}, {"recommended_title", "New"}});
    // Now 1.0.0 is no longer below the minimum of 0.5.0 but is below the recommended 1.5.0, and
    // there is a title to show, so the verdict drops from forced to recommended.
    const UpdateCheckResult lifted = check();
    EXPECT_EQ(lifted.type, UpdateType::recommended);
    EXPECT_EQ(lifted.config->minVersion, "0.5.0");
    EXPECT_EQ(AppUpdateConfig::fromJsonString(*preferences->getString(AppUpdateRepository::kCachedConfigKey)).minVersion, "0.5.0");
}

// A dismissal counts for one version only: dismissing 1.5.0 silences 1.5.0, while 1.6.0 prompts
// again. There must also be a text that is not blank or an image. A verdict of none still carries
// the configuration, so other parts of the interface can read the latest version from it.
TEST_F(AppUpdateCheckTest, RecommendedPromptsOncePerVersionAndOnlyWithSomethingToShow) {
    struct Case { const char* name; Json row; std::optional<QString> dismissed; UpdateType expected; };
    const Case cases[] = {
        {"title", Json{{"recommended_version", "1.5.0"}, {"recommended_title", "New"}}, std::nullopt, UpdateType::recommended},
        {"dismissed", Json{{"recommended_version", "1.5.0"}, {"recommended_title", "New"}}, QStringLiteral("1.5.0"), UpdateType::none},
        {"another dismissed", Json{{"recommended_version", "1.6.0"}, {"recommended_title", "New"}}, QStringLiteral("1.5.0"), UpdateType::recommended},
        {"blank texts", Json{{"recommended_version", "1.5.0"}, {"recommended_title", "  "}, {"recommended_message", ""}}, std::nullopt, UpdateType::none},
        {"image only", Json{{"recommended_version", "1.5.0"}, {"recommended_image_url", "https://x/a.png"}}, std::nullopt, UpdateType::recommended},
        {"not below", Json{{"recommended_version", "1.0.0"}, {"recommended_title", "New"}}, std::nullopt, UpdateType::none},
    };
    for (const Case& c : cases) {
        for (const Json& row : backend().rows(QStringLiteral("app_update_config"))) backend().deleteRow(QStringLiteral("app_update_config"), row);
        // Removing the stamp alone is enough to make the next check read the backend, even though
        // the cached row of the round before is left in place.
        preferences->remove(AppUpdateRepository::kLastCheckKey);
        preferences->remove(AppUpdateRepository::kDismissedKey);
        if (c.dismissed) repository->dismissRecommendedUpdate(*c.dismissed);
        Json row = c.row;
        // The platform is set on a copy to keep the table short; the windows row is the one that
        // the check takes up.
        row["platform"] = "windows";
        addRow(row);
        const UpdateCheckResult result = check();
        EXPECT_EQ(result.type, c.expected) << c.name;
        EXPECT_TRUE(result.config.has_value()) << c.name;
    }
}

TEST_F(AppUpdateCheckTest, NoConfigurationGivesTheSharedNoneAndTheReadIsOpenToEveryone) {
    // With no row at all the result equals the shared constant, while the cases above with a row
    // report none together with their configuration.
    EXPECT_EQ(check(), UpdateCheckResult::noneWithoutConfig);
    // No client may write the table, signed in or not.
    auto signedIn = signedInClient(QStringLiteral("writer@example.com"));
    for (BackendClient* writer : {client.get(), signedIn.get()}) {
        EXPECT_THROW(await(writer->from(QStringLiteral("app_update_config")).insert(Json{{"id", "x"}, {"platform", "windows"}}).execute()),
                     std::exception);
    }
    addRow(Json{{"platform", "windows"}, {"latest_version", "1.2.0"}});
    // Exactly one row for either reader also shows that the refused inserts left nothing behind,
    // as both tried to add a windows row.
    EXPECT_EQ(await(signedIn->from(QStringLiteral("app_update_config")).select().rows()).size(), 1u);
    EXPECT_EQ(await(client->from(QStringLiteral("app_update_config")).select().rows()).size(), 1u);
}

}  // namespace
}  // namespace quillet
