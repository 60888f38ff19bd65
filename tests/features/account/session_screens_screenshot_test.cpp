/*
 * Puts the session and account screens into chosen states and saves a picture of each as a PNG
 * file. Scripted view models replace the real ones through provider overrides, so a test sets a
 * state with show() and the widgets built on the same container follow it. The only checks are
 * that the folder can be made and each image can be written; how the screens look is left to the
 * person who opens the files. Each language gets its own container, view model and widgets.
 */
#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/shell/shell_providers.h"
#include "features/account/presentation/desktop/desktop_account_screen.h"
#include "features/account/presentation/desktop/desktop_activation_overlay.h"
#include "features/account/presentation/desktop/desktop_login_gate_screen.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "session_screen_test_support.h"
#include "support/scratch_preferences.h"
#include "theme/app_theme.h"
#include "support/scoped_language.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Renders the login gate, the activation overlay in each state over the
// main window's pages and the account page in the three languages, so that
// a person can look at them under the build folder.
class SessionScreensScreenshotTest : public ::testing::Test {
protected:
    // The folder is relative to the working directory of the test run. If it cannot be made, the
    // fatal assertion keeps the test body from running. A QApplication has to exist already, since
    // qApp is dereferenced here.
    void SetUp() override {
        _folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/session"));
        ASSERT_TRUE(QDir().mkpath(_folder));
        AppTheme::apply(*qApp, false);
    }
    // Pending events are processed first, so that layout and state changes reach the widget before
    // it is grabbed. The name and language code form the file name, and a repeated pair would
    // overwrite the earlier picture, so each state needs its own name. A failed assertion here
    // leaves only this helper; the calling test goes on to its next picture.
    void save(QWidget& widget, const QString& name, const char* language) {
        QApplication::processEvents();
        const QImage image = widget.grab().toImage();
        const QString file = QStringLiteral("%1/%2_%3.png").arg(_folder, name, QString::fromLatin1(language));
        ASSERT_TRUE(image.save(file)) << file.toStdString();
    }

    QString _folder;
};

TEST_F(SessionScreensScreenshotTest, LoginGate) {
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        // Declared before the container and the gate, and so destroyed after them: the language
        // holds for as long as the widgets exist.
        test::ScopedLanguage scoped(language);
        FakeClock clock;
        auto session = std::make_shared<test::ScriptedSessionViewModel>();
        ProviderContainer container{{desktopSessionViewModelProvider.overrideWithValue(session)}};
        // The callback is empty because this test clicks nothing; states come only from the
        // scripted session.
        DesktopLoginGateScreen gate(container, [] {});
        gate.resize(1280, 800);
        gate.show();
        session->show(DesktopSessionUiState::needsLogin(false));
        save(gate, QStringLiteral("gate_sign_in"), code);
        session->show(DesktopSessionUiState::needsLogin(true));
        save(gate, QStringLiteral("gate_sign_in_expired"), code);
        session->show(DesktopSessionUiState::loading(), 1);
        save(gate, QStringLiteral("gate_browser_guide"), code);
    }
}

TEST_F(SessionScreensScreenshotTest, ActivationOverlayOverTheMainWindow) {
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        test::ScopedLanguage scoped(language);
        FakeClock clock;
        auto session = std::make_shared<test::ScriptedSessionViewModel>();
        ProviderContainer container{{desktopSessionViewModelProvider.overrideWithValue(session),
                                     sharedPreferencesProvider.overrideWithValue(test::scratchPreferences())}};
        // Declared after the container, so the window and its child widgets are destroyed while
        // the container they were given still exists.
        QWidget window;
        window.resize(1280, 800);
        auto* navigator = new DesktopNavigator(container, DesktopScreenRegistry().factory(), nullptr, &window);
        // No layout manages the navigator, so it is given the window's size by hand.
        navigator->resize(window.size());
        navigator->go(QStringLiteral("/"));
        // Created after the navigator under the same parent, which stacks it above the pages.
        auto* overlay = new DesktopActivationOverlay(container, &window);
        window.show();
        // Expiry times are counted from the fake clock. 272 seconds leave 4 minutes 32 seconds,
        // and 17 seconds give the picture of a code about to run out. The error text is passed in
        // as fixed Korean text for each language.
        const std::pair<DesktopSessionUiState, const char*> states[] = {
            {DesktopSessionUiState::loading(), "overlay_loading"},
            {DesktopSessionUiState::needsActivation(), "overlay_needs_activation"},
            {DesktopSessionUiState::needsMobileOnboarding(), "overlay_mobile_onboarding"},
            {DesktopSessionUiState::waitingForApproval(QStringLiteral("123456"), clock.now().addSecs(272)),
             "overlay_waiting_for_approval"},
            {DesktopSessionUiState::waitingForApproval(QStringLiteral("482913"), clock.now().addSecs(17)),
             "overlay_waiting_for_approval_last_seconds"},
            {DesktopSessionUiState::waitingForActivation(), "overlay_waiting_for_activation"},
            {DesktopSessionUiState::error(
                 QStringLiteral("네트워크가 불안정합니다.\n연결을 확인한 뒤 다시 시도해주세요.")),
             "overlay_error"},
        };
        for (const auto& [state, name] : states) {
            session->show(state);
            // Runs the deferred deletions, so that views of the previous state are gone before the
            // picture is taken.
            test::settle();
            save(window, QString::fromLatin1(name), code);
        }
        // Active: the root drops the overlay, and the sidebar shows the timer.
        auto entity = std::make_shared<DesktopSessionEntity>();
        // 4 * 60 + 30 is 270 seconds, so the session has four and a half minutes left.
        entity->expiresAt = clock.now().addSecs(4 * 60 + 30);
        session->show(DesktopSessionUiState::active(entity));
        overlay->hide();
        save(window, QStringLiteral("main_active_session_timer"), code);
    }
}

// The first screens a new user meets, at the smallest window the program
// allows and at a common laptop size: the gate, the activation card and a
// side panel over the main window.
TEST_F(SessionScreensScreenshotTest, FirstImpressionAtTwoWindowSizes) {
    // Each language gives seven pictures at each size: two of the gate, four of the card and one
    // of the side panel, so 14 in all.
    const QSize sizes[] = {{800, 600}, {1440, 900}};
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        for (const QSize& size : sizes) {
            test::ScopedLanguage scoped(language);
            FakeClock clock;
            // Gives "800x600" or "1440x900", which keeps the two sizes from overwriting each
            // other's files.
            const QString suffix = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            auto session = std::make_shared<test::ScriptedSessionViewModel>();
            ProviderContainer container{{desktopSessionViewModelProvider.overrideWithValue(session),
                                         sharedPreferencesProvider.overrideWithValue(test::scratchPreferences())}};
            {
                // The inner block ends the gate before the main window is built, so the two never
                // follow the session at the same time.
                DesktopLoginGateScreen gate(container, [] {});
                gate.resize(size);
                gate.show();
                session->show(DesktopSessionUiState::needsLogin(true));
                save(gate, QStringLiteral("first_gate_expired_") + suffix, code);
                session->showUnopened(QStringLiteral("http://127.0.0.1:54321/auth/v1/authorize?provider=google"));
                save(gate, QStringLiteral("first_gate_no_browser_") + suffix, code);
            }
            QWidget window;
            window.resize(size);
            auto* navigator = new DesktopNavigator(container, DesktopScreenRegistry().factory(), nullptr, &window);
            navigator->resize(size);
            navigator->go(QStringLiteral("/"));
            auto* overlay = new DesktopActivationOverlay(container, &window);
            window.show();
            // These names end in an underscore because the size is appended on saving:
            // "first_card_waiting_" becomes "first_card_waiting_800x600", followed by the language
            // code. Passing true to needsActivation() selects the variant for an expired code.
            const std::pair<DesktopSessionUiState, const char*> states[] = {
                {DesktopSessionUiState::needsActivation(), "first_card_connect_"},
                {DesktopSessionUiState::needsActivation(true), "first_card_code_expired_"},
                {DesktopSessionUiState::needsMobileOnboarding(), "first_card_onboarding_"},
                {DesktopSessionUiState::waitingForApproval(QStringLiteral("123456"), clock.now().addSecs(272)),
                 "first_card_waiting_"},
            };
            for (const auto& [state, name] : states) {
                session->show(state);
                test::settle();
                save(window, QString::fromLatin1(name) + suffix, code);
            }
            // The session is still waiting for approval, so the overlay is hidden by hand;
            // otherwise it would lie over the side panel.
            overlay->hide();
            navigator->push(QStringLiteral("/expense/add"), QVariantMap{{QStringLiteral("fromTypeTab"), true}});
            test::settle();
            save(window, QStringLiteral("first_side_panel_") + suffix, code);
        }
    }
}

TEST_F(SessionScreensScreenshotTest, AccountScreen) {
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        test::ScopedLanguage scoped(language);
        FakeClock clock;
        auto account = std::make_shared<test::ScriptedAccountViewModel>();
        ProviderContainer container{{accountViewModelProvider.overrideWithValue(account)}};
        DesktopAccountScreen screen(container);
        screen.resize(1000, 760);
        screen.show();
        // The same screen goes from linked to not linked, so the second picture also depends on
        // the first state's views being replaced. That is why settle() runs before each save.
        account->show(AccountLinked{AccountEntity{QStringLiteral("user-1"), QStringLiteral("mina@example.com"),
                                                  QStringLiteral("김민아"), std::nullopt, AuthProvider::kakao}});
        test::settle();
        save(screen, QStringLiteral("account_linked"), code);
        account->show(AccountNotLinked{});
        test::settle();
        save(screen, QStringLiteral("account_not_linked"), code);
    }
}

}  // namespace
}  // namespace quillet
