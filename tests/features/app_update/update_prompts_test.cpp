/*
 * Drives the update prompts as live widgets: the listener that opens the recommended dialog, the
 * dialogs themselves, the forced screen, the sidebar button and the image view they use. Most
 * tests build a provider container whose update check gives a scripted verdict, then let the event
 * loop and a fake clock carry it to the widgets. Widgets are mostly found by object name, so
 * renaming one breaks these tests. Outcomes are read from the widgets, from the addresses given to
 * a recording launcher and from the stored dismissal.
 */
#include "app_update_backend.h"
#include "core/router/navigator.h"
#include "core/shell/shell_providers.h"
#include "support/recording_navigator.h"
#include "features/app_update/data/app_update_repository.h"
#include "features/app_update/presentation/app_update_check_provider.h"
#include "features/app_update/presentation/desktop/desktop_update_prompt_listener.h"
#include "features/app_update/presentation/desktop/force_update_screen.h"
#include "features/app_update/presentation/widgets/desktop_update_button.h"
#include "features/app_update/presentation/widgets/desktop_update_dialog.h"
#include "features/app_update/presentation/widgets/recommended_update_dialog.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "support/dev_backend_fixture.h"
#include "support/png_page.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "widgets/network_image_loader.h"
#include "widgets/network_image_view.h"
#include "widgets/url_launcher.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The root page stack as a plain widget, for the prompt's context.
class WidgetNavigator final : public QWidget, public test::RecordingNavigator {
public:
    // Page stack and widget are one object here, which is why the key is attached with the same
    // pointer twice.
    QWidget* widget() override { return this; }
};

// What would have opened in the browser.
struct RecordedLauncher : UrlLauncher {
    QList<QUrl> opened;
    // Reports success, so callers go on as if a browser had opened, while the address is only
    // noted.
    bool launch(const QUrl& url) override {
        opened << url;
        return true;
    }
};

// One version serves as both recommended and latest, so the row suits the prompt and the desktop
// version check alike. The platform has to be windows for the latter, because a row for "all"
// yields no desktop version.
AppUpdateConfig recommendedConfig(const QString& version) {
    AppUpdateConfig config;
    config.platform = QStringLiteral("windows");
    config.recommendedVersion = version;
    config.recommendedTitle = QStringLiteral("New version");
    config.latestVersion = version;
    return config;
}

class UpdatePromptsTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        preferences = std::make_shared<Preferences>(dir.file(QStringLiteral("prefs.json")));
        client = std::shared_ptr<BackendClient>(newClient());
        launcher = std::make_shared<RecordedLauncher>();
    }
    // Puts a scripted verdict in place of the real check, so neither cached rows nor stored
    // dismissals shape it. The function is called again at each evaluation: a test that captures a
    // variable by reference can change it, invalidate the provider and so deliver a new verdict.
    // The override counts evaluations through the fixture, so a container must not be used after
    // the fixture is gone.
    std::unique_ptr<ProviderContainer> containerAnswering(std::function<UpdateCheckResult()> answer) {
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(preferences), backendClientProvider.overrideWithValue(client),
            urlLauncherProvider.overrideWithValue(launcher),
            appUpdateCheckProvider.overrideWith([this, answer](Ref&) -> QCoro::Task<UpdateCheckResult> {
                ++checks;
                co_return answer();
            })});
    }
    // Searches all descendants of the window by object name. A null result is how the tests tell
    // that a dialog is not open.
    static QWidget* dialogIn(QWidget* window, const char* name) { return window->findChild<QWidget*>(QLatin1String(name)); }

    // The listener's delays run on this clock, so the tests reach them by advancing it and need no
    // real waiting.
    FakeClock clock;
    test::TempDir dir;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<RecordedLauncher> launcher;
    // Evaluations of the scripted check so far, which lets a test see that something asked for it
    // again.
    int checks = 0;
};

// A prompt counts as showing from the moment the verdict arrives, before its dialog exists; the
// dialog itself comes only after the delay. The flag and the dialog are therefore checked
// separately.
TEST_F(UpdatePromptsTest, TheListenerPromptsOnceAVersionAndAClickOutsideDismissesIt) {
    UpdateCheckResult answer{UpdateType::recommended, recommendedConfig(QStringLiteral("9.0.0"))};
    auto container = containerAnswering([&] { return answer; });
    NavigatorKey key;
    // Declared after the container and the key, so it is destroyed before them, and the widgets
    // parented to it go while both are still there.
    WidgetNavigator root;
    root.resize(800, 600);
    key.attach(&root, &root);
    auto* listener = new DesktopUpdatePromptListener(*container, key, new QWidget, &root);
    root.show();
    container->read(appUpdateCheckProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return listener->isShowingPrompt(); }));
    // One millisecond short of the delay. Events are processed before looking, so a dialog opened
    // too early would be found.
    clock.advance(DesktopUpdatePromptListener::kShowDelayMs - 1);
    QApplication::processEvents();
    EXPECT_EQ(dialogIn(&root, "recommendedUpdateDialog"), nullptr);
    clock.advance(1);
    QWidget* dialog = nullptr;
    // The condition also assigns, so the pointer is set as soon as the wait succeeds.
    ASSERT_TRUE(test::processEventsUntil([&] { return (dialog = dialogIn(&root, "recommendedUpdateDialog")) != nullptr; }));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("recommendedUpdateTitle"))->text(), "New version");

    // A click beside the card: the version is stored and the check runs again.
    const int checksBefore = checks;
    // The point 3, 3 is in the corner of the dialog widget, which reaches beyond the visible card,
    // so the click lands beside the card and not on it.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(test::processEventsUntil([&] { return !listener->isShowingPrompt(); }));
    EXPECT_EQ(preferences->getString(AppUpdateRepository::kDismissedKey), "9.0.0");
    // The renewed check may come after the prompt has closed, so it is waited for instead of being
    // compared at once.
    ASSERT_TRUE(test::processEventsUntil([&] { return checks > checksBefore; }));

    // The same version again shows nothing more.
    container->invalidate(appUpdateCheckProvider);
    // The scripted verdict knows nothing of the stored dismissal and recommends 9.0.0 again, so
    // here it is the listener that must hold back.
    container->read(appUpdateCheckProvider);
    QApplication::processEvents();
    // Events run before the clock moves, so that a delay could be started, and again afterwards,
    // so that its dialog could appear.
    clock.advance(1000);
    QApplication::processEvents();
    EXPECT_EQ(dialogIn(&root, "recommendedUpdateDialog"), nullptr);
    EXPECT_FALSE(listener->isShowingPrompt());
}

// The key is never attached, so the listener finds no widget to open a dialog on. The first try
// comes after the show delay and the second after the retry delay; then the prompt is dropped.
// Nothing is stored, because a prompt that nobody saw must not count as dismissed.
TEST_F(UpdatePromptsTest, WithoutADialogContextTwiceThePromptIsGivenUpAndNothingStored) {
    auto container = containerAnswering([] { return UpdateCheckResult{UpdateType::recommended, recommendedConfig(QStringLiteral("9.0.0"))}; });
    NavigatorKey detached;
    QWidget window;
    auto* listener = new DesktopUpdatePromptListener(*container, detached, new QWidget, &window);
    window.show();
    container->read(appUpdateCheckProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return listener->isShowingPrompt(); }));
    clock.advance(DesktopUpdatePromptListener::kShowDelayMs);
    QApplication::processEvents();
    EXPECT_TRUE(listener->isShowingPrompt());  // one more try, 300 ms later
    clock.advance(DesktopUpdatePromptListener::kRetryDelayMs);
    ASSERT_TRUE(test::processEventsUntil([&] { return !listener->isShowingPrompt(); }));
    EXPECT_FALSE(preferences->getString(AppUpdateRepository::kDismissedKey).has_value());
    EXPECT_EQ(dialogIn(&window, "recommendedUpdateDialog"), nullptr);
}

// The dialog goes by presence and not by content: a title of one blank gets its label, although
// the update check would not prompt for it alone. The default line appears only when title and
// message are both missing.
TEST_F(UpdatePromptsTest, TheRecommendedDialogShowsWhatIsThereAndUpdateNowOpensTheDownloadPage) {
    auto container = containerAnswering([] { return UpdateCheckResult::noneWithoutConfig; });
    struct Case { std::optional<QString> title; std::optional<QString> message; bool defaultLine; };
    const Case cases[] = {{QStringLiteral(" "), std::nullopt, false},  // one blank is shown here
                          {std::nullopt, QStringLiteral("Details"), false},
                          {std::nullopt, std::nullopt, true}};
    for (const Case& c : cases) {
        QWidget window;
        window.resize(800, 600);
        window.show();
        AppUpdateConfig config = recommendedConfig(QStringLiteral("9.0.0"));
        config.recommendedTitle = c.title;
        config.recommendedMessage = c.message;
        bool closed = false;
        // The task is held and not awaited, because the click that ends the dialog comes from this
        // same function further down.
        [[maybe_unused]] auto running = RecommendedUpdateDialog::show(&window, *container, config, [&] { closed = true; });
        QWidget* dialog = dialogIn(&window, "recommendedUpdateDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("recommendedUpdateTitle")) != nullptr, c.title.has_value());
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("recommendedUpdateMessage")) != nullptr, c.message.has_value());
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("recommendedUpdateDefault")) != nullptr, c.defaultLine);
        dialog->findChild<QPushButton*>(QStringLiteral("recommendedUpdateNowButton"))->click();
        // The callback writes to a local variable by reference, so the round waits for it before
        // that variable and the window go out of scope.
        ASSERT_TRUE(test::processEventsUntil([&] { return closed; }));
    }
    // One address for each of the three cases, which shows that a click launches the page exactly
    // once.
    ASSERT_EQ(launcher->opened.size(), 3);
    EXPECT_EQ(launcher->opened.front().toString(), AppUpdateConfig::storeUrl());
    EXPECT_TRUE(AppUpdateConfig::storeUrl().endsWith(QStringLiteral("#download")));
}

TEST_F(UpdatePromptsTest, TheDesktopDialogWithoutConfigurationOffersNoDownload) {
    test::ScopedLanguage english(AppLanguage::English);
    auto container = containerAnswering([] { return UpdateCheckResult::noneWithoutConfig; });
    QWidget window;
    window.resize(800, 600);
    window.show();
    // Without a configuration the latest version falls back to "0.0.0", which the dialog shows as
    // "v0.0.0". The download button is still there but disabled, so there is no way to launch
    // anything.
    DesktopLatestUpdateStatus status{QStringLiteral("1.0.0"), desktopLatestVersion(std::nullopt), std::nullopt, false};
    [[maybe_unused]] auto running = DesktopUpdateDialog::show(&window, *container, status);
    QWidget* dialog = dialogIn(&window, "desktopUpdateDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("desktopUpdateLatest"))->text(), "v0.0.0");
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("desktopUpdateCurrent"))->text(), "v1.0.0");
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("desktopUpdateDownloadButton"))->isEnabled());
    // Escape closes this dialog, in contrast to the forced screen below, which ignores it.
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(test::processEventsUntil([&] { return dialogIn(&window, "desktopUpdateDialog") == nullptr; }));
    EXPECT_TRUE(launcher->opened.isEmpty());
}

TEST_F(UpdatePromptsTest, TheForcedScreenCannotBeLeftAndExitQuits) {
    // The language is fixed because the default title and message are compared as English text.
    test::ScopedLanguage english(AppLanguage::English);
    auto container = containerAnswering([] { return UpdateCheckResult::noneWithoutConfig; });
    struct Case { std::optional<QString> title; QString shown; };
    // Only a missing title brings the default; an empty one is taken as given and leaves the title
    // blank.
    const Case cases[] = {{std::nullopt, QStringLiteral("Update Required")}, {QStringLiteral(""), QString()}};
    for (const Case& c : cases) {
        AppUpdateConfig config;
        config.minVersion = QStringLiteral("9.0.0");
        config.forceUpdateTitle = c.title;
        ForceUpdateScreen screen(*container, config);
        int exits = 0;
        // Replaces the quitting of the application with a counter, as a real exit would end the
        // test run.
        screen.exitApplication = [&] { ++exits; };
        screen.show();
        EXPECT_EQ(screen.title()->text(), c.shown);
        EXPECT_EQ(screen.message()->text(), "Please update to the latest version\nfor a better experience.");
        // Escape and Alt with the left arrow are the usual keys for closing and going back.
        // Neither may take the user past the screen.
        QTest::keyClick(&screen, Qt::Key_Escape);
        QTest::keyClick(&screen, Qt::Key_Left, Qt::AltModifier);
        EXPECT_TRUE(screen.isVisible());
        screen.updateButton()->click();
        EXPECT_TRUE(screen.isVisible());  // the screen stays while the user installs
        screen.exitButton()->click();
        EXPECT_EQ(exits, 1);
    }
    // One launch in each of the two rounds: the update button opens the page, while the exit
    // button adds none.
    EXPECT_EQ(launcher->opened.size(), 2);
}

// The verdict is none throughout, so what brings up the button is the latest version in the
// configuration, 99.0.0, being newer than the running one. Without a configuration only the label
// with the current version remains.
TEST_F(UpdatePromptsTest, TheSidebarButtonOffersTheDialogOnlyForANewerDesktopVersion) {
    AppUpdateConfig newer = recommendedConfig(QStringLiteral("99.0.0"));
    UpdateCheckResult answer{UpdateType::none, newer};
    auto container = containerAnswering([&] { return answer; });
    DesktopUpdateButton button(*container);
    button.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return button.expandedButton()->isVisible(); }));
    button.setExtended(false);
    EXPECT_TRUE(button.compactButton()->isVisible());
    // The expected text goes through tr3 with all three wordings, since this test does not fix a
    // language.
    EXPECT_EQ(button.compactButton()->toolTip(), tr3(QStringLiteral("최신 버전 확인"), QStringLiteral("最新バージョンを確認"), QStringLiteral("Check latest version")));
    // The container reads this variable by reference, so the new verdict reaches the button only
    // once the provider has been invalidated.
    answer = UpdateCheckResult::noneWithoutConfig;
    container->invalidate(appUpdateCheckProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return button.versionLabel()->isVisible(); }));
    EXPECT_EQ(button.versionLabel()->text(), QStringLiteral("v") + currentAppVersion());
}

// The picture is 40 by 20 pixels, and the height check below relies on this ratio of 2:1.
QByteArray pngBytes() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(UpdatePromptsTest, ImagesComeOverTheWebOnlyAndAFailureLeavesNothing) {
    backend().registerPage({QStringLiteral("/test/picture.png"), [](const devbackend::DevRequest&) {
                                devbackend::DevReply reply;
                                reply.contentType = "image/png";
                                reply.body = pngBytes();
                                return reply;
                            }});
    NetworkImageView loaded(200, true);
    loaded.setAddress(backend().baseUrl() + QStringLiteral("/test/picture.png"));
    ASSERT_TRUE(test::processEventsUntil([&] { return loaded.state() != NetworkImageView::State::loading; }));
    EXPECT_EQ(loaded.state(), NetworkImageView::State::loaded);
    EXPECT_EQ(loaded.heightForWidth(400), 200);  // 2:1, capped at 200

    // A readable image is written to the disk, so that the refusal has to come from the kind of
    // address and not from a damaged or missing file.
    const QString localFile = dir.file(QStringLiteral("secret.png"));
    QImage secret(4, 4, QImage::Format_RGB32);
    secret.fill(Qt::black);
    secret.save(localFile);
    // The data address likewise holds the very picture that has just loaded from the backend. The
    // third address is of an accepted kind, but no page is registered for it, so it fails on the
    // reply instead.
    const QStringList refused = {QUrl::fromLocalFile(localFile).toString(),
                                 QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes().toBase64()),
                                 backend().baseUrl() + QStringLiteral("/test/missing.png")};
    for (const QString& address : refused) {
        NetworkImageView view(200, true);
        view.setAddress(address);
        ASSERT_TRUE(test::processEventsUntil([&] { return view.state() != NetworkImageView::State::loading; }));
        // The address is cut to 40 characters to keep the encoded picture out of the failure
        // message.
        EXPECT_EQ(view.state(), NetworkImageView::State::failed) << address.left(40).toStdString();
        // A failed image claims no height, so the layout around it keeps no gap.
        EXPECT_EQ(view.heightForWidth(400), 0);
    }
    EXPECT_TRUE(NetworkImageLoader::isWebAddress(QStringLiteral("https://example.com/a.png")));
    EXPECT_FALSE(NetworkImageLoader::isWebAddress(QStringLiteral("file:///etc/passwd")));
}

// The forced screen, both dialogs and both forms of the sidebar button in the
// three languages, for a person to look at under the build folder.
TEST_F(UpdatePromptsTest, Screenshots) {
    // The folder is taken from the current working directory, so where the pictures land depends
    // on where the test is started. File names differ only by language code, and a later run
    // writes over them.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/app_update"));
    ASSERT_TRUE(QDir().mkpath(folder));
    test::servePngPage(backend(), QStringLiteral("/test/banner.png"), QSize(640, 240), QColor(0x00, 0xB4, 0xB4));
    AppUpdateConfig config = recommendedConfig(QStringLiteral("99.0.0"));
    config.recommendedMessage = QStringLiteral("Faster statistics and shared ledgers.");
    config.recommendedImageUrl = backend().baseUrl() + QStringLiteral("/test/banner.png");
    auto container = containerAnswering([&] { return UpdateCheckResult{UpdateType::none, config}; });
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        test::ScopedLanguage scoped(language);
        const QString suffix = QLatin1String(code);
        {
            // An empty configuration makes the screen fall back to its default texts, which are
            // the ones that change with the language.
            ForceUpdateScreen screen(*container, AppUpdateConfig{});
            screen.resize(900, 640);
            screen.show();
            // Pending events are handled before the grab, so that the picture shows the finished
            // layout.
            QApplication::processEvents();
            EXPECT_TRUE(screen.grab().save(QStringLiteral("%1/forced_%2.png").arg(folder, suffix)));
        }
        QWidget window;
        window.resize(800, 640);
        window.show();
        bool closed = false;
        [[maybe_unused]] auto recommended = RecommendedUpdateDialog::show(&window, *container, config, [&] { closed = true; });
        // The cast is not checked: the widget with this name must exist and be a NetworkImageView.
        // It exists only because the configuration names an image.
        auto* image = static_cast<NetworkImageView*>(window.findChild<QWidget*>(QStringLiteral("recommendedUpdateImage")));
        ASSERT_TRUE(test::processEventsUntil([&] { return image->state() != NetworkImageView::State::loading; }));
        // An assertion, since a picture taken after a failed load would lack the banner without
        // anyone noticing.
        ASSERT_EQ(image->state(), NetworkImageView::State::loaded);
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(QStringLiteral("%1/recommended_%2.png").arg(folder, suffix)));
        // The first dialog has to be gone before the next one opens in the same window, or both
        // would end up in the second picture.
        window.findChild<QPushButton*>(QStringLiteral("recommendedUpdateLaterButton"))->click();
        ASSERT_TRUE(test::processEventsUntil([&] { return closed; }));
        const DesktopLatestUpdateStatus status{QStringLiteral("1.0.0"), QStringLiteral("99.0.0"), config, true};
        [[maybe_unused]] auto desktop = DesktopUpdateDialog::show(&window, *container, status);
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(QStringLiteral("%1/desktop_dialog_%2.png").arg(folder, suffix)));
        window.findChild<QPushButton*>(QStringLiteral("desktopUpdateLaterButton"))->click();
        // No callback is passed for this dialog, so its disappearance from the window is what
        // tells that it has closed.
        ASSERT_TRUE(test::processEventsUntil([&] { return window.findChild<QWidget*>(QStringLiteral("desktopUpdateDialog")) == nullptr; }));

        config.platform = QStringLiteral("windows");
        DesktopUpdateButton button(*container);
        button.resize(200, 44);
        button.show();
        // The button takes this form only after the scripted check has answered, so grabbing
        // earlier would miss it.
        ASSERT_TRUE(test::processEventsUntil([&] { return button.expandedButton()->isVisible(); }));
        EXPECT_TRUE(button.grab().save(QStringLiteral("%1/sidebar_expanded_%2.png").arg(folder, suffix)));
        button.setExtended(false);
        // The compact form is grabbed at a narrower width, and events are processed in between so
        // that the new size takes effect first.
        button.resize(56, 44);
        QApplication::processEvents();
        EXPECT_TRUE(button.grab().save(QStringLiteral("%1/sidebar_compact_%2.png").arg(folder, suffix)));
    }
}

}  // namespace
}  // namespace quillet
