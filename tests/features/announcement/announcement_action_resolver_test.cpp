/*
 * Checks where a post's action leads and what is reported about it, first by calling the resolver
 * directly and then by tapping the home's banner. The resolver gets a context widget, a post and
 * the surface and trigger names; it reports an app_content_action event, asks the launcher for
 * external addresses and pushes pages on the stack the context sits in. A recording stack and
 * launcher keep what was asked of them, so each outcome is read from the event, the pushes and the
 * launches together. The banner tests publish to the development backend and wait for the banner
 * to load, since its content arrives asynchronously.
 */
#include "announcement_screen_fixture.h"

#include "core/router/route_state.h"
#include "features/announcement/presentation/widgets/announcement_action_resolver.h"
#include "features/announcement/presentation/widgets/announcement_banner_card.h"
#include "features/dashboard/presentation/desktop/dashboard_announcement_banner.h"

#include <QTest>

#include <qcoro/qcorotask.h>

namespace quillet {
namespace {

class AnnouncementActionResolverTest : public test::AnnouncementScreenFixture {
protected:
    // The slug holds a space, so a location must carry it percent-encoded, while a parsed query
    // gives it back as it was. The revision is 2 so that a default of 1 in the event would be
    // noticed.
    static AppContentPost post(Json action, const char* kind = "event") {
        return AppContentPost::fromJson(Json{{"id", "p7"}, {"slug", "spring sale"}, {"kind", kind}, {"title", "Spring"},
                                             {"display_revision", 2}, {"action", std::move(action)}});
    }
    // Awaits the whole resolution, so the event, the launch and any push can be checked as soon as
    // this returns. Without a position the event has no such field.
    void run(QWidget* context, const AppContentPost& post, const QString& surface, const QString& trigger,
             std::optional<int> position = std::nullopt) {
        await(AnnouncementActionResolver::open(context, *container, post, surface, trigger, position));
    }
};

TEST_F(AnnouncementActionResolverTest, EachActionIsFollowedAndReportedAsTheTableSays) {
    const QString detail = QStringLiteral("/announcements/spring%20sale?source_surface=detail");
    // One row per kind of action. A null target stands for an event without action_target, and
    // browserOpens is the launcher's answer, which matters just for the https rows because the
    // others do not reach it.
    struct Case {
        const char* name;
        Json action;
        QString current;  // the location on top when the button is pressed
        bool browserOpens;
        const char* destination;
        const char* result;
        Json target;
        QString pushed;  // empty: no page
    };
    // The scheme is compared without regard to case, as the HTTPS row shows, and other schemes
    // fall back to the detail page. A refused launch does so too. A known but unsupported target
    // is reported by its name, an unknown one as "unsupported". When the detail page is already on
    // top, a differing source_surface does not make it another page: nothing is pushed, though a
    // detail action still reports navigate_detail.
    const Case cases[] = {
        {"none", {{"type", "none"}}, "/", true, "none", "ignored_none", nullptr, {}},
        {"http", {{"type", "external"}, {"url", "http://example.com"}}, "/", true, "announcement_detail",
         "blocked_external_url_fallback_detail", nullptr, detail},
        {"no url", {{"type", "external"}}, "/", true, "announcement_detail", "blocked_external_url_fallback_detail", nullptr, detail},
        {"javascript", {{"type", "external"}, {"url", "javascript:alert(1)"}}, "/", true, "announcement_detail",
         "blocked_external_url_fallback_detail", nullptr, detail},
        {"https", {{"type", "external"}, {"url", "HTTPS://example.com/a"}}, "/", true, "external", "launched_external", nullptr, {}},
        {"https refused", {{"type", "external"}, {"url", "https://example.com/a"}}, "/", false, "external",
         "external_launch_failed", nullptr, detail},
        {"own page", {{"type", "internal"}, {"target", "announcement_detail"}},
         QStringLiteral("/announcements/spring%20sale?source_surface=board"), true, "announcement_detail", "skipped_same_route",
         "announcement_detail", {}},
        {"board", {{"type", "internal"}, {"target", "announcement_board"}}, "/", true, "announcement_board", "navigate_internal",
         "announcement_board", QStringLiteral("/announcements")},
        {"ai usage", {{"type", "internal"}, {"target", "ai_usage"}}, "/", true, "ai_usage", "navigate_internal", "ai_usage",
         QStringLiteral("/settings/usage")},
        {"usage already", {{"type", "internal"}, {"target", "ai_usage"}}, "/settings/usage", true, "ai_usage", "skipped_same_route",
         "ai_usage", {}},
        {"budget", {{"type", "internal"}, {"target", "budget_settings"}}, "/", true, "announcement_detail",
         "unsupported_target_fallback_detail", "budget_settings", detail},
        {"unknown", {{"type", "internal"}, {"target", "lottery"}}, "/", true, "announcement_detail",
         "unsupported_target_fallback_detail", "unsupported", detail},
        {"no target", {{"type", "internal"}}, "/", true, "announcement_detail", "unsupported_target_fallback_detail", nullptr, detail},
        {"detail", {{"type", "detail"}}, "/", true, "announcement_detail", "navigate_detail", nullptr, detail},
        {"detail on top", {{"type", "detail"}}, QStringLiteral("/announcements/spring%20sale?source_surface=board"), true,
         "announcement_detail", "navigate_detail", nullptr, {}},
    };
    for (const Case& c : cases) {
        // A new stack each round starts with no pushes. The launcher is shared by the rounds, so
        // its list has to be cleared by hand.
        test::RecordingPageStack stack;
        stack.location = c.current;
        // The resolver finds its pages through the context widget, so the button has to sit inside
        // the stack. The stack also deletes it.
        auto* button = new QWidget(&stack);
        launcher->opens = c.browserOpens;
        launcher->asked.clear();
        const AppContentPost shown = post(c.action);
        run(button, shown, QStringLiteral("detail"), QStringLiteral("detail_cta_tap"));
        const Json event = lastEvent("app_content_action");
        ASSERT_TRUE(event.is_object()) << c.name;
        EXPECT_EQ(event["destination"], c.destination) << c.name;
        EXPECT_EQ(event["result"], c.result) << c.name;
        // A missing field and an explicit null read the same here, so both match a row whose
        // target is null.
        EXPECT_EQ(event.value("action_target", Json()), c.target) << c.name;
        EXPECT_EQ(event["action"], "detail_cta_tap") << c.name;
        EXPECT_EQ(event["surface"], "detail") << c.name;
        EXPECT_FALSE(event.contains("position")) << c.name;
        EXPECT_EQ(event["display_revision"], 2) << c.name;
        if (c.pushed.isEmpty()) {
            EXPECT_TRUE(stack.pushes.empty()) << c.name;
        } else {
            ASSERT_EQ(stack.pushes.size(), 1u) << c.name;
            EXPECT_EQ(stack.pushes[0].location, c.pushed) << c.name;
            // The post travels along as the page's extra value, which lets the opened page show it
            // without loading it again.
            EXPECT_EQ(AppContentPost::fromVariant(stack.pushes[0].extra), shown) << c.name;
        }
        // The row names take part in the check: those starting with "https" must reach the
        // launcher once, even when it refuses. The row "http" does not match the prefix and
        // expects no launch.
        const bool launches = QString::fromStdString(c.name).startsWith(QLatin1String("https"));
        EXPECT_EQ(launcher->asked.size(), launches ? 1 : 0) << c.name;
    }
}

TEST_F(AnnouncementActionResolverTest, FeedbackFromThePopupCarriesTheFiveParameters) {
    test::RecordingPageStack stack;
    run(&stack, post({{"type", "internal"}, {"target", "feedback"}}, "maintenance"), QStringLiteral("startup_popup"),
        QStringLiteral("popup_cta_tap"));
    ASSERT_EQ(stack.pushes.size(), 1u);
    // Parsing decodes the location, so ref_slug is compared with its plain space. The map is
    // compared as a whole, so a sixth parameter would fail as well as a missing one.
    const RouteState route = parseLocation(stack.pushes[0].location);
    EXPECT_EQ(route.path, "/feedback");
    const QMap<QString, QString> expected{{"source", "app_content"}, {"source_surface", "startup_popup"},
                                          {"ref_content_id", "p7"},   {"ref_slug", "spring sale"},
                                          {"ref_kind", "maintenance"}};
    EXPECT_EQ(route.query, expected);
    EXPECT_EQ(lastEvent("app_content_action")["result"], "navigate_internal");
}

TEST_F(AnnouncementActionResolverTest, AContextNoLongerShownStopsBeforeAnyPage) {
    QWidget alone;  // in no page stack
    // An internal target is given up before the event when the context has no stack, and likewise
    // when the context is null. The detail action further down differs in that its event is sent
    // first.
    run(&alone, post({{"type", "internal"}, {"target", "ai_usage"}}), QStringLiteral("detail"), QStringLiteral("detail_cta_tap"));
    EXPECT_EQ(analytics.count(QStringLiteral("app_content_action")), 0);
    run(nullptr, post({{"type", "internal"}, {"target", "ai_usage"}}), QStringLiteral("detail"), QStringLiteral("detail_cta_tap"));
    EXPECT_EQ(analytics.count(QStringLiteral("app_content_action")), 0);
    // A detail is reported, but no page opens without a stack.
    run(&alone, post({{"type", "detail"}}), QStringLiteral("detail"), QStringLiteral("detail_cta_tap"));
    // The count covers the whole test. The two runs above left it at 0, so this 1 is the detail's
    // event.
    EXPECT_EQ(analytics.count(QStringLiteral("app_content_action")), 1);
}

// The home's banner over the development backend.
class AnnouncementBannerTapTest : public test::AnnouncementScreenFixture {
protected:
    // Publishing under the same slug again stands for an edited post; a higher revision is what
    // makes a banner hidden by a tap come back.
    Json publishBanner(const char* policy, int revision = 1) {
        return publish("banner", {{"kind", "event"}, {"banner_visibility_policy", policy}, {"display_revision", revision},
                                  {"surfaces", {{"board", true}, {"banner", true}}}, {"action", {{"type", "detail"}}}});
    }
    // Returns once the post has been loaded and shown, so a test can use card() right away. The
    // wait is an EXPECT because the ASSERT macros cannot be used in a function that returns a
    // value. The stack owns the banner.
    DashboardAnnouncementBanner* showBanner() {
        stack = std::make_unique<test::RecordingPageStack>();
        auto* banner = new DashboardAnnouncementBanner(*container, stack.get());
        stack->resize(800, 200);
        stack->show();
        EXPECT_TRUE(test::processEventsUntil([&] { return banner->shownPost().has_value(); }));
        return banner;
    }
    std::unique_ptr<test::RecordingPageStack> stack;
};

TEST_F(AnnouncementBannerTapTest, ATapReportsBothEventsAndOpensTheDetailFromTheBanner) {
    publishBanner("always");
    DashboardAnnouncementBanner* banner = showBanner();
    QTest::mouseClick(banner->card(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] { return !stack->pushes.empty(); }));
    EXPECT_EQ(lastEvent("more_menu_tapped"), Json::parse(R"({"menu_item":"announcement_banner"})"));
    // The whole event is compared, so an added or lost parameter fails. The position is 0 for the
    // first banner, whereas a resolver call without a position leaves the field out.
    EXPECT_EQ(lastEvent("app_content_action"),
              Json::parse(R"({"content_id":"id-banner","slug":"banner","kind":"event","surface":"dashboard_banner",
                  "display_revision":1,"action":"banner_tap","action_type":"detail",
                  "destination":"announcement_detail","result":"navigate_detail","position":0})"));
    EXPECT_EQ(stack->pushes[0].location, "/announcements/banner?source_surface=dashboard_banner");
    EXPECT_EQ(parseLocation(stack->pushes[0].location).queryValue(QStringLiteral("source_surface")), QStringLiteral("dashboard_banner"));
    // Policy "always": the banner stays.
    container->invalidate(dashboardAnnouncementBannerProvider);
    // The condition stays false, so events run for the full 300 ms. That gives a wrong hiding the
    // time to happen before the banner is checked.
    test::processEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(banner->shownPost().has_value());
}

TEST_F(AnnouncementBannerTapTest, HideAfterTapIsGoneUntilItsRevisionChanges) {
    publishBanner("hide_after_tap");
    DashboardAnnouncementBanner* banner = showBanner();
    QTest::mouseClick(banner->card(), Qt::LeftButton);  // the card goes from inside its own click
    ASSERT_TRUE(test::processEventsUntil([&] { return !banner->shownPost().has_value(); }));
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(stack->pushes.size(), 1u) << "the tap still opens the detail";

    publishBanner("hide_after_tap", 2);  // republished with a new revision
    // Publishing changes the backend alone. Invalidating the provider is what makes the home ask
    // again and learn of revision 2.
    container->invalidate(dashboardAnnouncementBannerProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return banner->shownPost().has_value(); }));
    EXPECT_EQ(banner->shownPost()->displayRevision, 2);
}

TEST_F(AnnouncementBannerTapTest, ABannerWithoutActionIsShownButTakesNoTap) {
    publish("plain", {{"kind", "notice"}, {"surfaces", {{"board", true}, {"banner", true}}}, {"action", {{"type", "none"}}}});
    DashboardAnnouncementBanner* banner = showBanner();
    ASSERT_NE(banner->card(), nullptr);
    EXPECT_FALSE(banner->card()->showsChevron());
    // Mouse and keyboard are both tried, as either could trigger the card. The 100 ms that follow
    // give a late event or push time to show up.
    QTest::mouseClick(banner->card(), Qt::LeftButton);
    QTest::keyClick(banner->card(), Qt::Key_Return);
    test::processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(analytics.count(QStringLiteral("more_menu_tapped")), 0);
    EXPECT_EQ(analytics.count(QStringLiteral("app_content_action")), 0);
    EXPECT_TRUE(stack->pushes.empty());
    // Being shown still counts: the impression is reported although the taps are not.
    EXPECT_EQ(analytics.count(QStringLiteral("app_content_impression")), 1);
}

}  // namespace
}  // namespace quillet
