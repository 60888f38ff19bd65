/*
 * Checks the sign-in gate that stands in front of the desktop application, using a scripted
 * session model in place of a real sign-in. A Gate holds the model, the provider container and the
 * visible screen; a test pushes a state into the model and then reads the widgets by name.
 * needsLogin brings up the sign-in view, with or without the expiry notice, and a running sign-in
 * replaces it with the browser guide. Button clicks are checked through the model's call list, and
 * a completion counter shows that the screen does not announce success on its own.
 */
#include "features/account/presentation/desktop/desktop_login_gate_screen.h"
#include "features/account/presentation/desktop/sign_in_provider_button.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "session_screen_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::shown;
using test::shownText;

// The screen is the last member because it uses the container and its callback increments
// completions; being last it is also destroyed first, while both still exist.
struct Gate {
    Gate() {
        gate.resize(900, 760);
        gate.show();
        QApplication::processEvents();
    }
    FakeClock clock;
    std::shared_ptr<test::ScriptedSessionViewModel> session = std::make_shared<test::ScriptedSessionViewModel>();
    ProviderContainer container{{desktopSessionViewModelProvider.overrideWithValue(session)}};
    // Counts calls of the completion callback. The tests that read it expect zero, since the
    // screen must not report a completion after a cancelled or failed attempt.
    int completions = 0;
    DesktopLoginGateScreen gate{container, [this] { ++completions; }};
};

// Names the notice as a whole; its wording sits in a separate label whose name ends in _text.
const QString kNotice = QStringLiteral("desktop_login_session_expired_notice");

// The Korean rows differ in nothing but the expiry flag, so they isolate its effect: the notice
// appears and all other texts stay the same.
TEST(DesktopLoginGateScreenTest, SignInViewShowsTheNoticeOnlyAfterALostSignIn) {
    struct Case {
        AppLanguage language;
        bool sessionExpired;
        QString prompt, google, kakao, hint, notice;
    };
    const Case cases[] = {
        {AppLanguage::Korean, false, QStringLiteral("PC에서 사용하려면\n모바일과 같은 계정으로 로그인하세요"),
         QStringLiteral("Google로 로그인"), QStringLiteral("카카오로 로그인"),
         QStringLiteral("이전에 사용하던 로그인 방법으로 로그인하세요.\n다른 방법으로 로그인하면 새 계정이 만들어져요."), {}},
        {AppLanguage::Korean, true, QStringLiteral("PC에서 사용하려면\n모바일과 같은 계정으로 로그인하세요"),
         QStringLiteral("Google로 로그인"), QStringLiteral("카카오로 로그인"),
         QStringLiteral("이전에 사용하던 로그인 방법으로 로그인하세요.\n다른 방법으로 로그인하면 새 계정이 만들어져요."),
         QStringLiteral("로그인이 만료되어 다시 로그인이 필요해요.\nPC를 오래 켜 두었거나 다른 곳에서 로그인하면 연결이 끊길 수 있어요.")},
        {AppLanguage::Japanese, true, QStringLiteral("モバイルアプリと同じアカウントで\nログインしてください"),
         QStringLiteral("Googleでログイン"), QStringLiteral("カカオでログイン"),
         QStringLiteral("以前使用していたログイン方法でログインしてください。\n別の方法でログインすると新しいアカウントが作成されます。"),
         QStringLiteral("ログインの有効期限が切れました。もう一度ログインしてください。\nPCを長時間つけたままにしたり、他の場所でログインすると接続が切れることがあります。")},
        {AppLanguage::English, true, QStringLiteral("Sign in with the same account\nas your mobile app"),
         QStringLiteral("Sign in with Google"), QStringLiteral("Sign in with Kakao"),
         QStringLiteral("Sign in with the method you used before.\nSigning in with a different method creates a new account."),
         QStringLiteral("Your sign-in has expired. Please sign in again.\nThis can happen if the PC stayed on for a long time or you signed in elsewhere.")},
    };
    for (const Case& c : cases) {
        // The language is set before the screen is built, and the screen is gone before it is
        // restored.
        test::ScopedLanguage language(c.language);
        Gate gate;
        gate.session->show(DesktopSessionUiState::needsLogin(c.sessionExpired));
        const QWidget* root = &gate.gate;
        SCOPED_TRACE(c.prompt.toStdString());
        EXPECT_EQ(shownText(root, QStringLiteral("desktop_login_title")), QStringLiteral("Quillet PC"));
        EXPECT_EQ(shownText(root, QStringLiteral("desktop_login_prompt")), c.prompt);
        EXPECT_EQ(shownText(root, QStringLiteral("desktop_login_google")), c.google);
        EXPECT_EQ(shownText(root, QStringLiteral("desktop_login_kakao")), c.kakao);
        EXPECT_EQ(shownText(root, QStringLiteral("desktop_login_hint")), c.hint);
        // Checks both directions, so the notice must be missing when the flag is false as well as
        // present when it is true.
        EXPECT_EQ(shown(root, kNotice) != nullptr, c.sessionExpired);
        if (c.sessionExpired) {
            EXPECT_EQ(shownText(root, QStringLiteral("desktop_login_session_expired_text")), c.notice);
        }
        EXPECT_EQ(shown(root, QStringLiteral("desktop_login_guide_view")), nullptr);
        ASSERT_NE(shown(root, QStringLiteral("desktop_login_app_icon")), nullptr);
        // A label without a picture would still be found by name, so the pixmap is checked too.
        EXPECT_FALSE(shown<QLabel>(root, QStringLiteral("desktop_login_app_icon"))->pixmap().isNull());
    }
}

TEST(DesktopLoginGateScreenTest, BrowserGuideWhileASignInRunsAndCancelReturnsWithoutTheNotice) {
    struct Case {
        AppLanguage language;
        QString heading, text, cancel;
    };
    const Case cases[] = {
        {AppLanguage::Korean, QStringLiteral("브라우저에서 로그인 중..."),
         QStringLiteral("브라우저에서 계정 로그인을 완료해주세요.\n로그인이 완료되면 자동으로 연결됩니다."), QStringLiteral("취소")},
        {AppLanguage::Japanese, QStringLiteral("ブラウザでログイン中..."),
         QStringLiteral("ブラウザでログインを完了してください。\n完了後、自動的に接続されます。"), QStringLiteral("キャンセル")},
        {AppLanguage::English, QStringLiteral("Signing in via browser..."),
         QStringLiteral("Please complete the login in your browser.\nYou'll be connected automatically once done."),
         QStringLiteral("Cancel")},
    };
    for (const Case& c : cases) {
        test::ScopedLanguage language(c.language);
        Gate gate;
        const QWidget* root = &gate.gate;
        // Starting with the notice visible gives its absence after the cancel a meaning; the
        // assertion below makes sure of that starting point.
        gate.session->show(DesktopSessionUiState::needsLogin(true));
        ASSERT_NE(shown(root, kNotice), nullptr);

        // The second argument marks loading as part of a sign-in. The value itself does not matter
        // to the view: a later test passes 2 and gets the same guide.
        gate.session->show(DesktopSessionUiState::loading(), 1);
        EXPECT_EQ(shownText(root, QStringLiteral("desktop_login_guide_heading")), c.heading);
        EXPECT_EQ(shownText(root, QStringLiteral("desktop_login_guide_text")), c.text);
        EXPECT_EQ(shownText(root, QStringLiteral("desktop_login_guide_cancel")), c.cancel);
        EXPECT_NE(shown(root, QStringLiteral("desktop_login_guide_spinner")), nullptr);
        EXPECT_EQ(shown(root, QStringLiteral("desktop_login_title")), nullptr) << "the guide has no title";
        // The guide replaces the sign-in view, so a second attempt cannot be started while one is
        // running.
        EXPECT_EQ(shown(root, QStringLiteral("desktop_login_google")), nullptr);

        ASSERT_TRUE(test::click(root, QStringLiteral("desktop_login_guide_cancel")));
        // The click leads to one model call, and the sign-in view is back without the test pushing
        // another state.
        EXPECT_EQ(gate.session->calls, QStringList{QStringLiteral("cancelOAuth")});
        EXPECT_NE(shown(root, QStringLiteral("desktop_login_sign_in_view")), nullptr);
        // The user cancelled this attempt, so the notice about the earlier lost sign-in is not
        // brought back.
        EXPECT_EQ(shown(root, kNotice), nullptr);
        EXPECT_EQ(gate.completions, 0);
    }
}

// The scripted model records the two clicks without leaving needsLogin, which is why the second
// button is still there to be clicked after the first.
TEST(DesktopLoginGateScreenTest, ButtonsStartTheirSignInAndAFailedOneReturnsToTheSignInView) {
    Gate gate;
    const QWidget* root = &gate.gate;
    gate.session->show(DesktopSessionUiState::needsLogin(false));
    ASSERT_TRUE(test::click(root, QStringLiteral("desktop_login_google")));
    ASSERT_TRUE(test::click(root, QStringLiteral("desktop_login_kakao")));
    EXPECT_EQ(gate.session->calls, (QStringList{QStringLiteral("signInWithGoogle"), QStringLiteral("signInWithKakao")}));

    // The browser window was closed: the model gives up the attempt.
    gate.session->show(DesktopSessionUiState::loading(), 2);
    ASSERT_NE(shown(root, QStringLiteral("desktop_login_guide_view")), nullptr);
    // An attempt that was given up arrives as an ordinary needsLogin without the expiry flag, so
    // the person sees the buttons again and no notice.
    gate.session->show(DesktopSessionUiState::needsLogin(false));
    EXPECT_NE(shown(root, QStringLiteral("desktop_login_google")), nullptr);
    EXPECT_EQ(shown(root, kNotice), nullptr);
    EXPECT_EQ(gate.completions, 0) << "the switch to the main application follows from the state alone";
}

// No language is set here, so the English text expected below relies on English being the language
// in effect by default.
TEST(DesktopLoginGateScreenTest, ABrowserThatCouldNotStartLeavesTheAddressToCopy) {
    Gate gate;
    const QWidget* root = &gate.gate;
    gate.session->show(DesktopSessionUiState::loading(), 1);
    // A sign-in that is merely running shows no failure; the block has to wait until the model
    // offers an address.
    EXPECT_EQ(shown(root, QStringLiteral("desktop_login_browser_failure")), nullptr);

    // Sample text for comparing, with a query of two parameters so that a shortened or re-encoded
    // address would be noticed. Nothing in the test opens it.
    const QString address = QStringLiteral("http://127.0.0.1:1/auth/v1/authorize?provider=google&code_challenge=abc");
    gate.session->showUnopened(address);
    ASSERT_NE(shown(root, QStringLiteral("desktop_login_browser_failure")), nullptr);
    EXPECT_EQ(shownText(root, QStringLiteral("desktop_login_browser_failure_text")),
              QStringLiteral("The browser could not be opened. Copy the address below and open it in your browser."));
    EXPECT_EQ(shown<QLineEdit>(root, QStringLiteral("desktop_login_browser_failure_address"))->text(), address);
    ASSERT_TRUE(test::click(root, QStringLiteral("desktop_login_browser_failure_copy")));
    // The clipboard is shared by the whole application, so this compares the complete address and
    // not just that something was copied.
    EXPECT_EQ(QApplication::clipboard()->text(), address);
    // The attempt is still waiting for the address to be opened by hand, so it must remain
    // possible to cancel it.
    EXPECT_NE(shown(root, QStringLiteral("desktop_login_guide_cancel")), nullptr);
}

TEST(DesktopLoginGateScreenTest, ProviderButtonsCarryTheirMarksAndColours) {
    Gate gate;
    gate.session->show(DesktopSessionUiState::needsLogin(false));
    for (const AuthProvider provider : {AuthProvider::google, AuthProvider::kakao}) {
        const QIcon logo = SignInProviderButton::logo(provider, 20);
        ASSERT_FALSE(logo.isNull()) << SignInProviderButton::logoPath(provider).toStdString();
        const QImage mark = logo.pixmap(20, 20).toImage();
        // An icon can be valid and still draw nothing. Pixels that are more than half opaque are
        // counted; in a 20 by 20 picture of 400 pixels, more than 40 means over a tenth of the
        // area is drawn.
        int inked = 0;
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x) inked += qAlpha(mark.pixel(x, y)) > 128;
        EXPECT_GT(inked, 40) << "the mark draws something";
    }
    auto* kakao = shown<QWidget>(&gate.gate, QStringLiteral("desktop_login_kakao"));
    ASSERT_NE(kakao, nullptr);
    EXPECT_EQ(kakao->height(), 48);
    const QImage face = kakao->grab().toImage();
    // Samples the fill six pixels in from the right edge at half height, away from the centre of
    // the button. Comparing rgb values avoids differences in how the two colours are stored.
    EXPECT_EQ(face.pixelColor(face.width() - 6, face.height() / 2).rgb(), SignInProviderButton::kakaoYellow.rgb());
}

TEST(DesktopLoginGateScreenTest, CtrlQAndCtrlWCloseTheWindowBeforeAnyoneSignedIn) {
    // Each key needs its own gate, because a successful press closes the window.
    for (const Qt::Key key : {Qt::Key_Q, Qt::Key_W}) {
        Gate gate;
        gate.session->show(DesktopSessionUiState::needsLogin(false));
        // Window shortcuts respond in the active window, so the gate is activated and the events
        // are processed before the key is sent.
        QApplication::setActiveWindow(&gate.gate);
        QApplication::processEvents();
        ASSERT_TRUE(gate.gate.isVisible());
        // Ctrl on Linux and Windows, Cmd on macOS.
        const QKeyCombination quit = QKeySequence(Qt::CTRL | key)[0];
        QTest::keyClick(&gate.gate, quit.key(), quit.keyboardModifiers());
        EXPECT_FALSE(gate.gate.isVisible()) << QKeySequence(quit).toString().toStdString();
    }
}

}  // namespace
}  // namespace quillet
