/*
 * Shows the desktop sign-in gate, a centred column that holds two alternative views: sign-in
 * buttons, and a guide shown while a browser sign-in is running. Both views are built once in the
 * constructor, and render() then switches between them by visibility alone. Clicks go to the
 * shared session view model, which reports back through stateChanged, and that signal leads to
 * render() again. No click handler switches views itself, so what is visible follows the view
 * model's state.
 */
#include "features/account/presentation/desktop/desktop_login_gate_screen.h"

#include "base/fire_and_forget.h"
#include "features/account/presentation/desktop/centred_label.h"
#include "features/account/presentation/desktop/sign_in_provider_button.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/progress_spinner.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace quillet {

namespace {

constexpr int kDesktopLoginGateScreenMaxColumnWidth = 480;

// The colour is looked up through the parent and written into the style sheet as text, so the
// label keeps the colour that was current when it was built.
QLabel* secondaryText(const QString& text, const QString& objectName, int pixelSize, QWidget* parent) {
    auto* label = centredLabel(text, objectName, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                             .arg(AppColors::of(parent).textSecondary.name())
                             .arg(pixelSize));
    return label;
}

}  // namespace

// The two build functions also fill the member pointers that render() dereferences without a
// check, so both must have run before the first render() at the end of the constructor.
DesktopLoginGateScreen::DesktopLoginGateScreen(ProviderContainer& container, std::function<void()> onLoginComplete,
                                               QWidget* parent)
    : QWidget(parent),
      _viewModel(container.read(desktopSessionViewModelProvider)),
      _onLoginComplete(std::move(onLoginComplete)) {
    setObjectName(QStringLiteral("DesktopLoginGateScreen"));
    // A plain QWidget subclass does not paint a style sheet background by itself; this attribute
    // makes Qt draw it.
    setAttribute(Qt::WA_StyledBackground);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* columnLayout =
        addCentredScrollColumn(outer, kDesktopLoginGateScreenMaxColumnWidth, QMargins(24, 32, 24, 32), QStringLiteral("desktop_login_column"));
    QWidget* column = columnLayout->parentWidget();
    // This stretch and the equal one after the views share any spare height, which centres the
    // content vertically. Both shrink to nothing when the content needs the whole height.
    columnLayout->addStretch(1);
    auto* icon = new QLabel(column);
    icon->setObjectName(QStringLiteral("desktop_login_app_icon"));
    icon->setPixmap(quilletAppIcon(80));
    icon->setFixedSize(80, 80);
    columnLayout->addWidget(icon, 0, Qt::AlignHCenter);
    columnLayout->addSpacing(20);
    _loginView = buildLoginView();
    _guideView = buildGuideView();
    columnLayout->addWidget(_loginView);
    columnLayout->addWidget(_guideView);
    columnLayout->addStretch(1);

    // The main application's Ctrl+Q and Ctrl+W (Cmd on macOS) close the
    // window here as well: the gate has no scaffold to catch them.
    for (const Qt::Key key : {Qt::Key_Q, Qt::Key_W}) {
        auto* quit = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        // Window context lets the shortcut fire wherever the focus is within the window, including
        // in the read-only address field.
        quit->setContext(Qt::WindowShortcut);
        connect(quit, &QShortcut::activated, this, [this] { window()->close(); });
    }

    connect(_viewModel.get(), &DesktopSessionViewModel::stateChanged, this, [this] { render(_viewModel->state()); });
    // The signal reports later changes only, so the state that already exists has to be drawn once
    // by hand. Without this call both views would be visible together.
    render(_viewModel->state());
}

DesktopLoginGateScreen::~DesktopLoginGateScreen() = default;

// Builds the sign-in view and stores the expiry notice in _expiredNotice, so that render() can
// show or hide it separately from the rest.
QWidget* DesktopLoginGateScreen::buildLoginView() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("desktop_login_sign_in_view"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* title = centredLabel(QStringLiteral("Quillet PC"), QStringLiteral("desktop_login_title"), view);
    setPixelFont(title, 28, QFont::Bold);
    layout->addWidget(title);
    layout->addSpacing(28);

    auto* notice = new QFrame(view);
    _expiredNotice = notice;
    notice->setObjectName(QStringLiteral("desktop_login_session_expired_notice"));
    QColor tint = AppColors::amber;
    tint.setAlphaF(0.12);
    QColor edge = AppColors::amber;
    edge.setAlphaF(0.45);
    // The selector names this one frame because QLabel derives from QFrame: a bare QFrame rule
    // would also draw the border and background around the icon and the text inside.
    notice->setStyleSheet(QStringLiteral("QFrame#desktop_login_session_expired_notice { background: %1; border: 1px solid %2;"
                                         " border-radius: 12px; }")
                              .arg(cssColour(tint), cssColour(edge)));
    auto* noticeLayout = new QHBoxLayout(notice);
    noticeLayout->setContentsMargins(14, 12, 14, 12);
    noticeLayout->setSpacing(10);
    auto* noticeIcon = new QLabel(notice);
    noticeIcon->setPixmap(IconFont::icon(QStringLiteral("info_outline"), AppColors::amber, 20).pixmap(20, 20));
    noticeIcon->setAlignment(Qt::AlignTop);
    noticeLayout->addWidget(noticeIcon, 0, Qt::AlignTop);
    auto* noticeText = new QLabel(
        tr3(QStringLiteral("로그인이 만료되어 다시 로그인이 필요해요.\nPC를 오래 켜 두었거나 다른 곳에서 로그인하면 연결이 끊길 수 있어요."),
            QStringLiteral("ログインの有効期限が切れました。もう一度ログインしてください。\nPCを長時間つけたままにしたり、他の場所でログインすると接続が切れることがあります。"),
            QStringLiteral("Your sign-in has expired. Please sign in again.\nThis can happen if the PC stayed on for a long time or you signed in elsewhere.")),
        notice);
    noticeText->setObjectName(QStringLiteral("desktop_login_session_expired_text"));
    // Plain text keeps the line break in the message and stops Qt from interpreting the string as
    // markup.
    noticeText->setTextFormat(Qt::PlainText);
    noticeText->setWordWrap(true);
    noticeText->setStyleSheet(QStringLiteral("font-size: 13px;"));
    noticeLayout->addWidget(noticeText, 1);
    layout->addWidget(notice);
    // This gap is a layout item of its own and remains when the notice is hidden. The title and
    // the prompt are then 28 + 20 = 48 pixels apart.
    layout->addSpacing(20);

    auto* prompt = centredLabel(tr3(QStringLiteral("PC에서 사용하려면\n모바일과 같은 계정으로 로그인하세요"),
                                   QStringLiteral("モバイルアプリと同じアカウントで\nログインしてください"),
                                   QStringLiteral("Sign in with the same account\nas your mobile app")),
                               QStringLiteral("desktop_login_prompt"), view);
    setPixelFont(prompt, 16);
    layout->addWidget(prompt);
    layout->addSpacing(28);

    auto* google = new SignInProviderButton(AuthProvider::google, view);
    google->setObjectName(QStringLiteral("desktop_login_google"));
    // The handler does not wait for the sign-in to finish. The switch to the guide comes from
    // render(), once the view model reports a loading state.
    connect(google, &QPushButton::clicked, this,
            [this] { fireAndForget(_viewModel->signInWithGoogle(), QStringLiteral("DesktopLoginGate")); });
    layout->addWidget(google);
    layout->addSpacing(12);
    auto* kakao = new SignInProviderButton(AuthProvider::kakao, view);
    kakao->setObjectName(QStringLiteral("desktop_login_kakao"));
    connect(kakao, &QPushButton::clicked, this,
            [this] { fireAndForget(_viewModel->signInWithKakao(), QStringLiteral("DesktopLoginGate")); });
    layout->addWidget(kakao);
    layout->addSpacing(20);

    layout->addWidget(secondaryText(
        SignInProviderButton::sameMethodHint(),
        QStringLiteral("desktop_login_hint"), 12, view));
    return view;
}

// Builds the waiting view, including a browser failure block that stays hidden until render() has
// an address to put in it.
QWidget* DesktopLoginGateScreen::buildGuideView() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("desktop_login_guide_view"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* spinner = new ProgressSpinner(36, view);
    spinner->setObjectName(QStringLiteral("desktop_login_guide_spinner"));
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addSpacing(24);

    auto* heading = centredLabel(tr3(QStringLiteral("브라우저에서 로그인 중..."), QStringLiteral("ブラウザでログイン中..."),
                                    QStringLiteral("Signing in via browser...")),
                                QStringLiteral("desktop_login_guide_heading"), view);
    setPixelFont(heading, 18, QFont::DemiBold);
    layout->addWidget(heading);
    layout->addSpacing(12);
    layout->addWidget(secondaryText(
        tr3(QStringLiteral("브라우저에서 계정 로그인을 완료해주세요.\n로그인이 완료되면 자동으로 연결됩니다."),
            QStringLiteral("ブラウザでログインを完了してください。\n完了後、自動的に接続されます。"),
            QStringLiteral("Please complete the login in your browser.\nYou'll be connected automatically once done.")),
        QStringLiteral("desktop_login_guide_text"), 14, view));
    layout->addSpacing(16);

    // No browser could be started: the address, to open by hand.
    auto* failure = new QWidget(view);
    _browserFailure = failure;
    failure->setObjectName(QStringLiteral("desktop_login_browser_failure"));
    auto* failureLayout = new QVBoxLayout(failure);
    failureLayout->setContentsMargins(0, 0, 0, 0);
    failureLayout->setSpacing(8);
    auto* failureText = centredLabel(
        tr3(QStringLiteral("브라우저를 열 수 없습니다. 아래 주소를 복사해 브라우저에서 열어주세요."),
            QStringLiteral("ブラウザを開けませんでした。下のアドレスをコピーしてブラウザで開いてください。"),
            QStringLiteral("The browser could not be opened. Copy the address below and open it in your browser.")),
        QStringLiteral("desktop_login_browser_failure_text"), failure);
    failureText->setWordWrap(true);
    failureText->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::danger.name()));
    failureLayout->addWidget(failureText);
    auto* addressRow = new QHBoxLayout;
    _browserFailureAddress = new QLineEdit(failure);
    _browserFailureAddress->setObjectName(QStringLiteral("desktop_login_browser_failure_address"));
    // Read-only still allows selecting and copying, but keeps the text identical to what render()
    // last wrote, which the copy button relies on.
    _browserFailureAddress->setReadOnly(true);
    addressRow->addWidget(_browserFailureAddress, 1);
    auto* copy = new QPushButton(tr3(QStringLiteral("복사"), QStringLiteral("コピー"), QStringLiteral("Copy")), failure);
    copy->setObjectName(QStringLiteral("desktop_login_browser_failure_copy"));
    copy->setCursor(Qt::PointingHandCursor);
    connect(copy, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(_browserFailureAddress->text());
        // Selecting the whole address gives the click a visible effect and shows what was copied.
        _browserFailureAddress->selectAll();
    });
    addressRow->addWidget(copy);
    failureLayout->addLayout(addressRow);
    failure->hide();
    layout->addWidget(failure);
    // With the failure block hidden, this gap adds to the one before it, leaving 32 pixels between
    // the guide text and the cancel button.
    layout->addSpacing(16);

    auto* cancel = new QPushButton(tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")), view);
    cancel->setObjectName(QStringLiteral("desktop_login_guide_cancel"));
    cancel->setProperty("flat", true);
    cancel->setCursor(Qt::PointingHandCursor);
    // Only the view model is told. The guide stays up until a state change that is no longer
    // loading reaches render().
    connect(cancel, &QPushButton::clicked, this, [this] { _viewModel->cancelOAuth(); });
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    return view;
}

void DesktopLoginGateScreen::render(const DesktopSessionUiState& state) {
    // The root shows the gate for needsLogin and for loading while a sign-in
    // runs; loading also covers the login being completed after the browser
    // returned, so every loading keeps the guide. Any other state (the root
    // is about to switch away) shows the plain sign-in view.
    const bool guide = state.isLoading();
    // Null for every state other than needsLogin, hence the pointer test before sessionExpired is
    // read below.
    const auto* needsLogin = state.as<DesktopSessionNeedsLogin>();
    _guideView->setVisible(guide);
    _loginView->setVisible(!guide);
    _expiredNotice->setVisible(needsLogin && needsLogin->sessionExpired);
    // The address comes from the view model and not from the state passed in, so a new address
    // appears only when render() runs again.
    const QString& unopened = _viewModel->unopenedSignInAddress();
    _browserFailureAddress->setText(unopened);
    // setText() leaves the cursor at the end, which would scroll a long address to its tail;
    // position 0 shows its beginning.
    _browserFailureAddress->setCursorPosition(0);
    // Loading with an empty address shows just the spinner and text; loading with a non-empty one
    // adds the failure block. Outside loading, a leftover address does not bring the block up.
    _browserFailure->setVisible(guide && !unopened.isEmpty());
}

}  // namespace quillet
