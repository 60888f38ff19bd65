/*
 * Tests the desktop account screen with real widgets on top of a scripted view model, so no
 * backend, database or browser takes part. A test puts a state into the model, lets the events
 * settle, then looks widgets up by name, reads their texts and clicks them. Calls to the model and
 * analytics events end up in one shared list, so a test can check their order as well as their
 * number.
 */
#include "core/shell/shell_analytics.h"
#include "features/account/presentation/desktop/account_avatar.h"
#include "features/account/presentation/desktop/desktop_account_screen.h"
#include "features/account/presentation/desktop/unlink_account_dialog.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "session_screen_test_support.h"

#include <QApplication>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::shown;
using test::shownText;

// Writes into a list it does not own, so that list must outlive it. The four arguments are joined
// with colons, and an empty screen name leaves a colon at the end, as in
// "ui_click:sign_out:account:tap:".
class RecordingAnalytics : public ShellAnalytics {
public:
    explicit RecordingAnalytics(QStringList& journal) : _journal(journal) {}
    void logUiClick(const QString& element, const QString& feature, const QString& action, const QString& screen) override {
        _journal << QStringLiteral("ui_click:%1:%2:%3:%4").arg(element, feature, action, screen);
    }

private:
    QStringList& _journal;
};

// The order of the members is part of the design: the journal refers into the model, the
// container's overrides hold the model and a recorder writing to that journal, and the screen is
// built on the container. Destruction runs backwards, so the screen goes before the container and
// the container before the clock.
struct Page {
    Page() {
        screen.resize(900, 760);
        screen.show();
        QApplication::processEvents();
    }
    // Changes the model and not the widgets, so the screen has to react as it does in the
    // application, then settles so that the new view can be examined on return.
    void show(AccountUiState state) {
        account->show(std::move(state));
        test::settle();
    }

    FakeClock clock;
    std::shared_ptr<test::ScriptedAccountViewModel> account = std::make_shared<test::ScriptedAccountViewModel>();
    // The model's calls and the analytics events in the order they happened.
    QStringList& journal = account->calls;
    ProviderContainer container{{accountViewModelProvider.overrideWithValue(account),
                                 shellAnalyticsProvider.overrideWithValue(std::make_shared<RecordingAnalytics>(journal))}};
    DesktopAccountScreen screen{container};
};

// The picture address is left empty, which is why the linked view is expected to draw the glyph
// instead of an image.
AccountEntity accountOf(AuthProvider provider, std::optional<QString> name) {
    return AccountEntity{QStringLiteral("user-1"), QStringLiteral("mina@example.com"), std::move(name), std::nullopt, provider};
}

TEST(DesktopAccountScreenTest, LinkedViewNamesTheAccountAndItsProvider) {
    struct Case {
        AppLanguage language;
        AccountEntity account;
        QString title, badge, unlink;
    };
    const Case cases[] = {
        {AppLanguage::Korean, accountOf(AuthProvider::google, QStringLiteral("김민아")), QStringLiteral("계정 연동"),
         QStringLiteral("Google 계정으로 연동됨"), QStringLiteral("계정 연동 해제")},
        {AppLanguage::Japanese, accountOf(AuthProvider::kakao, QStringLiteral("ミナ")), QStringLiteral("アカウント連携"),
         QStringLiteral("Kakaoアカウントで連携中"), QStringLiteral("アカウント連携解除")},
        {AppLanguage::English, accountOf(AuthProvider::kakao, std::nullopt), QStringLiteral("Account"),
         QStringLiteral("Linked with Kakao"), QStringLiteral("Unlink account")},
    };
    for (const Case& c : cases) {
        // Set before the page is built, so the screen is created in the case's language. Being
        // declared first, it is also destroyed after the page.
        test::ScopedLanguage scoped(c.language);
        Page page;
        page.show(AccountLinked{c.account});
        const QWidget* root = &page.screen;
        SCOPED_TRACE(c.badge.toStdString());
        EXPECT_EQ(shownText(root, QStringLiteral("page_title")), c.title);
        EXPECT_EQ(shownText(root, QStringLiteral("account_email")), QStringLiteral("mina@example.com"));
        EXPECT_EQ(shownText(root, QStringLiteral("account_provider_badge")), c.badge);
        EXPECT_EQ(shownText(root, QStringLiteral("account_unlink")), c.unlink);
        if (c.account.displayName) {
            EXPECT_EQ(shownText(root, QStringLiteral("account_display_name")), *c.account.displayName);
        } else {
            // An account without a name must not show the label at all; an empty label would still
            // be found here and fail the check.
            EXPECT_EQ(shown(root, QStringLiteral("account_display_name")), nullptr);
        }
        auto* avatar = shown<AccountAvatar>(root, QStringLiteral("account_avatar"));
        ASSERT_NE(avatar, nullptr);
        EXPECT_FALSE(avatar->showsImage()) << "no address: the person glyph";
        EXPECT_EQ(shown(root, QStringLiteral("account_sign_in_google")), nullptr);
    }
}

// Tries a local file, another protocol and plain text. Seeing no image would not be enough,
// because a failed download looks the same, so the test also checks that no network manager
// exists. It searches the avatar's children, so the check keeps its meaning only while the avatar
// is the parent of its manager.
TEST(DesktopAccountScreenTest, AvatarAddressesOtherThanTheWebAreNotFetched) {
    for (const QString& address : {QStringLiteral("file:///etc/hosts"), QStringLiteral("ftp://example.com/a.png"),
                                   QStringLiteral("not an address")}) {
        AccountAvatar avatar;
        avatar.setAvatarUrl(address);
        EXPECT_TRUE(avatar.findChildren<QNetworkAccessManager*>().isEmpty()) << "no network access was even created for " << address.toStdString();
        EXPECT_FALSE(avatar.showsImage());
    }
}

TEST(DesktopAccountScreenTest, NotLinkedViewSignsInAndReportsEachTapFirst) {
    struct Case {
        AppLanguage language;
        QString title, explanation, google, kakao;
    };
    const Case cases[] = {
        {AppLanguage::Korean, QStringLiteral("연동된 계정이 없습니다"),
         QStringLiteral("Google 또는 카카오 계정을 연동하면\nPC와 데이터를 동기화할 수 있어요"), QStringLiteral("Google로 로그인"),
         QStringLiteral("카카오로 로그인")},
        {AppLanguage::Japanese, QStringLiteral("連携中のアカウントはありません"), QStringLiteral("GoogleまたはカカオアカウントでPC同期が可能です"),
         QStringLiteral("Googleでログイン"), QStringLiteral("カカオでログイン")},
        {AppLanguage::English, QStringLiteral("No account linked"), QStringLiteral("Link a Google or Kakao account\nto sync data with PC"),
         QStringLiteral("Sign in with Google"), QStringLiteral("Sign in with Kakao")},
    };
    for (const Case& c : cases) {
        test::ScopedLanguage scoped(c.language);
        // A new page for each language starts with an empty journal, which the exact comparison at
        // the end of the pass depends on.
        Page page;
        page.show(AccountNotLinked{});
        const QWidget* root = &page.screen;
        EXPECT_EQ(shownText(root, QStringLiteral("account_not_linked_title")), c.title);
        EXPECT_EQ(shownText(root, QStringLiteral("account_not_linked_text")), c.explanation);
        EXPECT_EQ(shownText(root, QStringLiteral("account_sign_in_google")), c.google);
        EXPECT_EQ(shownText(root, QStringLiteral("account_sign_in_kakao")), c.kakao);
        EXPECT_NE(shown(root, QStringLiteral("account_sign_in_hint")), nullptr);
        ASSERT_TRUE(test::click(root, QStringLiteral("account_sign_in_google")));
        ASSERT_TRUE(test::click(root, QStringLiteral("account_sign_in_kakao")));
        // One list for both sources pins down the order: for each tap the click is reported before
        // the model is called. A report that came late, twice or not at all would change the list.
        EXPECT_EQ(page.journal, (QStringList{QStringLiteral("ui_click:sign_in_google:account:tap:"), QStringLiteral("signInWithGoogle"),
                                             QStringLiteral("ui_click:sign_in_kakao:account:tap:"), QStringLiteral("signInWithKakao")}));
    }
}

// Takes one screen through three states and looks for the previous view's widgets after each
// change, so a view that stays visible beside its successor is noticed.
TEST(DesktopAccountScreenTest, FollowsTheModelBetweenLoadingAndBothViews) {
    Page page;
    const QWidget* root = &page.screen;
    page.show(AccountLoading{});
    EXPECT_NE(shown(root, QStringLiteral("account_loading")), nullptr);
    EXPECT_EQ(shown(root, QStringLiteral("account_sign_in_google")), nullptr);
    EXPECT_EQ(shown(root, QStringLiteral("account_unlink")), nullptr);
    // A sign-in completed elsewhere (the login gate) while the page is open.
    page.show(AccountLinked{accountOf(AuthProvider::google, QStringLiteral("Mina"))});
    EXPECT_NE(shown(root, QStringLiteral("account_unlink")), nullptr);
    EXPECT_EQ(shown(root, QStringLiteral("account_loading")), nullptr);
    page.show(AccountNotLinked{});
    EXPECT_NE(shown(root, QStringLiteral("account_sign_in_google")), nullptr);
    EXPECT_EQ(shown(root, QStringLiteral("account_unlink")), nullptr);
}

// Goes through the dialog twice on the same page, first cancelling and then confirming, so the
// second round also shows that the unlink button still works after a cancel.
TEST(DesktopAccountScreenTest, UnlinkAsksFirstAndOnlyTheConfirmSignsOut) {
    test::ScopedLanguage scoped(AppLanguage::English);
    Page page;
    page.show(AccountLinked{accountOf(AuthProvider::google, QStringLiteral("Mina"))});
    ASSERT_TRUE(test::click(&page.screen, QStringLiteral("account_unlink")));
    UnlinkAccountDialog* dialog = page.screen.unlinkDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(shownText(dialog, QStringLiteral("unlink_account_title")), QStringLiteral("Unlink account"));
    EXPECT_EQ(shownText(dialog, QStringLiteral("unlink_account_message")), QStringLiteral("Unlink this account?\nPC sync will be disabled."));
    EXPECT_EQ(shownText(dialog, QStringLiteral("unlink_account_cancel")), QStringLiteral("Cancel"));
    ASSERT_TRUE(test::click(dialog, QStringLiteral("unlink_account_cancel")));
    test::settle();
    EXPECT_EQ(page.screen.unlinkDialog(), nullptr);
    EXPECT_TRUE(page.journal.isEmpty()) << "cancelling reports nothing and changes nothing";
    EXPECT_NE(shown(&page.screen, QStringLiteral("account_unlink")), nullptr);

    ASSERT_TRUE(test::click(&page.screen, QStringLiteral("account_unlink")));
    // Fetched again because the first dialog is gone after the cancel, and the pointer from that
    // round must not be used any more.
    dialog = page.screen.unlinkDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(shownText(dialog, QStringLiteral("unlink_account_confirm")), QStringLiteral("Unlink account"));
    ASSERT_TRUE(test::click(dialog, QStringLiteral("unlink_account_confirm")));
    EXPECT_EQ(page.screen.unlinkDialog(), nullptr) << "the dialog closes at once";
    // The journal was empty after the cancel and has not been cleared since, so this exact list
    // also proves that opening the dialog reports nothing in either round. Confirming records the
    // click first and then signs out.
    EXPECT_EQ(page.journal, (QStringList{QStringLiteral("ui_click:sign_out:account:tap:"), QStringLiteral("signOut")}));
}

}  // namespace
}  // namespace quillet
