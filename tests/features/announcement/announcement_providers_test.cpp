/*
 * Exercises the announcement providers end to end: a provider container talks through a real
 * client to the development backend, whose two content procedures answer from JSON the test sets
 * up. A test fills the scripted answers, opens a container, settles a provider and then checks the
 * decoded result, the recorded request arguments or the recorded analytics events. Preferences and
 * client belong to the fixture and outlive a container, so reopening drops provider state but
 * keeps what was stored. The request and event records grow across loads, which is why many checks
 * depend on the order in which providers are settled.
 */
#include "features/announcement/domain/announcement_providers.h"

#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "support/dev_backend_fixture.h"
#include "support/qt_printers.h"
#include "support/recorded_analytics.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Kept in code-unit order, because the tests compare it with the sent list as a QStringList, where
// a different order counts as a mismatch.
const QStringList kSixteenCapabilities{
    "dashboard_banner_v1", "kind:emergency_v1",  "kind:event_v1",           "kind:feature_v1",
    "kind:legal_v1",       "kind:maintenance_v1", "kind:notice_v1",          "kind:update_v1",
    "notice_board_v1",     "startup_popup_v1",    "target:account_pc",       "target:ai_usage",
    "target:announcement_board", "target:announcement_detail", "target:data_management", "target:feedback"};

// The announcement objects in a container over the development backend,
// whose procedures answer what a test scripts and record what they were asked.
class AnnouncementProvidersTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("preferences.json")));
        // Held by the fixture and handed to each container by override, so one client serves all
        // containers a test opens.
        client = std::shared_ptr<BackendClient>(newClient());
        for (const char* procedure : {"get_app_content_v1", "get_app_content_detail_v1"}) {
            backend().registerProcedure({.name = QLatin1String(procedure),
                                         .handler = [this](const devbackend::ProcedureCall& call) {
                                             // Recorded before the answer is built, so the
                                             // arguments are there whatever the answer turns out
                                             // to be.
                                             asked.push_back(call.args);
                                             // One handler serves both procedures and tells them
                                             // apart by the arguments: a list request names a
                                             // surface, a detail request does not. A surface
                                             // without scripted items gets an empty list.
                                             const QString surface = jsonString(call.args.value("p_surface", Json()));
                                             return surface.isEmpty() ? Json{{"item", detailItem}}
                                                                      : Json{{"items", items.value(toStd(surface), Json::array())}};
                                         },
                                         .requiresUser = false});
        }
    }
    // Drops the container while the fixture's members, which it was built from, still exist.
    void TearDown() override { container.reset(); }

    // Replaces the current container, so references obtained from an earlier one must not be used
    // afterwards. Values that providers read when they are built, such as preferences, have to be
    // set before the provider is first used.
    ProviderContainer& open(const QLocale& locale = QLocale(QLocale::Korean, QLocale::SouthKorea)) {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(preferences), backendClientProvider.overrideWithValue(client),
            appLocaleProvider.overrideWithValue(locale),
            announcementAppVersionProvider.overrideWithValue(QStringLiteral("1.4.0"))});
        return *container;
    }
    // Waits for the provider's future in the current container and returns its value; open() must
    // have run first.
    template <typename T>
    T settled(const FutureProvider<T>& provider) {
        return await(container->future(provider));
    }
    // Builds the smallest post a test needs, with slug and title derived from the id: "a" gets the
    // slug "slug-a". Entries in fields are copied last, so they add to these defaults or replace
    // them.
    Json post(const char* id, Json fields = Json::object()) const {
        Json object{{"id", id}, {"slug", std::string("slug-") + id}, {"title", id}};
        for (auto it = fields.begin(); it != fields.end(); ++it) object[it.key()] = it.value();
        return object;
    }
    // Gives a timestamp relative to the fake clock: -60000 is one minute before its present time.
    // It is written in UTC, so the instant does not depend on the machine's time zone.
    std::string published(qint64 offsetMs) const {
        return toStd(QDateTime::fromMSecsSinceEpoch(clock.nowMillisecondsSinceEpoch() + offsetMs, Qt::UTC).toString(Qt::ISODateWithMs));
    }
    static QStringList textsOf(const Json& list) {
        QStringList texts;
        for (const Json& text : list) texts.append(jsonString(text));
        return texts;
    }

    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0))};
    test::TempDir folder;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<BackendClient> client;
    std::unique_ptr<ProviderContainer> container;
    Json items = Json::object();  // surface -> the items answered
    // Stays JSON null unless a test sets it, and null stands for a detail that was not found.
    Json detailItem;
    // Arguments of both procedures in call order; tests clear it by hand when they want to count
    // from zero.
    std::vector<Json> asked;
};

// The three loads are settled one after another, so the position in the record identifies the
// surface: badge preview first, then banner, then popup.
TEST_F(AnnouncementProvidersTest, RequestsCarryTheContextAndEachSurfacesLimit) {
    open();
    settled(announcementBadgePreviewProvider);
    settled(dashboardAnnouncementBannerProvider);
    settled(startupAnnouncementPopupProvider);
    ASSERT_EQ(asked.size(), 3u);
    const std::pair<const char*, int> expected[] = {{"board", 15}, {"dashboard_banner", 5}, {"startup_popup", 5}};
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const Json& args = asked[i];
        QStringList names;
        for (auto it = args.begin(); it != args.end(); ++it) names.append(QString::fromStdString(it.key()));
        // Compares names in sequence, so the order of the arguments is checked as well as their
        // presence.
        EXPECT_EQ(names, QStringList({"p_surface", "p_locale", "p_platform", "p_app_version", "p_capabilities", "p_limit", "p_cursor"}));
        EXPECT_EQ(jsonString(args["p_surface"]), expected[i].first);
        EXPECT_EQ(args["p_limit"].get<int>(), expected[i].second);
        EXPECT_TRUE(args["p_cursor"].is_null());
        EXPECT_EQ(jsonString(args["p_platform"]), "windows");
        EXPECT_EQ(jsonString(args["p_app_version"]), "1.4.0");
        EXPECT_EQ(textsOf(args["p_capabilities"]), kSixteenCapabilities);
    }
    // The badge preview above also asks for the "board" surface, but with 15; the board's own
    // limit is a separate value.
    EXPECT_EQ(kAnnouncementBoardLimit, 50);

    // A fresh installation also announces itself, in code-unit order.
    preferences->setBool(QStringLiteral("new_install_first_run_v1"), true);
    QStringList withNewInstall = kSixteenCapabilities;
    // Index 8 lies between "kind:update_v1" and "notice_board_v1": "ne" sorts before "no".
    withNewInstall.insert(8, QStringLiteral("new_install_v1"));
    const std::pair<QLocale, const char*> locales[] = {{QLocale(QLocale::Korean, QLocale::SouthKorea), "ko-KR"},
                                                       {QLocale(QLocale::Japanese, QLocale::Japan), "ja-JP"},
                                                       {QLocale(QLocale::English, QLocale::UnitedStates), "en-US"}};
    for (const auto& [locale, tag] : locales) {
        // Without this, the earlier requests would remain and asked[0] would not belong to the
        // current locale.
        asked.clear();
        open(locale);
        detailItem = nullptr;
        EXPECT_FALSE(settled(announcementDetailProvider(QStringLiteral("spring"))).has_value());
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(jsonString(asked[0]["p_locale"]), QString::fromLatin1(tag));
        EXPECT_EQ(jsonString(asked[0]["p_slug"]), "spring");
        EXPECT_EQ(textsOf(asked[0]["p_capabilities"]), withNewInstall);
        // A detail request names a single slug, so it carries no page limit.
        EXPECT_FALSE(asked[0].contains("p_limit"));
    }
    // Without a preferences store the installation is not new.
    ProviderContainer bare;
    EXPECT_FALSE(bare.read(announcementNewInstallProvider));
}

TEST_F(AnnouncementProvidersTest, TheMenuBadgeFollowsThePreviewUntilTheBoardHasLoaded) {
    // The baseline equals the clock's present time, so "old", published a minute earlier, falls
    // before it and "new", a minute later, after it.
    preferences->setInt(AnnouncementSeenStore::badgeBaselineKey, clock.nowMillisecondsSinceEpoch());
    items["board"] = Json::array({post("old", {{"published_at", published(-60000)}}), post("new", {{"published_at", published(60000)}})});
    open();
    EXPECT_FALSE(container->read(announcementMenuBadgeProvider)) << "false while the preview loads";
    const QList<AppContentPost> preview = settled(announcementBadgePreviewProvider);
    ASSERT_EQ(preview.size(), 2);
    EXPECT_TRUE(container->read(announcementMenuBadgeProvider));

    // The board's own list, here without a new post, takes over.
    QList<AppContentPost> board{preview[0]};
    // The preview still holds the new post, so a false badge here shows that the loaded board
    // replaces the preview instead of being merged with it.
    container->setState(announcementBoardCacheProvider, std::optional(board));
    EXPECT_FALSE(container->read(announcementMenuBadgeProvider));
    board.push_back(preview[1]);
    container->setState(announcementBoardCacheProvider, std::optional(board));
    EXPECT_TRUE(container->read(announcementMenuBadgeProvider));
    container->read(announcementSeenStoreProvider)->markDetailSeen(preview[1]);
    // Forces the badge to be computed again, so that the next read takes the changed seen store
    // into account.
    container->invalidate(announcementMenuBadgeProvider);
    EXPECT_FALSE(container->read(announcementMenuBadgeProvider));
    // Only the preview reached the backend; the board list was put into its cache directly.
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(AnnouncementProvidersTest, EachSurfaceReportsItsLoad) {
    // Lives through the whole test and keeps counting when the container is replaced, so the event
    // indexes below run on across both containers.
    test::RecordedAnalytics analytics;
    // The prefix matches the list procedure only; the detail procedure's path differs right after
    // "get_app_content_".
    open();
    // A failing banner request: no banner and one failure event.
    const int fault = backend().faults().inject({.kind = devbackend::FaultKind::serverError,
                                                 .pathPrefix = QStringLiteral("/rest/v1/rpc/get_app_content_v1")});
    EXPECT_TRUE(settled(dashboardAnnouncementBannerProvider).isEmpty());
    std::vector<Json> events = analytics.named(QStringLiteral("app_content_load_result"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(jsonString(events[0]["surface"]), "dashboard_banner");
    EXPECT_FALSE(events[0]["success"].get<bool>());
    EXPECT_EQ(jsonString(events[0]["error_code"]), "announcement_load_failed");
    // The fault has to go before the next list request, which uses the same path.
    backend().faults().remove(fault);

    // Five popups, the second and fourth eligible: the second pops up.
    const Json enabled{{"enabled", true}, {"frequency", "once"}};
    // "a" and "e" have no popup settings and "c" has them disabled, which leaves "b" and "d".
    // Hence 5 fetched, 2 eligible and 1 visible, the first eligible in list order.
    items["startup_popup"] = Json::array({post("a"), post("b", {{"popup", enabled}}), post("c", {{"popup", {{"enabled", false}}}}),
                                          post("d", {{"popup", enabled}}), post("e")});
    const std::optional<AppContentPost> chosen = settled(startupAnnouncementPopupProvider);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->id, "b");
    events = analytics.named(QStringLiteral("app_content_load_result"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(jsonString(events[1]["surface"]), "startup_popup");
    EXPECT_EQ(events[1]["fetched_count"], 5);
    EXPECT_EQ(events[1]["item_count"], 2);
    EXPECT_EQ(events[1]["eligible_count"], 2);
    EXPECT_EQ(events[1]["visible_count"], 1);

    // The banner keeps, in order, what its rule keeps; a detail without item counts 0.
    items["dashboard_banner"] = Json::array({post("x", {{"banner_visibility_policy", "hide_after_detail"}}), post("y")});
    // A new container starts the banner load over, since the previous one had already settled it
    // with the failed request's empty list.
    open();
    // Marked before the banner loads, so its filter already finds "x" seen. "y" carries no such
    // policy and stays.
    container->read(announcementSeenStoreProvider)->markDetailSeen(AppContentPost::fromJson(post("x")));
    const QList<AppContentPost> banner = settled(dashboardAnnouncementBannerProvider);
    ASSERT_EQ(banner.size(), 1);
    EXPECT_EQ(banner[0].id, "y");
    detailItem = nullptr;
    EXPECT_FALSE(settled(announcementDetailProvider(QStringLiteral("gone"))).has_value());
    events = analytics.named(QStringLiteral("app_content_load_result"));
    // In order: the failed banner, the popup, the filtered banner and the detail. The missing
    // detail is reported as a success with no items, unlike the failed request.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2]["fetched_count"], 2);
    EXPECT_EQ(events[2]["visible_count"], 1);
    EXPECT_EQ(jsonString(events[3]["surface"]), "detail");
    EXPECT_TRUE(events[3]["success"].get<bool>());
    EXPECT_EQ(events[3]["item_count"], 0);

    // The developer switch: two fixed posts, no request, no event.
    asked.clear();
    // Set in the open container, where the banner had already loaded, so this also checks that the
    // banner follows the switch without reopening.
    container->setState(debugDashboardBannerPreviewProvider, true);
    const QList<AppContentPost> preview = settled(dashboardAnnouncementBannerProvider);
    ASSERT_EQ(preview.size(), 2);
    EXPECT_EQ(preview[0].id, "debug-preview-notice");
    EXPECT_TRUE(preview[0].pinned);
    EXPECT_FALSE(preview[1].summary.has_value());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(analytics.count(QStringLiteral("app_content_load_result")), 4);
}

}  // namespace
}  // namespace quillet
