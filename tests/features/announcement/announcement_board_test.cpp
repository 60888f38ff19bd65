/*
 * Tests the announcement board and the detail page against the development backend, from
 * publishing a post to the view that is counted for it. The board is opened through the real
 * navigator, so a tapped row reports its event, loses its dot and leads to a detail page that
 * already has its post. The detail page is also built straight from router locations, with or
 * without a post handed over. Loads are asynchronous: tests wait for a state and then compare the
 * requests made, the events reported and what the seen store remembers. Label, style and state
 * texts have tests of their own, and the screenshots come last.
 */
#include "announcement_screen_fixture.h"

#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/router/desktop_router.h"
#include "features/announcement/presentation/announcement_list_view_model.h"
#include "features/announcement/presentation/desktop/announcement_detail_screen.h"
#include "features/announcement/presentation/desktop/announcement_list_screen.h"
#include "features/announcement/presentation/widgets/announcement_list_item.h"
#include "features/announcement/presentation/widgets/announcement_style.h"
#include "support/painted_texts.h"
#include "support/png_page.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"
#include "widgets/network_image_view.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace quillet {
namespace {

class AnnouncementBoardTest : public test::AnnouncementScreenFixture {
protected:
    // The board as the More tab opens it: a page of the window's navigator.
    AnnouncementListScreen* openBoard() {
        // Returns the board whether the navigator's top screen is the board itself or a widget
        // around it, and null when neither holds. The board is usually still loading at this
        // point, so tests wait for settled() before reading rows.
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        // The window is the navigator's parent and deletes it, so the plain pointer kept in the
        // fixture is valid only as long as the window is.
        navigator = new DesktopNavigator(*container, DesktopScreenRegistry().factory(), nullptr, window.get());
        navigator->resize(900, 700);
        navigator->go(QStringLiteral("/announcements"));
        window->show();
        QWidget* top = navigator->topScreen();
        if (auto* board = dynamic_cast<AnnouncementListScreen*>(top)) return board;
        return top ? top->findChild<AnnouncementListScreen*>() : nullptr;
    }
    // Settled means no longer loading: a list, an empty board and an error all count. A test
    // therefore still has to check which of them it got.
    static bool settled(AnnouncementListScreen* board) {
        return !std::holds_alternative<AnnouncementListLoading>(board->viewModel()->state());
    }
    // Works like openBoard: the detail may be the top screen or lie inside it, and null means that
    // no detail is on top.
    AnnouncementDetailScreen* topDetail() const {
        QWidget* top = navigator->topScreen();
        if (auto* detail = dynamic_cast<AnnouncementDetailScreen*>(top)) return detail;
        return top ? top->findChild<AnnouncementDetailScreen*>() : nullptr;
    }

    // The screens go before the container they read, as the window goes
    // before the application's container.
    void TearDown() override {
        window.reset();
        // Widgets that were handed to deleteLater are destroyed here, while the container they may
        // still read exists. Leaving them for later would let them outlive it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AnnouncementScreenFixture::TearDown();
    }

    std::unique_ptr<QWidget> window;
    DesktopNavigator* navigator = nullptr;
};

TEST_F(AnnouncementBoardTest, AnEmptyBoardReloadsFromTheButtonAndF5) {
    test::ScopedLanguage english(AppLanguage::English);
    AnnouncementListScreen* board = openBoard();
    ASSERT_TRUE(board);
    ASSERT_TRUE(test::processEventsUntil([&] { return settled(board); }));
    EXPECT_EQ(toString(board->viewModel()->state()), "AnnouncementListUiState.empty()");
    EXPECT_TRUE(board->findChild<QWidget*>(QStringLiteral("announcementEmptyState"))->isVisible());
    // Procedure calls are counted over the whole test, so each further load below adds one:
    // opening gives 1, the button 2 and F5 3.
    EXPECT_EQ(requests(kContentProcedure), 1);
    EXPECT_EQ(lastEvent("app_content_load_result"), Json::parse(R"({"surface":"board","success":true,"item_count":0,"fetched_count":0,"visible_count":0})"));

    publish("spring");
    board->findChild<QToolButton*>(QStringLiteral("announcementRefreshButton"))->click();
    // The click changes the state at once, before any event runs. This also makes the next wait
    // meaningful, as settled() would otherwise be true from the load before.
    EXPECT_TRUE(std::holds_alternative<AnnouncementListLoading>(board->viewModel()->state())) << "a refresh shows the loading view";
    ASSERT_TRUE(test::processEventsUntil([&] { return settled(board); }));
    EXPECT_EQ(requests(kContentProcedure), 2);
    ASSERT_EQ(board->rows().size(), 1u);
    EXPECT_EQ(board->rows()[0]->post().slug, "spring");
    // A successful load fills the cache; the failing load in the next test leaves it without a
    // value.
    ASSERT_TRUE(container->read(announcementBoardCacheProvider).has_value());

    QTest::keyClick(board, Qt::Key_F5);
    ASSERT_TRUE(test::processEventsUntil([&] { return settled(board); }));
    EXPECT_EQ(requests(kContentProcedure), 3);
}

TEST_F(AnnouncementBoardTest, AFailedLoadOffersRetryWhichShowsTheList) {
    test::ScopedLanguage english(AppLanguage::English);
    publish("spring");
    // The fault applies to one request only. The opening uses it up, so the retry below reaches
    // the backend normally without the fault being taken back.
    backend().faults().inject({.kind = devbackend::FaultKind::serverError, .pathPrefix = QLatin1String(kContentProcedure), .times = 1});
    AnnouncementListScreen* board = openBoard();
    ASSERT_TRUE(test::processEventsUntil([&] { return settled(board); }));
    // The state holds a code and not a sentence. The screen turns it into the language's text,
    // which is why the label below reads differently.
    EXPECT_EQ(toString(board->viewModel()->state()), "AnnouncementListUiState.error(message: announcement_load_failed)");
    EXPECT_EQ(board->findChild<QLabel*>(QStringLiteral("announcementErrorMessage"))->text(), "Couldn't load notices.");
    EXPECT_FALSE(container->read(announcementBoardCacheProvider).has_value()) << "a failure leaves the cache as it was";
    EXPECT_EQ(lastEvent("app_content_load_result"),
              Json::parse(R"({"surface":"board","success":false,"error_code":"announcement_load_failed"})"));
    // Any other message is shown as it stands.
    EXPECT_EQ(AnnouncementListScreen::errorText(QStringLiteral("offline")), "offline");

    auto* retry = board->findChild<QPushButton*>(QStringLiteral("announcementRetryButton"));
    ASSERT_TRUE(retry && retry->isVisible());
    EXPECT_EQ(retry->text(), "Retry");
    retry->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return settled(board); }));
    ASSERT_EQ(board->rows().size(), 1u);
    EXPECT_TRUE(board->rows()[0]->isVisible());
}

TEST_F(AnnouncementBoardTest, ATappedRowLosesItsDotTheMenuBadgeGoesWithTheLastAndTheDetailOpensWithThePost) {
    // The priorities fix the order of the rows, highest first: the first post has none set and
    // stands above -1 and -2. The positions checked later depend on this order.
    publish("first", {{"kind", "event"}, {"display_revision", 3}});
    publish("second", {{"priority", -1}});
    publish("old", {{"published_at", at(-2 * 3600 * 1000)}, {"priority", -2}});  // before the baseline: no dot
    AnnouncementListScreen* board = openBoard();
    ASSERT_TRUE(test::processEventsUntil([&] { return settled(board); }));
    ASSERT_EQ(board->rows().size(), 3u);
    // Reads the dots from the current rows on every call, so it stays right if the board replaces
    // its row widgets.
    const auto dots = [&] {
        std::vector<bool> shown;
        for (AnnouncementListItem* row : board->rows()) shown.push_back(row->showsNewDot());
        return shown;
    };
    // The first two posts count as new and the one from two hours ago does not, so two taps are
    // enough to clear the badge.
    EXPECT_EQ(dots(), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(container->read(announcementMenuBadgeProvider));

    board->rows()[0]->click();
    QApplication::processEvents();
    EXPECT_EQ(dots(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(container->read(announcementMenuBadgeProvider)) << "the second post still shows its dot";
    EXPECT_EQ(analytics.count(QStringLiteral("app_content_action")), 1);
    EXPECT_EQ(lastEvent("app_content_action"), Json::parse(R"({"content_id":"id-first","slug":"first","kind":"event","surface":"board",
        "display_revision":3,"action":"list_item_tap","action_type":"detail",
        "destination":"announcement_detail","result":"navigate_detail","position":0})"));

    // The detail came with the post: shown at once, no detail request.
    AnnouncementDetailScreen* detail = topDetail();
    ASSERT_TRUE(detail);
    // The location says where the detail was opened from, and the screen takes its source surface
    // from it.
    EXPECT_EQ(navigator->currentLocation(), "/announcements/first?source_surface=board");
    EXPECT_EQ(detail->sourceSurface(), "board");
    ASSERT_TRUE(detail->shownPost().has_value());
    EXPECT_EQ(detail->shownPost()->id, "id-first");
    QApplication::processEvents();
    EXPECT_EQ(requests(kDetailProcedure), 0);

    // The board stays alive under the detail, so the pointer and its rows can be used again after
    // going back.
    navigator->pop();
    QApplication::processEvents();
    board->rows()[1]->click();
    QApplication::processEvents();
    EXPECT_EQ(dots(), (std::vector<bool>{false, false, false}));
    // The badge goes only now, because it stands for any post that still has its dot. After the
    // first tap one was left, after the second none.
    EXPECT_FALSE(container->read(announcementMenuBadgeProvider));
    EXPECT_EQ(lastEvent("app_content_action")["position"], 1);
    // Each opened post counts one view; the test ends once both have arrived.
    EXPECT_TRUE(test::processEventsUntil([&] { return requests(kViewProcedure) == 2; }));
}

TEST_F(AnnouncementBoardTest, TheBoardsViewModelGoesWithTheBoardSoEachOpeningLoads) {
    AnnouncementListScreen* board = openBoard();
    ASSERT_TRUE(test::processEventsUntil([&] { return settled(board); }));
    navigator->go(QStringLiteral("/settings"));
    // The order matters: the replaced board has to be destroyed first, since it is what keeps its
    // view model in use. Only then can the container dispose of the provider and exists() turn
    // false.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    container->flushDisposals();
    EXPECT_FALSE(container->exists(announcementListViewModelProvider));
    navigator->go(QStringLiteral("/announcements"));
    // The second request proves that the new opening loaded for itself. With a view model left
    // over from the first board, the count would stay at 1.
    ASSERT_TRUE(test::processEventsUntil([&] { return requests(kContentProcedure) == 2; }));
}

// The detail page as the router builds it from a location.
class AnnouncementDetailTest : public test::AnnouncementScreenFixture {
protected:
    // Goes through the router, so the screen gets the same arguments as in the running
    // application. Several screens may be open at once: the vector holds pointers, so one returned
    // earlier stays valid when the vector grows. Showing the screen is followed by one round of
    // events, which is enough for a handed post but not for one that must be loaded.
    AnnouncementDetailScreen* open(const QString& location, const QVariant& extra = {}) {
        const RoutePage page = DesktopRouter().resolve(location, extra);
        EXPECT_EQ(page.screen, "AnnouncementDetailScreen");
        screens.push_back(std::make_unique<AnnouncementDetailScreen>(*container, page.arguments));
        screens.back()->resize(800, 900);
        screens.back()->show();
        QApplication::processEvents();
        return screens.back().get();
    }
    // Turns a row of the backend's table into the post as an English reader gets it. The table
    // keeps texts per language, while the post has them at its top level. Optional fields missing
    // from the row become null, which the post reads as not given.
    AppContentPost postOf(const Json& row) {
        return AppContentPost::fromJson(Json{{"id", row["id"]}, {"slug", row["slug"]}, {"kind", row["kind"]},
                                             {"title", row["texts"]["en"]["title"]},
                                             {"summary", row["texts"]["en"].value("summary", Json())},
                                             {"body", row["texts"]["en"].value("body", Json())},
                                             {"cta_label", row["texts"]["en"].value("cta_label", Json())},
                                             {"image_url", row.value("image_url", Json())},
                                             {"action", row.value("action", Json())},
                                             {"banner_visibility_policy", row["banner_visibility_policy"]},
                                             {"display_revision", row["display_revision"]}});
    }
    std::vector<std::unique_ptr<AnnouncementDetailScreen>> screens;
};

// A known source_surface is reported as it is and an unknown one as "unknown", so free text from a
// location does not get into the event. Without the parameter the source depends on the post:
// handed over gives "route_extra", loaded by its slug gives "deep_link".
TEST_F(AnnouncementDetailTest, TheSourceComesFromTheRouteAndIsReportedSafely) {
    const AppContentPost post = postOf(publish("spring"));
    struct Case {
        QString location;
        bool withPost;
        QString source;
    };
    const Case cases[] = {
        {QStringLiteral("/announcements/spring?source_surface=board"), true, QStringLiteral("board")},
        {QStringLiteral("/announcements/spring?source_surface=dashboard_banner"), false, QStringLiteral("dashboard_banner")},
        {QStringLiteral("/announcements/spring?source_surface=newsletter"), true, QStringLiteral("unknown")},
        {QStringLiteral("/announcements/spring"), true, QStringLiteral("route_extra")},
        {QStringLiteral("/announcements/spring"), false, QStringLiteral("deep_link")},
    };
    for (const Case& c : cases) {
        // An invalid QVariant stands for a location opened without a post. Such a screen has to
        // load it first, hence the wait before the event is read.
        AnnouncementDetailScreen* screen = open(c.location, c.withPost ? post.toVariant() : QVariant());
        ASSERT_TRUE(test::processEventsUntil([&] { return screen->shownPost().has_value(); })) << c.location.toStdString();
        QApplication::processEvents();
        EXPECT_EQ(lastEvent("app_content_detail_viewed")["source"], toStd(c.source))
            << c.location.toStdString();
    }
    // A map or a text as extra value is no post.
    EXPECT_FALSE(AppContentPost::fromVariant(QVariantMap{{QStringLiteral("id"), QStringLiteral("x")}}).has_value());
}

TEST_F(AnnouncementDetailTest, AHandedPostNeedsNoRequestASlugOneAndAMissingPostShowsNotFound) {
    const AppContentPost post = postOf(publish("spring", Json::object(), {{"summary", "Short"}}));
    AnnouncementDetailScreen* handed = open(QStringLiteral("/announcements/spring?source_surface=board"), post.toVariant());
    ASSERT_TRUE(handed->shownPost().has_value()) << "shown at once";
    QApplication::processEvents();
    // No detail request after events have run shows that the handed post was enough. The count
    // goes to 1 with the screen opened by slug alone.
    EXPECT_EQ(requests(kDetailProcedure), 0);

    AnnouncementDetailScreen* bySlug = open(QStringLiteral("/announcements/spring"));
    // Right after opening there is nothing to show yet, which tells this path apart from the
    // handed post above.
    EXPECT_FALSE(bySlug->shownPost().has_value());
    ASSERT_TRUE(test::processEventsUntil([&] { return bySlug->shownPost().has_value(); }));
    EXPECT_EQ(requests(kDetailProcedure), 1);
    // No body: the summary is shown again as the text.
    EXPECT_EQ(bySlug->findChild<QLabel*>(QStringLiteral("announcementDetailBody"))->text(), "Short");

    // An unknown slug ends in the not-found view and not in an endless wait, but only after the
    // backend has answered.
    AnnouncementDetailScreen* missing = open(QStringLiteral("/announcements/nowhere"));
    ASSERT_TRUE(test::processEventsUntil([&] { return missing->isShowingNotFound(); }));
}

TEST_F(AnnouncementDetailTest, TheSamePostTwiceInARunIsReportedTwiceAndCountedOnce) {
    const AppContentPost post = postOf(publish("spring"));
    open(QStringLiteral("/announcements/spring?source_surface=board"), post.toVariant());
    open(QStringLiteral("/announcements/spring?source_surface=board"), post.toVariant());
    ASSERT_TRUE(test::processEventsUntil([&] { return requests(kViewProcedure) >= 1; }));
    // A second view request would come a little after the first, so events run for another 200 ms
    // before the count is taken as final.
    test::processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(analytics.count(QStringLiteral("app_content_detail_viewed")), 2);
    // Analytics reports both openings, but the backend is told once: the first opening marks the
    // post as seen in the store, and the second finds it there.
    EXPECT_EQ(requests(kViewProcedure), 1);
    const Json stored = backend().rows(devbackend::kAppContentPostsTable).front();
    EXPECT_EQ(stored["view_count"], 1);
    EXPECT_TRUE(container->read(announcementSeenStoreProvider)->isDetailSeen(post));
}

TEST_F(AnnouncementDetailTest, OpeningABannerThatHidesAfterItsDetailDropsItFromTheHome) {
    const AppContentPost post = postOf(publish("banner", {{"banner_visibility_policy", "hide_after_detail"},
                                                          {"surfaces", {{"board", true}, {"banner", true}}}}));
    QList<AppContentPost> banner;
    QObject watcher;
    // Loading states and errors are skipped, so the list keeps its last loaded value. That way an
    // empty list further down means a finished load without the banner, and not a reload under
    // way. Firing at once also covers a value that is there already.
    container->listen(dashboardAnnouncementBannerProvider, &watcher, [&](const AsyncValue<QList<AppContentPost>>& posts) {
        if (!posts.isLoading && posts.hasValue()) banner = *posts;
    }, /*fireImmediately=*/true);
    ASSERT_TRUE(test::processEventsUntil([&] { return banner.size() == 1; }));
    // Unlike the banner tests, this one invalidates nothing itself. Opening the detail has to make
    // the home's list load again or drop the post.
    open(QStringLiteral("/announcements/banner?source_surface=dashboard_banner"), post.toVariant());
    ASSERT_TRUE(test::processEventsUntil([&] { return banner.isEmpty(); }));
    EXPECT_TRUE(container->read(announcementSeenStoreProvider)->isDetailSeen(post));
}

TEST_F(AnnouncementDetailTest, TheButtonFollowsTheActionTypeAndAnUnreadableImageLeavesNothing) {
    test::ScopedLanguage english(AppLanguage::English);
    // The text is the button's expected label, and no value means that there must be no button. A
    // post whose action is its own detail has none, even with a label set, as the reader is
    // already there. An external action without a label gets a default.
    struct Case {
        Json action;
        Json texts;
        std::optional<QString> button;
    };
    const Case cases[] = {
        {{{"type", "external"}, {"url", "https://example.com/spring"}}, Json::object(), QStringLiteral("Learn more")},
        {{{"type", "internal"}, {"target", "ai_usage"}}, {{"cta_label", "See usage"}}, QStringLiteral("See usage")},
        {{{"type", "detail"}}, {{"cta_label", "Unused"}}, std::nullopt},
        {{{"type", "none"}}, Json::object(), std::nullopt},
    };
    // Runs on through both loops, giving post-0 to post-3 and then image-4 and image-5, so no slug
    // is used twice.
    int serial = 0;
    for (const Case& c : cases) {
        const std::string slug = "post-" + std::to_string(serial++);
        const AppContentPost post = postOf(publish(slug, {{"action", c.action}}, c.texts));
        AnnouncementDetailScreen* screen = open(QStringLiteral("/announcements/") + QString::fromStdString(slug), post.toVariant());
        ASSERT_EQ(screen->actionButton() != nullptr, c.button.has_value()) << slug;
        if (c.button) {
            EXPECT_EQ(screen->actionButton()->text(), *c.button);
        }
    }
    // Two ways for an image to fail: an address that is not on the web and one whose server gives
    // no picture. Both must end in the failed state.
    for (const char* address : {"file:///etc/hostname", "http://127.0.0.1:1/missing.png"}) {
        const AppContentPost post = postOf(publish(std::string("image-") + std::to_string(serial++), {{"image_url", address}}));
        AnnouncementDetailScreen* screen = open(QStringLiteral("/announcements/") + post.slug, post.toVariant());
        ASSERT_TRUE(test::processEventsUntil([&] { return screen->imageView()->state() == NetworkImageView::State::failed; })) << address;
        // A height of 0 at any ordinary width is what keeps a failed image from leaving a gap in
        // the layout; 600 is just an example.
        EXPECT_EQ(screen->imageView()->heightForWidth(600), 0) << address;
    }
}

TEST(AnnouncementStyleTest, EachKindHasItsLabelAndMaintenanceAndLegalLookUrgent) {
    test::ScopedLanguage english(AppLanguage::English);
    // A kind looks urgent when its whole style equals that of the emergency kind. The check runs
    // in both themes and also the other way: an ordinary kind must differ.
    struct Case {
        AppContentKind kind;
        const char* label;
        bool looksUrgent;
        QColor lightForeground;
    };
    const Case cases[] = {
        {AppContentKind::notice, "Notice", false, QColor(0x11, 0x18, 0x17)},
        {AppContentKind::event, "Event", false, QColor(0xA8, 0x55, 0xF7)},
        {AppContentKind::feature, "New", false, QColor(0x00, 0xB4, 0xB4)},
        {AppContentKind::emergency, "Urgent", true, QColor(0x99, 0x1B, 0x1B)},
        {AppContentKind::maintenance, "Maintenance", true, QColor(0x99, 0x1B, 0x1B)},
        {AppContentKind::legal, "Important", true, QColor(0x99, 0x1B, 0x1B)},
        {AppContentKind::update, "Update", false, QColor(0x92, 0x40, 0x0E)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(announcementKindLabel(c.kind), c.label);
        EXPECT_EQ(announcementStyleOf(false, c.kind).foreground, c.lightForeground) << c.label;
        for (const bool dark : {false, true})
            EXPECT_EQ(announcementStyleOf(dark, c.kind) == announcementStyleOf(dark, AppContentKind::emergency), c.looksUrgent) << c.label;
    }
    EXPECT_EQ(announcementStyleOf(true, AppContentKind::emergency).foreground, QColor(0xFC, 0xA5, 0xA5));
    // The event's background may have another colour in the dark theme but keeps the same
    // transparency.
    EXPECT_EQ(announcementStyleOf(true, AppContentKind::event).background.alphaF(), announcementStyleOf(false, AppContentKind::event).background.alphaF());
    // Takes over from the English scope above until the test ends, so the label is seen to follow
    // the language of the moment.
    test::ScopedLanguage japanese(AppLanguage::Japanese);
    EXPECT_EQ(announcementKindLabel(AppContentKind::maintenance), "メンテナンス");
}

TEST(AnnouncementListUiStateTest, StatesCompareByValueAndReadAsText) {
    const AppContentPost a = AppContentPost::fromJson(Json{{"id", "a"}, {"slug", "sa"}});
    const AppContentPost b = AppContentPost::fromJson(Json{{"id", "b"}, {"slug", "sb"}, {"kind", "legal"}, {"display_revision", 2}});
    // The order of the posts matters for equality and that of the new ids does not, since they
    // form a set. The ids are given as b, a here and still read {a, b} in the text. Post a has no
    // kind or revision and shows the defaults, notice and 1.
    const AnnouncementListUiState loaded = AnnouncementListLoaded({a, b}, {QStringLiteral("b"), QStringLiteral("a")});
    EXPECT_EQ(loaded, AnnouncementListUiState(AnnouncementListLoaded({a, b}, {QStringLiteral("a"), QStringLiteral("b")})));
    EXPECT_NE(loaded, AnnouncementListUiState(AnnouncementListLoaded({a, b}, {QStringLiteral("a")})));
    EXPECT_NE(loaded, AnnouncementListUiState(AnnouncementListLoaded({b, a}, {QStringLiteral("a"), QStringLiteral("b")})));
    EXPECT_EQ(toString(loaded),
              "AnnouncementListUiState.loaded(items: [AppContentPost(id: a, slug: sa, kind: AppContentKind.notice, displayRevision: 1), "
              "AppContentPost(id: b, slug: sb, kind: AppContentKind.legal, displayRevision: 2)], newPostIds: {a, b})");
    EXPECT_EQ(toString(AnnouncementListLoading{}), "AnnouncementListUiState.loading()");
    EXPECT_EQ(toString(AnnouncementListError{QStringLiteral("x")}), "AnnouncementListUiState.error(message: x)");
}

// For a person to look at under the build folder; the Japanese and English
// forms show no Korean outside the posts' own texts.
TEST_F(AnnouncementDetailTest, Screenshots) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/announcement"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The backend serves the picture itself, so the detail's image loads without any outside
    // address.
    test::servePngPage(backend(), QStringLiteral("/test/notice.png"), QSize(720, 300), QColor(0xA8, 0x55, 0xF7));
    const char* kinds[] = {"notice", "event", "feature", "emergency", "maintenance", "legal", "update"};
    int priority = 10;
    for (const char* kind : kinds)
        publish(std::string("kind-") + kind, {{"kind", kind}, {"priority", priority--}},
                {{"title", std::string("A ") + kind + " post"},
                 {"summary", "A summary long enough to need a second line on a narrow board, and then some more words "
                             "so that the second line is cut with an ellipsis at its end."}});
    const AppContentPost withImage = postOf(publish("with-image", {{"kind", "event"}, {"image_url", toStd(backend().baseUrl() + "/test/notice.png")},
                                                                   {"action", {{"type", "external"}, {"url", "https://example.com"}}}},
                                                    {{"title", "Spring event"}, {"summary", "Until the end of March"},
                                                     {"body", "Record ten expenses this month.\nA second paragraph."}}));
    // Sets language and theme before each call, so widgets must be created inside the callback to
    // take them. An ASSERT that fails in there ends that one call and not the whole test, so the
    // remaining pictures are still made.
    const auto eachLanguageAndTheme = [&](const std::function<void(AppLanguage, const QString&)>& shoot) {
        for (const auto& [language, code] : test::kScreenshotLanguages) {
            for (const bool dark : {false, true}) {
                test::ScopedLanguage scoped(language);
                AppTheme::apply(*qApp, dark);
                shoot(language, QStringLiteral("%1_%2").arg(QLatin1String(code), dark ? "dark" : "light"));
            }
        }
    };
    // Events run before the picture is taken so that layout and pending updates are done. The
    // search for Korean text is skipped in Korean itself.
    const auto check = [&](QWidget& widget, AppLanguage language, const QString& name) {
        QApplication::processEvents();
        EXPECT_TRUE(widget.grab().save(QStringLiteral("%1/%2.png").arg(folder, name)));
        if (language != AppLanguage::Korean) EXPECT_EQ(test::koreanOutsideUserData(widget, {}), QStringList()) << name.toStdString();
    };
    // The boards first: a detail opened marks its post seen.
    eachLanguageAndTheme([&](AppLanguage language, const QString& suffix) {
        AnnouncementListScreen board(*container);
        board.resize(760, 900);
        board.show();
        // The view model lives as long as the board, so each round loads the posts again and has
        // to wait. The dots stay the same through the rounds because no detail has been opened
        // yet.
        ASSERT_TRUE(test::processEventsUntil([&] { return !std::holds_alternative<AnnouncementListLoading>(board.viewModel()->state()); }));
        check(board, language, QStringLiteral("board_new_dots_") + suffix);
    });
    eachLanguageAndTheme([&](AppLanguage language, const QString& suffix) {
        AnnouncementDetailScreen* detail = open(QStringLiteral("/announcements/with-image?source_surface=board"), withImage.toVariant());
        // The post was handed over, but its picture still has to be fetched. Without the wait the
        // saved page could show the space before the image is there.
        ASSERT_TRUE(test::processEventsUntil([&] { return detail->imageView()->state() == NetworkImageView::State::loaded; }));
        check(*detail, language, QStringLiteral("detail_image_") + suffix);
        for (const char* kind : kinds) {
            // No post is given here, so each kind is loaded by its slug. The screen is a local one
            // and is gone before the next kind is opened.
            const RoutePage page = DesktopRouter().resolve(QStringLiteral("/announcements/kind-") + QLatin1String(kind));
            AnnouncementDetailScreen screen(*container, page.arguments);
            screen.resize(640, 520);
            screen.show();
            ASSERT_TRUE(test::processEventsUntil([&] { return screen.shownPost().has_value(); }));
            check(screen, language, QStringLiteral("detail_%1_%2").arg(QLatin1String(kind), suffix));
        }
    });
    // The empty board.
    backend().together([&] {
        // Removes the posts from the table, so the boards created below load an empty list and
        // show their empty state.
        for (const Json& row : backend().rows(devbackend::kAppContentPostsTable)) backend().deleteRow(devbackend::kAppContentPostsTable, row);
    });
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        test::ScopedLanguage scoped(language);
        // The empty board is taken in the light theme only; the languages still all get their
        // picture.
        AppTheme::apply(*qApp, false);
        AnnouncementListScreen board(*container);
        board.resize(760, 600);
        board.show();
        ASSERT_TRUE(test::processEventsUntil([&] { return !std::holds_alternative<AnnouncementListLoading>(board.viewModel()->state()); }));
        QApplication::processEvents();
        EXPECT_TRUE(board.grab().save(QStringLiteral("%1/board_empty_%2.png").arg(folder, QLatin1String(code))));
        if (language != AppLanguage::Korean) EXPECT_EQ(test::koreanOutsideUserData(board, {}), QStringList());
    }
    // The rounds before may have left another theme on the application, so the light one is set
    // again for later tests.
    AppTheme::apply(*qApp, false);
}

}  // namespace
}  // namespace quillet
