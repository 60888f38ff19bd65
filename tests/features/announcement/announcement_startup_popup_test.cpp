/*
 * Drives the startup popup from application start to closing, with the update check and the choice
 * of a post under the test's control. A start builds a new provider container and new listeners
 * over the same preferences file, then reads the update check to set it going. The popup listener
 * waits for both answers, turns busy, and opens its dialog after a delay on the fake clock. Tests
 * therefore wait for a state by running events, advance the clock, and then look at the dialog,
 * the recorded pushes, the analytics and the stored records. Backend and analytics are kept across
 * starts, so posts and event counts add up within a test.
 */
#include "announcement_screen_fixture.h"

#include "features/announcement/presentation/desktop/announcement_startup_popup_listener.h"
#include "features/announcement/presentation/widgets/announcement_popup_dialog.h"
#include "features/app_update/presentation/app_update_check_provider.h"
#include "features/app_update/presentation/desktop/desktop_update_prompt_listener.h"
#include "core/shell/onboarding_v2_gate_service.h"
#include "support/held_calls.h"
#include "support/log_capture.h"
#include "support/painted_texts.h"
#include "support/png_page.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"
#include "widgets/network_image_view.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <map>

#include <qcoro/qcorotask.h>

namespace quillet {
namespace {

// Goes with the check's answer whenever `updateType` is not none.
AppUpdateConfig popupTestRecommendedConfig() {
    AppUpdateConfig config;
    config.platform = QStringLiteral("windows");
    config.recommendedVersion = QStringLiteral("9.0.0");
    config.recommendedTitle = QStringLiteral("New version");
    config.latestVersion = QStringLiteral("9.0.0");
    return config;
}

// The application's start as the root object makes it: the update prompt
// listener around the popup listener, over a root page stack that the key
// names. Each start is a new container over the same preferences file.
class StartupPopupTest : public test::AnnouncementScreenFixture {
protected:
    // The windows must go before the container, which is why stop() runs first. The base class
    // then finds the container already empty, and resetting it again does no harm.
    void TearDown() override {
        stop();
        AnnouncementScreenFixture::TearDown();
    }

    // The order matters: the listeners were built on a reference to the container, so their
    // windows go first, then queued events run, and the container goes last. Calling it twice is
    // harmless.
    void stop() {
        window.reset();
        bareWindow.reset();
        QApplication::processEvents();
        container.reset();
    }
    // `holdCheck` keeps the update check unanswered, `holdPost` the popup
    // choice (it waits for the app version before asking the backend).
    // Without `inNavigator` the listener lies in a plain window and the key names no navigator.
    void start(bool holdCheck = false, bool holdPost = false, bool inNavigator = true) {
        // Ends the run before. At the first start of a test this drops the container that SetUp
        // made.
        stop();
        // Read anew from the file, so a popup record from the run before counts as it would after
        // a restart.
        preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("preferences.json")));
        // Both gates are set before the container is built, so neither provider can run past a
        // gate meant to be held.
        checkGate.held = holdCheck;
        versionGate.held = holdPost;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(preferences), backendClientProvider.overrideWithValue(client),
            appLocaleProvider.overrideWithValue(QLocale(QLocale::English, QLocale::UnitedStates)),
            announcementAppVersionProvider.overrideWith([this](Ref&) -> QCoro::Task<QString> {
                test::HeldCalls::Awaiter gate = versionGate.wait(QStringLiteral("version"));
                co_await gate;
                co_return QStringLiteral("1.4.0");
            }),
            appUpdateCheckProvider.overrideWith([this](Ref&) -> QCoro::Task<UpdateCheckResult> {
                test::HeldCalls::Awaiter gate = checkGate.wait(QStringLiteral("check"));
                co_await gate;
                // Read after the gate has opened, so a held check answers with the value
                // `updateType` has at its release.
                co_return updateType == UpdateType::none ? UpdateCheckResult::noneWithoutConfig
                                                         : UpdateCheckResult{updateType, popupTestRecommendedConfig()};
            }),
            urlLauncherProvider.overrideWithValue(std::static_pointer_cast<UrlLauncher>(launcher))});
        // Both roots are made at each start, whichever one holds the listener, and popup()
        // searches both.
        window = std::make_unique<test::RecordingPageStack>();
        window->resize(800, 600);
        bareWindow = std::make_unique<QWidget>();
        bareWindow->resize(800, 600);
        // A new key, so a start without a navigator does not keep the one attached at the start
        // before.
        key = NavigatorKey();
        if (inNavigator) key.attach(window.get(), window.get());
        // Built from the inside out: the popup listener wraps a plain widget, the update listener
        // wraps the popup listener, and the root comes last.
        listener = new AnnouncementStartupPopupListener(*container, key, new QWidget);
        new DesktopUpdatePromptListener(*container, key, listener, inNavigator ? window.get() : bareWindow.get());
        (inNavigator ? static_cast<QWidget*>(window.get()) : bareWindow.get())->show();
        container->read(appUpdateCheckProvider);  // the root object starts the check
    }
    // True once the check has delivered a result, an answer of "no update" included.
    bool checkAnswered() { return container->read(appUpdateCheckProvider).hasValue(); }
    // Also true when the choice ended without a post, so a test that needs a certain post has to
    // look at the value.
    bool postChosen() { return !container->read(startupAnnouncementPopupProvider).isLoading; }
    // A dialog that is hidden but not yet deleted does not count. Null before the first start and
    // when nothing is open.
    QWidget* popup() const {
        for (QWidget* root : {static_cast<QWidget*>(window.get()), bareWindow.get()}) {
            QWidget* found = root ? root->findChild<QWidget*>(QStringLiteral("announcementPopupDialog")) : nullptr;
            if (found && found->isVisible()) return found;
        }
        return nullptr;
    }
    // Both answers in, the listener decided on the popup, and the dialog up 700 ms later.
    QWidget* popupAfterDelay() {
        // Busy means the listener has decided to show a popup and its delay is running. Advancing
        // the clock earlier would spend the time before the delay has begun.
        if (!test::processEventsUntil([&] { return listener->isBusy(); })) return nullptr;
        // Stops one millisecond short of the delay. A dialog that is already up here gives null,
        // so the caller's check fails for a popup that comes too early as well as for one that
        // never comes.
        clock.advance(AnnouncementStartupPopupListener::kShowDelayMs - 1);
        QApplication::processEvents();
        if (popup()) return nullptr;
        clock.advance(1);
        test::processEventsUntil([&] { return popup() != nullptr; });
        return popup();
    }
    // Time passes and nothing pops up.
    bool staysQuiet() {
        // Longer than the 700 ms delay and the 300 ms retry together, so a popup on its way would
        // have appeared.
        clock.advance(2000);
        // The condition is never met, so this just runs events for 100 ms of real time and lets
        // late answers arrive.
        test::processEventsUntil([] { return false; }, 100);
        // The expectations say which of the two failed; the returned value lets the caller add its
        // own message.
        EXPECT_EQ(popup(), nullptr);
        EXPECT_FALSE(listener->isBusy());
        return popup() == nullptr && !listener->isBusy();
    }
    // A popup must be open, since the result of popup() is used unchecked. Null if the dialog has
    // no button of that name.
    QPushButton* button(const char* name) const { return popup()->findChild<QPushButton*>(QLatin1String(name)); }
    Json publishPopup(const std::string& slug, const char* frequency = "once", Json fields = Json::object()) {
        // Replaces any "popup" given in `fields`; the frequency comes from the argument alone.
        fields["popup"] = {{"enabled", true}, {"frequency", frequency}};
        // Board without banner unless the test names its own surfaces.
        if (!fields.contains("surfaces")) fields["surfaces"] = {{"board", true}, {"banner", false}};
        return publish(slug, fields, {{"summary", "Summary of " + slug}});
    }

    test::HeldCalls checkGate;
    test::HeldCalls versionGate;
    // Set before start(), which lets the check answer at once unless it is held.
    UpdateType updateType = UpdateType::none;
    NavigatorKey key;
    std::unique_ptr<test::RecordingPageStack> window;
    std::unique_ptr<QWidget> bareWindow;
    // A plain pointer that start() sets anew; not to be used after stop() until the next start.
    AnnouncementStartupPopupListener* listener = nullptr;
};

TEST_F(StartupPopupTest, TheLaterOfTheCheckAndThePostOpensThePopupUnlessAnUpdateOrOnboardingGoesFirst) {
    // One post serves all cases, so it must be eligible again at the start of each.
    publishPopup("spring");
    enum class Order { together, postFirst, checkFirst };
    struct Case {
        const char* name;
        // Names the answer that comes first; the other one is held back until the test releases
        // it.
        Order order;
        UpdateType update;
        bool onboardingPending;
        bool popupShown;
    };
    const Case cases[] = {
        {"no update", Order::together, UpdateType::none, false, true},
        {"the post before the check", Order::postFirst, UpdateType::none, false, true},
        {"the check before the post", Order::checkFirst, UpdateType::none, false, true},
        {"a recommended update", Order::together, UpdateType::recommended, false, false},
        {"a forced update without a configuration", Order::together, UpdateType::forced, false, false},
        {"a pending onboarding", Order::together, UpdateType::none, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The analytics are shared by all cases, and the shown ones add impressions, so a quiet
        // case compares with the count before it.
        const int impressionsBefore = analytics.count(QStringLiteral("app_content_impression"));
        // Written before start(), which opens the preferences file again and so finds the status
        // there.
        preferences->setString(OnboardingV2GateService::kStatusKey, c.onboardingPending ? "pending" : "completed");
        updateType = c.update;
        // The answer that should come second is held: postFirst gives start(true, false),
        // checkFirst gives start(false, true), and together holds neither.
        start(c.order == Order::postFirst, c.order == Order::checkFirst);
        if (c.order == Order::postFirst) {
            // The first answer must be in before the quiet check, which would otherwise pass just
            // because nothing had arrived yet.
            ASSERT_TRUE(test::processEventsUntil([&] { return postChosen(); }));
            EXPECT_TRUE(staysQuiet()) << "nothing until the check answers";
            checkGate.releaseAll();
        }
        if (c.order == Order::checkFirst) {
            ASSERT_TRUE(test::processEventsUntil([&] { return checkAnswered(); }));
            EXPECT_TRUE(staysQuiet()) << "nothing until the post arrives";
            // The post choice goes on from here, so the post is the later of the two answers.
            versionGate.releaseAll();
        }
        if (c.popupShown) {
            QWidget* dialog = popupAfterDelay();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("announcementPopupTitle"))->text(), "Title of spring");
            QTest::keyClick(dialog, Qt::Key_Escape);
            ASSERT_TRUE(test::processEventsUntil([&] { return !listener->isBusy(); }));
            // The post is shown once, and its record would keep it from the cases that follow. The
            // id is enough for the key because the published post has revision 1, the default.
            preferences->remove(AnnouncementSeenStore::popupSeenKey(AppContentPost::fromJson(Json{{"id", "id-spring"}})));
            continue;
        }
        // Both answers are in, so the quiet that follows is a decision and not a wait.
        ASSERT_TRUE(test::processEventsUntil([&] { return checkAnswered() && postChosen(); }));
        EXPECT_TRUE(staysQuiet());
        // The update's own dialog appears for the recommended case and for no other, so a forced
        // update or a pending onboarding holds the popup back without it.
        EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("recommendedUpdateDialog")) != nullptr,
                  c.update == UpdateType::recommended);
        EXPECT_EQ(analytics.count(QStringLiteral("app_content_impression")), impressionsBefore);
    }

    // The onboarding done, the post is still there at the next start.
    preferences->setString(OnboardingV2GateService::kStatusKey, "completed");
    updateType = UpdateType::none;
    start();
    // The popups held back above left no record, so the post still counts as not shown.
    EXPECT_NE(popupAfterDelay(), nullptr);
}

TEST_F(StartupPopupTest, EachWayOfClosingIsADismissalWithTheSafeTarget) {
    // Every launch, so the same post opens again for each way of closing.
    publishPopup("sale", "every_launch", {{"kind", "event"}, {"action", {{"type", "detail"}}}});
    struct Case {
        const char* name;
        // Gets the open dialog; the Close case finds its button by name instead.
        std::function<void(QWidget*)> close;
    };
    const Case cases[] = {
        {"Close", [this](QWidget*) { button("announcementPopupClose")->click(); }},
        {"Escape", [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
        {"a click beside the card", [](QWidget* dialog) { QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        QWidget* dialog = popupAfterDelay();
        ASSERT_NE(dialog, nullptr);
        const int before = analytics.count(QStringLiteral("app_content_action"));
        c.close(dialog);
        // The listener stays busy while the dialog is open, so this waits until the closing has
        // been handled and its event recorded.
        ASSERT_TRUE(test::processEventsUntil([&] { return !listener->isBusy(); }));
        ASSERT_EQ(analytics.count(QStringLiteral("app_content_action")), before + 1);
        // Compared as a whole object. The action type still names what the post offers, while
        // destination and result say that the closing led nowhere.
        EXPECT_EQ(lastEvent("app_content_action"),
                  Json::parse(R"({"content_id":"id-sale","slug":"sale","kind":"event","surface":"startup_popup",
                      "display_revision":1,"action":"popup_dismiss","action_type":"detail",
                      "destination":"none","result":"dismissed"})"));
        EXPECT_TRUE(window->pushes.empty());
    }

    // The safe target of an internal action the desktop does not know.
    publishPopup("odd", "every_launch", {{"priority", 5}, {"action", {{"type", "internal"}, {"target", "somewhere_else"}}}});
    start();
    ASSERT_NE(popupAfterDelay(), nullptr);
    button("announcementPopupClose")->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return !listener->isBusy(); }));
    // The event carries this fixed word and not the target text from the backend.
    EXPECT_EQ(lastEvent("app_content_action")["action_target"], "unsupported");
    EXPECT_EQ(lastEvent("app_content_action")["action_type"], "internal");

}

TEST_F(StartupPopupTest, TheActionButtonOfADetailPostOpensItsDetailFromThePopup) {
    // The button's caption is compared below, so the language must not depend on the machine.
    test::ScopedLanguage english(AppLanguage::English);
    publishPopup("guide", "once", {{"action", {{"type", "detail"}}}});
    start();
    QWidget* dialog = popupAfterDelay();
    ASSERT_NE(dialog, nullptr);
    // With automatic detection a label would render markup found in a post's title or summary.
    for (const char* name : {"announcementPopupTitle", "announcementPopupText"})
        EXPECT_EQ(dialog->findChild<QLabel*>(QLatin1String(name))->textFormat(), Qt::PlainText) << "backend texts are plain text";
    QPushButton* action = button("announcementPopupAction");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Learn more");
    action->click();
    // The push may follow the click by some turns of the event loop, so the test waits for it.
    ASSERT_TRUE(test::processEventsUntil([&] { return !window->pushes.empty(); }));
    // The slug names the page, and the query tells the detail screen that the visit came from the
    // popup.
    EXPECT_EQ(window->pushes[0].location, "/announcements/guide?source_surface=startup_popup");
    EXPECT_EQ(lastEvent("app_content_action")["action"], "popup_cta_tap");
    EXPECT_EQ(lastEvent("app_content_action")["result"], "navigate_detail");
    EXPECT_EQ(analytics.count(QStringLiteral("app_content_action")), 1) << "a press is no dismissal";
    // Pressing the button must also end the listener's busy state, or no later popup could open in
    // this run.
    ASSERT_TRUE(test::processEventsUntil([&] { return !listener->isBusy(); }));
}

TEST_F(StartupPopupTest, OnceIsShownAtOneStartAndEveryLaunchAtEachStartOnce) {
    // The flag is the one difference between the two frequencies: whether the second start shows
    // the post again.
    struct Case {
        const char* frequency;
        bool atSecondStart;
    };
    const Case cases[] = {{"once", false}, {"every_launch", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        // Each case has its own post. In the second, the once post of the first is already used up
        // and cannot come up instead.
        const std::string slug = std::string("popup-") + c.frequency;
        // The post of the case before is seen or shown by now, so this one pops up.
        publishPopup(slug, c.frequency);
        start();
        ASSERT_NE(popupAfterDelay(), nullptr);
        button("announcementPopupClose")->click();
        ASSERT_TRUE(test::processEventsUntil([&] { return !listener->isBusy(); }));
        // Chosen again in the same run: the run has shown it already.
        container->invalidate(startupAnnouncementPopupProvider);
        ASSERT_TRUE(test::processEventsUntil([&] { return postChosen(); }));
        // The choice succeeded and came out empty, which is not the same as still loading or
        // failed.
        EXPECT_FALSE(container->read(startupAnnouncementPopupProvider)->has_value());
        EXPECT_TRUE(staysQuiet());

        start();  // the next start, over the same preferences file
        // Waited for in both cases, so a quiet second start is known to have had its answers.
        ASSERT_TRUE(test::processEventsUntil([&] { return checkAnswered() && postChosen(); }));
        if (c.atSecondStart) {
            ASSERT_NE(popupAfterDelay(), nullptr);
        } else {
            EXPECT_TRUE(staysQuiet());
        }
    }
}

TEST_F(StartupPopupTest, WithoutANavigatorTwiceThePopupIsSkippedAndStaysEligible) {
    publishPopup("late");
    test::LogCapture log;
    // The key names no navigator in this start, so the listener has a post to show but nowhere to
    // open it.
    start(false, false, /*inNavigator=*/false);
    ASSERT_TRUE(test::processEventsUntil([&] { return listener->isBusy(); }));
    // The first try falls due here and fails; the listener stays busy for its retry.
    clock.advance(AnnouncementStartupPopupListener::kShowDelayMs);
    QApplication::processEvents();
    EXPECT_TRUE(listener->isBusy()) << "one more try, 300 ms later";
    // 1,000 ms after the decision the second try fails too, and the listener gives up.
    clock.advance(AnnouncementStartupPopupListener::kRetryDelayMs);
    ASSERT_TRUE(test::processEventsUntil([&] { return !listener->isBusy(); }));
    EXPECT_EQ(log.count(QStringLiteral("[AnnouncementPopup] Navigator context unavailable; skip startup popup.")), 1);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(analytics.count(QStringLiteral("app_content_impression")), 0);
    // The record belongs to an actual showing. Written at the decision, it would lose the post for
    // good, since its frequency is once.
    EXPECT_FALSE(preferences->contains(AnnouncementSeenStore::popupSeenKey(AppContentPost::fromJson(Json{{"id", "id-late"}}))));

    // The same post with a navigator this time: the skipped start has not used it up.
    start();
    EXPECT_NE(popupAfterDelay(), nullptr);
}

TEST_F(StartupPopupTest, WhileOnePopupIsOpenNoSecondOneOpens) {
    publishPopup("first", "once", {{"priority", 9}});
    start();
    ASSERT_NE(popupAfterDelay(), nullptr);
    // Published while the first is open, with a higher priority so that the next choice falls on
    // it.
    publishPopup("second", "once", {{"priority", 10}});
    container->invalidate(startupAnnouncementPopupProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return postChosen(); }));
    // Makes sure a second popup was really on offer; without it a single dialog would prove
    // nothing.
    EXPECT_EQ(container->read(startupAnnouncementPopupProvider)->value().slug, "second");
    // Asks the check again too, so the listener gets both answers anew, just as at a start.
    container->invalidate(appUpdateCheckProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return checkAnswered(); }));
    // Past the delay and the retry together, so a second popup would be up by now.
    clock.advance(2000);
    QApplication::processEvents();
    // Counts hidden dialogs too, which popup() would pass over.
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("announcementPopupDialog")).size(), 1);
    EXPECT_EQ(popup()->findChild<QLabel*>(QStringLiteral("announcementPopupTitle"))->text(), "Title of first");
    EXPECT_EQ(analytics.count(QStringLiteral("app_content_impression")), 1);
}

TEST_F(StartupPopupTest, TheImpressionNamesThePostAndWhetherItHasAPicture) {
    // Served by the test backend itself, so the loading case needs no outside network.
    test::servePngPage(backend(), QStringLiteral("/test/popup.png"), QSize(600, 300), QColor(0x00, 0xB4, 0xB4));
    struct Case {
        const char* slug;
        Json imageUrl;
        // Whether the post names a picture, as the event reports it; the next field says whether
        // that picture really loads.
        bool hasImage;
        bool pictureShown;
    };
    // Null and an empty string both count as no picture. A missing page and a file address count
    // as having one, though neither is shown.
    const Case cases[] = {
        {"no-image", Json(), false, false},
        {"empty-image", "", false, false},
        {"with-image", toStd(backend().baseUrl() + QStringLiteral("/test/popup.png")), true, true},
        {"unloadable-image", toStd(backend().baseUrl() + QStringLiteral("/test/missing.png")), true, false},
        {"file-image", "file:///etc/hostname", true, false},
    };
    // Serves as both priority and revision. Earlier posts show at every launch and stay eligible,
    // so each new post needs a higher priority to be chosen.
    int revision = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slug);
        publishPopup(c.slug, "every_launch", {{"image_url", c.imageUrl}, {"priority", revision}, {"display_revision", revision}});
        // Raised before the checks, so the expected event uses revision - 1: the first post is
        // published with 1 and expected with 1.
        ++revision;
        start();
        QWidget* dialog = popupAfterDelay();
        ASSERT_NE(dialog, nullptr);
        // "notice" is the kind of a post published without one.
        Json expected{{"content_id", std::string("id-") + c.slug}, {"slug", c.slug}, {"kind", "notice"}, {"surface", "startup_popup"},
                      {"display_revision", revision - 1}, {"source", "startup_popup_listener"}, {"has_image", c.hasImage}};
        EXPECT_EQ(lastEvent("app_content_impression"), expected);
        auto* picture = dialog->findChild<NetworkImageView*>(QStringLiteral("announcementPopupImage"));
        // Waits for the end of loading, whether it succeeds or fails. Without a picture there may
        // be no view at all, so the pointer is tested here and below.
        if (picture) test::processEventsUntil([&] { return picture->state() != NetworkImageView::State::loading; });
        EXPECT_EQ(picture && picture->state() == NetworkImageView::State::loaded, c.pictureShown);
        if (c.pictureShown) EXPECT_LE(picture->height(), AnnouncementPopupDialog::kImageMaxHeight);
        // Gives the layout 50 ms to settle after the picture, because the card's height is
        // measured next.
        test::processEventsUntil([] { return false; }, 50);
        // The limit is a share of the window, which start() makes 600 high, and it holds with and
        // without a picture.
        EXPECT_LE(dialog->findChild<QWidget*>(QStringLiteral("scrim_overlay_card"))->height(),
                  int(window->height() * AnnouncementPopupDialog::kMaxHeightShare));
    }
}

// For a person to look at under the build folder: the popup with and
// without a picture in each language; the Japanese and English forms show no
// Korean outside the post's own texts.
TEST_F(StartupPopupTest, Screenshots) {
    // Hides the fixture's temporary folder of the same name, so the images stay after the test.
    // The path is relative to the working directory.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/announcement"));
    ASSERT_TRUE(QDir().mkpath(folder));
    test::servePngPage(backend(), QStringLiteral("/test/popup.png"), QSize(640, 320), QColor(0xA8, 0x55, 0xF7));
    const std::string picture = toStd(backend().baseUrl() + QStringLiteral("/test/popup.png"));
    struct Texts {
        const char* title;
        const char* body;
    };
    // Needs an entry for each screenshot language: the lookup with at() below throws for a
    // language that is missing.
    const std::map<AppLanguage, Texts> texts{
        {AppLanguage::Korean, {"봄맞이 이벤트", "이번 달에 지출을 열 번 기록하면 배지를 드려요.\n3월 31일까지."}},
        {AppLanguage::Japanese, {"春のイベント", "今月に支出を10回記録するとバッジがもらえます。\n3月31日まで。"}},
        {AppLanguage::English, {"Spring event", "Record ten expenses this month to earn a badge.\nUntil March 31."}}};
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        test::ScopedLanguage scoped(language);
        for (const bool withImage : {false, true}) {
            // A new host for each image, so no dialog from the round before can be found or
            // painted.
            QWidget host;
            host.resize(800, 640);
            host.show();
            const Texts& t = texts.at(language);
            // Built straight from JSON, with title and body at the top level; no post is published
            // and the listener takes no part.
            const AppContentPost post = AppContentPost::fromJson(
                Json{{"id", "p"}, {"slug", "p"}, {"kind", withImage ? "event" : "update"}, {"title", t.title}, {"body", t.body},
                     {"image_url", withImage ? Json(picture) : Json()}, {"action", {{"type", "detail"}}}});
            // Opened directly, without the startup delay. The result is not awaited, since nobody
            // closes this dialog.
            [[maybe_unused]] auto running = AnnouncementPopupDialog::show(&host, post);
            auto* dialog = host.findChild<QWidget*>(QStringLiteral("announcementPopupDialog"));
            ASSERT_NE(dialog, nullptr);
            // The image must be loaded before the grab, or the picture would show the loading
            // state.
            if (auto* image = dialog->findChild<NetworkImageView*>(QStringLiteral("announcementPopupImage")))
                ASSERT_TRUE(test::processEventsUntil([&] { return image->state() == NetworkImageView::State::loaded; }));
            test::processEventsUntil([] { return false; }, 50);
            const QString name = QStringLiteral("popup_%1_%2").arg(withImage ? "image" : "text", QLatin1String(code));
            EXPECT_TRUE(host.grab().save(QStringLiteral("%1/%2.png").arg(folder, name)));
            // Korean is the expected text in its own round and is left out. In the others the
            // post's texts contain none, so the list of exceptions is empty and any Korean found
            // is a caption left untranslated.
            if (language != AppLanguage::Korean) EXPECT_EQ(test::koreanOutsideUserData(host, {}), QStringList()) << name.toStdString();
        }
    }
}

}  // namespace
}  // namespace quillet
