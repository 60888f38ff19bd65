/*
 * Drives the desktop activation overlay with a scripted session model and checks what it shows and
 * which model calls its buttons make. Each test builds a Covered, which lays the overlay over two
 * page widgets in one host window, then pushes states in through show() and looks widgets up by
 * object name. Clicks travel the other way and end up in the scripted model's call list. The
 * pairing picture is grabbed from the screen widget and decoded with zbar, so the link is checked
 * as a scanner would read it. Time is a fake clock that the tests advance by hand.
 */
#include "features/account/presentation/desktop/desktop_activation_overlay.h"
#include "features/account/presentation/desktop/pairing_countdown.h"
#include "features/account/presentation/desktop/pairing_qr_code.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "session_screen_test_support.h"
#include "theme/app_colors.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <zbar.h>

namespace quillet {
namespace {

using test::shown;
using test::shownText;

// What a phone's scanner reads from the picture.
QString decodeQr(const QImage& picture) {
    using namespace zbar;
    // One byte per pixel is what the Y800 format set below describes, so the conversion has to
    // come first.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    // QImage pads each row to a multiple of four bytes, while zbar expects width times height
    // bytes without gaps. Copying width bytes per row drops the padding; for a picture 181 wide, a
    // plain copy of the buffer would shift each row by three more bytes.
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // Symbologies are switched off as a group and QR alone is switched back on. The order matters,
    // because the ZBAR_NONE setting applies to all of them and would undo the QR line if it came
    // second.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(grey.width()), static_cast<unsigned>(grey.height()));
    // The null handler leaves the buffer with the caller, so pixels must stay alive and unchanged
    // until the image is destroyed below.
    zbar_image_set_data(image, pixels.constData(), static_cast<unsigned long>(pixels.size()), nullptr);
    QString text;
    // The scan returns the number of symbols, zero when nothing was found and a negative value on
    // failure. In the last two cases text stays empty, so a caller comparing it with a link fails
    // there. The symbol data belongs to the image, which is why it is copied into a QString before
    // the image is destroyed.
    if (zbar_scan_image(scanner, image) > 0)
        text = QString::fromUtf8(zbar_symbol_get_data(zbar_image_first_symbol(image)));
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return text;
}

// The routed pages, with the overlay laid over them as the root does.
struct Covered {
    // The overlay is created after the button and the field, and a later sibling is stacked on
    // top, which is what puts it over them. The three widgets are children of host and are deleted
    // with it.
    Covered() {
        host.resize(1000, 720);
        pageButton = new QPushButton(QStringLiteral("page"), &host);
        pageButton->setGeometry(20, 20, 200, 40);
        QObject::connect(pageButton, &QPushButton::clicked, [this] { ++pageClicks; });
        pageField = new QLineEdit(&host);
        pageField->setGeometry(20, 80, 200, 30);
        overlay = new DesktopActivationOverlay(container, &host);
        host.show();
        QApplication::processEvents();
    }
    // Hands the state to the scripted model and lets the overlay catch up before returning, so
    // callers can look at widgets straight away.
    void show(DesktopSessionUiState state) {
        session->show(std::move(state));
        test::settle();
    }

    // The member order carries meaning: session must exist before container takes it as an
    // override, and container before the constructor body builds the overlay. Destruction runs
    // backwards, so host takes the overlay down while the container and the model are still alive.
    FakeClock clock;
    std::shared_ptr<test::ScriptedSessionViewModel> session = std::make_shared<test::ScriptedSessionViewModel>();
    ProviderContainer container{{desktopSessionViewModelProvider.overrideWithValue(session)}};
    QWidget host;
    QPushButton* pageButton;
    QLineEdit* pageField;
    // Counts the clicks that got through to the page button, which stays at zero while the overlay
    // does its job.
    int pageClicks = 0;
    DesktopActivationOverlay* overlay;
};

// Expected wording for one language. textsOf fills it by position, so a field added or moved here
// has to be matched in each of its three lists.
struct Texts {
    QString title, subtitle, cancel, logout, retry, request, waitingActivation, waitingApproval, pinHint;
};

// English leaves the switch and takes the return at the end, which also gives the function a
// result on the path after the switch.
Texts textsOf(AppLanguage language) {
    switch (language) {
        case AppLanguage::Korean:
            return {QStringLiteral("모바일 앱에서 인증해주세요"),
                    QStringLiteral("모바일 앱 → 더보기 → 계정 연동에서\nPC에 표시된 인증 코드를 입력해주세요."),
                    QStringLiteral("취소"), QStringLiteral("로그아웃"), QStringLiteral("다시 시도"), QStringLiteral("PC 연결 요청"),
                    QStringLiteral("모바일에서 연결을 기다리는 중..."), QStringLiteral("모바일 앱에서 승인을 기다리는 중..."),
                    QStringLiteral("또는 PIN 코드를 모바일에서 입력")};
        case AppLanguage::Japanese:
            return {QStringLiteral("モバイルアプリで認証してください"),
                    QStringLiteral("モバイルアプリ → その他 → アカウント連携で\nPCに表示された認証コードを入力してください。"),
                    QStringLiteral("キャンセル"), QStringLiteral("ログアウト"), QStringLiteral("再試行"), QStringLiteral("PC接続リクエスト"),
                    QStringLiteral("モバイルでの接続を待っています..."), QStringLiteral("モバイルアプリの承認を待っています..."),
                    QStringLiteral("またはPINコードをモバイルで入力")};
        case AppLanguage::English: break;
    }
    return {QStringLiteral("Authenticate from your mobile app"),
            QStringLiteral("Go to Mobile App → More → Account\nand enter the code shown on PC."), QStringLiteral("Cancel"),
            QStringLiteral("Log out"), QStringLiteral("Retry"), QStringLiteral("Connect PC"),
            QStringLiteral("Waiting for mobile connection..."), QStringLiteral("Waiting for mobile approval..."),
            QStringLiteral("Or enter PIN code on mobile")};
}

// One overlay per language goes through the six states in turn, so each row also checks that the
// widgets of the row before it have made way.
TEST(DesktopActivationOverlayTest, EachStateShowsItsContentAndActionsInEveryLanguage) {
    for (const AppLanguage language : {AppLanguage::Korean, AppLanguage::Japanese, AppLanguage::English}) {
        // Set before the overlay is built and undone after it is gone, since locals are destroyed
        // in reverse order.
        test::ScopedLanguage scoped(language);
        const Texts t = textsOf(language);
        Covered covered;
        const QWidget* root = covered.overlay;
        // One state with what must be visible in it. The button texts are compared as an ordered
        // list, so a swapped pair fails as well.
        struct Case {
            DesktopSessionUiState state;
            QStringList shownNames;   // content widgets on screen
            QStringList actionTexts;  // the buttons under the content, in order
        };
        const Case cases[] = {
            {DesktopSessionUiState::loading(), {QStringLiteral("activation_spinner")}, {t.cancel}},
            {DesktopSessionUiState::needsActivation(), {QStringLiteral("activation_request")}, {t.logout}},
            {DesktopSessionUiState::needsMobileOnboarding(), {QStringLiteral("activation_request")}, {t.logout}},
            {DesktopSessionUiState::waitingForApproval(QStringLiteral("123456"), covered.clock.now().addSecs(300)),
             {QStringLiteral("activation_qr"), QStringLiteral("activation_code"), QStringLiteral("activation_countdown"),
              QStringLiteral("activation_waiting_approval"), QStringLiteral("activation_pin_hint")},
             {t.cancel}},
            {DesktopSessionUiState::waitingForActivation(), {QStringLiteral("activation_waiting_activation")}, {t.cancel}},
            {DesktopSessionUiState::error(QStringLiteral("<b>createDesktopLogin returned false</b>")),
             {QStringLiteral("activation_error_icon"), QStringLiteral("activation_error_message")},
             {t.retry, t.logout}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.state.toString().toStdString());
            covered.show(c.state);
            for (const QString& name : c.shownNames) EXPECT_NE(shown(root, name), nullptr) << name.toStdString();
            QStringList actions;
            // findChildren also returns hidden buttons, so a button left over from the previous
            // state would show up in the list and fail the comparison.
            for (auto* button : shown<QWidget>(root, QStringLiteral("activation_actions"))->findChildren<QPushButton*>())
                actions << button->text();
            EXPECT_EQ(actions, c.actionTexts);
            // Onboarding has a title and subtitle of its own, which the next test checks.
            if (!c.state.is<DesktopSessionNeedsMobileOnboarding>()) {
                EXPECT_EQ(shownText(root, QStringLiteral("activation_title")), t.title);
                EXPECT_EQ(shownText(root, QStringLiteral("activation_subtitle")), t.subtitle);
            }
        }
        // The table above asks just for the presence of these widgets; their wording is compared
        // here, one state at a time.
        covered.show(DesktopSessionUiState::needsActivation());
        EXPECT_EQ(shownText(root, QStringLiteral("activation_request")), t.request);
        covered.show(DesktopSessionUiState::waitingForActivation());
        EXPECT_EQ(shownText(root, QStringLiteral("activation_waiting_activation")), t.waitingActivation);
        covered.show(DesktopSessionUiState::waitingForApproval(QStringLiteral("123456"), covered.clock.now().addSecs(300)));
        EXPECT_EQ(shownText(root, QStringLiteral("activation_waiting_approval")), t.waitingApproval);
        EXPECT_EQ(shownText(root, QStringLiteral("activation_pin_hint")), t.pinHint);
        // An error message may contain markup and must appear letter for letter. The label's text
        // would read the same in either format, so the plain text format is checked separately.
        covered.show(DesktopSessionUiState::error(QStringLiteral("<b>x</b>")));
        EXPECT_EQ(shownText(root, QStringLiteral("activation_error_message")), QStringLiteral("<b>x</b>"));
        EXPECT_EQ(shown<QLabel>(root, QStringLiteral("activation_error_message"))->textFormat(), Qt::PlainText);
    }
}

// Onboarding shares the request and log-out buttons with the ordinary activation state, so the
// test looks at its own texts and then at the same two actions.
TEST(DesktopActivationOverlayTest, OnboardingDiffersOnlyInTitleAndSubtitle) {
    struct Case {
        AppLanguage language;
        QString title, firstLine;
    };
    const Case cases[] = {
        {AppLanguage::Korean, QStringLiteral("먼저 모바일 앱에서 시작해주세요"),
         QStringLiteral("데이터 안전을 위해 PC는 모바일 앱과 함께 사용해야 해요.")},
        {AppLanguage::Japanese, QStringLiteral("まずはモバイルアプリから始めてください"),
         QStringLiteral("データ保護のため、PCはモバイルアプリと一緒に使用する必要があります。")},
        {AppLanguage::English, QStringLiteral("Start with the mobile app first"),
         QStringLiteral("For data safety, the PC version must be paired with the mobile app.")},
    };
    for (const Case& c : cases) {
        test::ScopedLanguage scoped(c.language);
        Covered covered;
        covered.show(DesktopSessionUiState::needsMobileOnboarding());
        const QWidget* root = covered.overlay;
        EXPECT_EQ(shownText(root, QStringLiteral("activation_title")), c.title);
        const QString subtitle = shownText(root, QStringLiteral("activation_subtitle"));
        // The first sentence is followed by an empty line and then the first numbered step.
        EXPECT_TRUE(subtitle.startsWith(c.firstLine + QStringLiteral("\n\n1. "))) << subtitle.toStdString();
        // Six line breaks make seven lines: the opening sentence, the empty line and five more.
        // Two of the breaks are already accounted for by the check above.
        EXPECT_EQ(subtitle.count(QLatin1Char('\n')), 6);
        // Both buttons are clicked in a single state, so asking for a code must not by itself take
        // the log-out button away.
        ASSERT_TRUE(test::click(root, QStringLiteral("activation_request")));
        ASSERT_TRUE(test::click(root, QStringLiteral("activation_logout")));
        // The extra parentheses keep the macro from splitting the braced list at its comma.
        EXPECT_EQ(covered.session->calls, (QStringList{QStringLiteral("generateActivationCode"), QStringLiteral("logout")}));
    }
}

// The same overlay receives three codes in a row without leaving the waiting state, so the label
// and the picture have to follow a new code and not just the first one.
TEST(DesktopActivationOverlayTest, PairingCodeIsGroupedOnScreenAndUngroupedInTheQrLink) {
    struct Case {
        QString code, shownCode;
    };
    const Case cases[] = {
        {QStringLiteral("123456"), QStringLiteral("123 456")},
        {QStringLiteral("ABCD1234"), QStringLiteral("ABCD1234")},  // only six characters are grouped
        {QStringLiteral("12345"), QStringLiteral("12345")},
    };
    Covered covered;
    const QWidget* root = covered.overlay;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        covered.show(DesktopSessionUiState::waitingForApproval(c.code, covered.clock.now().addSecs(300)));
        EXPECT_EQ(shownText(root, QStringLiteral("activation_code")), c.shownCode);
        auto* qr = shown<PairingQrCode>(root, QStringLiteral("activation_qr"));
        ASSERT_NE(qr, nullptr);
        EXPECT_EQ(qr->size(), QSize(180, 180));
        // Grabbing the widget renders it as it is painted, so the margins, scaling and colours
        // that a scanner depends on are part of what gets decoded.
        const QString scanned = decodeQr(qr->grab().toImage());
        // The link carries the code as the model gave it: 123456 is shown as 123 456 but scanned
        // without the space.
        EXPECT_EQ(scanned, QStringLiteral("tallibo://pair?code=") + c.code);
        EXPECT_FALSE(scanned.contains(QLatin1Char(' ')));
    }
}

TEST(DesktopActivationOverlayTest, CountdownTurnsRedBelowThirtySecondsAndStopsAtZero) {
    Covered covered;
    const QWidget* root = covered.overlay;
    covered.show(DesktopSessionUiState::waitingForApproval(QStringLiteral("123456"), covered.clock.now().addSecs(31)));
    // The pointer is kept through all the steps, so the countdown has to update in place and not
    // be replaced while it runs.
    auto* countdown = shown<PairingCountdown>(root, QStringLiteral("activation_countdown"));
    ASSERT_NE(countdown, nullptr);
    struct Step {
        qint64 advanceMs;
        QString text;
        bool red;
    };
    // The advances add up, leaving 31, 30, 29, 7 and 0 seconds, and then a minute past the end.
    // Thirty is still in the normal colour and 29 is the first red value; once over, the text
    // stays at zero and does not go negative.
    const Step steps[] = {
        {0, QStringLiteral("00:31"), false}, {1000, QStringLiteral("00:30"), false}, {1000, QStringLiteral("00:29"), true},
        {22'000, QStringLiteral("00:07"), true}, {7000, QStringLiteral("00:00"), true}, {60'000, QStringLiteral("00:00"), true},
    };
    for (const Step& step : steps) {
        // No events are processed between the advance and the checks, so the new text and colour
        // must be in place as soon as the clock has moved.
        covered.clock.advance(step.advanceMs);
        EXPECT_EQ(countdown->text(), step.text);
        EXPECT_EQ(countdown->textColour(), step.red ? PairingCountdown::kWarningColour : AppColors::primary) << step.text.toStdString();
    }
    EXPECT_NE(shown(root, QStringLiteral("activation_waiting_approval")), nullptr) << "only the model ends the wait";

    // Minutes and seconds each keep two digits; the top is clamped.
    EXPECT_EQ(PairingCountdown::format(299), QStringLiteral("04:59"));
    // Two days are 172800 seconds, or 2880 minutes. The shown 166:39 is 166 times 60 plus 39, so
    // the display is capped at 9999 seconds.
    covered.show(DesktopSessionUiState::waitingForApproval(QStringLiteral("654321"), covered.clock.now().addDays(2)));
    EXPECT_EQ(shownText(root, QStringLiteral("activation_countdown")), QStringLiteral("166:39"));
}

// A fresh overlay and model per row keep the call list to the one click being tested.
TEST(DesktopActivationOverlayTest, CancelRetryAndLogOutReachTheModel) {
    struct Case {
        DesktopSessionUiState state;
        QString button;
        QString call;
        // Set for the cancel rows, where the overlay must end up offering a new request. The other
        // rows make no statement about the state that follows.
        bool movesToNeedsActivation;
    };
    // The table is built before any Covered exists, so there is no fake clock to derive an expiry
    // from. A fixed date will do, as the remaining time is not looked at here.
    const QDateTime expiry(QDate(2030, 1, 1), QTime(0, 0));
    const Case cases[] = {
        {DesktopSessionUiState::loading(), QStringLiteral("activation_cancel"), QStringLiteral("cancelActivation"), true},
        {DesktopSessionUiState::waitingForApproval(QStringLiteral("123456"), expiry), QStringLiteral("activation_cancel"),
         QStringLiteral("cancelActivation"), true},
        {DesktopSessionUiState::waitingForActivation(), QStringLiteral("activation_cancel"), QStringLiteral("cancelActivation"), true},
        {DesktopSessionUiState::needsActivation(), QStringLiteral("activation_request"), QStringLiteral("generateActivationCode"), false},
        {DesktopSessionUiState::needsActivation(), QStringLiteral("activation_logout"), QStringLiteral("logout"), false},
        {DesktopSessionUiState::error(QStringLiteral("boom")), QStringLiteral("activation_retry"),
         QStringLiteral("generateActivationCode"), false},
        {DesktopSessionUiState::error(QStringLiteral("boom")), QStringLiteral("activation_logout"), QStringLiteral("logout"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.state.toString() + QLatin1Char(' ') + c.button).toStdString());
        Covered covered;
        covered.show(c.state);
        ASSERT_TRUE(test::click(covered.overlay, c.button));
        test::settle();
        // Comparing the whole list also catches a click that reaches the model twice.
        EXPECT_EQ(covered.session->calls, QStringList{c.call});
        if (c.movesToNeedsActivation) {
            EXPECT_NE(shown(covered.overlay, QStringLiteral("activation_request")), nullptr);
            // This matters for the row that starts with a code on screen: its countdown must
            // disappear along with the wait.
            EXPECT_EQ(shown(covered.overlay, QStringLiteral("activation_countdown")), nullptr);
        }
    }
}

// The first half shows that pointer and keys are held back; the second hides the overlay and
// repeats the same input, which proves that the earlier zeros were not caused by a click that
// missed or a field that could not take text.
TEST(DesktopActivationOverlayTest, CoversThePagesAndKeepsTheirPointerAndKeysAway) {
    Covered covered;
    covered.show(DesktopSessionUiState::needsActivation());
    EXPECT_EQ(covered.overlay->geometry(), covered.host.rect());
    // The host has no layout, so the overlay has to follow the new size by itself.
    covered.host.resize(1200, 800);
    QApplication::processEvents();
    EXPECT_EQ(covered.overlay->geometry(), covered.host.rect());

    // Through the window, as a real pointer arrives: the widget under it decides.
    const QPoint onPageButton = covered.pageButton->geometry().center();
    QTest::mouseClick(covered.host.windowHandle(), Qt::LeftButton, {}, onPageButton);
    EXPECT_EQ(covered.pageClicks, 0);
    // The field is given the focus and the keys are sent straight to it, so lying on top is not
    // enough: the overlay has to stop the keys or take them over.
    covered.pageField->setFocus();
    QTest::keyClicks(covered.pageField, QStringLiteral("abc"));
    EXPECT_EQ(covered.pageField->text(), QString()) << "keys meant for the pages beneath are held back";

    covered.overlay->hide();
    QTest::mouseClick(covered.host.windowHandle(), Qt::LeftButton, {}, onPageButton);
    // Exactly one click in total, so the one made under the overlay was dropped and not delivered
    // late.
    EXPECT_EQ(covered.pageClicks, 1);
    covered.pageField->setFocus();
    QTest::keyClicks(covered.pageField, QStringLiteral("abc"));
    EXPECT_EQ(covered.pageField->text(), QStringLiteral("abc"));
}

}  // namespace
}  // namespace quillet
