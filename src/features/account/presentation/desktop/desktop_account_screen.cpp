/*
 * Shows the account view model's state as one exchangeable view in a centred column. Every
 * stateChanged signal runs render(), which drops the old view and builds the linked, not linked or
 * loading one from scratch. Clicks go the other way: they are reported to analytics, start a
 * coroutine on the view model and are not awaited, since the result comes back as another state.
 * Unlinking has a dialog in between, and only its confirmation starts the sign-out.
 */
#include "features/account/presentation/desktop/desktop_account_screen.h"

#include "base/fire_and_forget.h"
#include "core/shell/shell_analytics.h"
#include "features/account/data/auth_repository.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "features/account/presentation/account_view_model.h"
#include "features/account/presentation/desktop/account_avatar.h"
#include "features/account/presentation/desktop/centred_label.h"
#include "features/account/presentation/desktop/sign_in_provider_button.h"
#include "features/account/presentation/desktop/unlink_account_dialog.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/page_header.h"
#include "widgets/progress_spinner.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

constexpr int kMaxColumnWidth = 440;
const QString kTag = QStringLiteral("DesktopAccountScreen");

// No repository is installed in a container of a screen test: no notice.
bool credentialStoreUnavailable(ProviderContainer& container) {
    // Reading the provider throws when nothing is installed for it, and the catch turns that into
    // "no notice to show".
    try {
        return container.read(authRepositoryProvider)->client().auth().systemCredentialStoreUnavailable();
    } catch (const std::exception&) {
        return false;
    }
}

// The texts handed to tr3 are in the order Korean, Japanese, English.
QString unlinkText() {
    return tr3(QStringLiteral("계정 연동 해제"), QStringLiteral("アカウント連携解除"), QStringLiteral("Unlink account"));
}

}  // namespace

// The container is kept by reference for later reads, so it must outlive the page. Reading the
// view model's provider here also creates the model if nothing has done so yet.
DesktopAccountScreen::DesktopAccountScreen(ProviderContainer& container, const QVariantMap& arguments, QWidget* parent)
    : QWidget(parent), _container(container), _viewModel(container.read(accountViewModelProvider)) {
    Q_UNUSED(arguments)
    setObjectName(QStringLiteral("DesktopAccountScreen"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 24);
    layout->setSpacing(12);

    layout->addWidget(new PageHeader(tr3(QStringLiteral("계정 연동"), QStringLiteral("アカウント連携"), QStringLiteral("Account")), this));

    _columnLayout = addCentredScrollColumn(layout, kMaxColumnWidth, QMargins(0, 24, 0, 24), QStringLiteral("account_column"));
    // The two stretches share the free height 1 to 2, and the view is later inserted between them.
    // With 300 pixels to spare, 100 lie above the view and 200 below, which puts it a little over
    // the middle.
    _columnLayout->addStretch(1);
    _columnLayout->addStretch(2);

    connect(_viewModel.get(), &AccountViewModel::stateChanged, this, &DesktopAccountScreen::render);
    // The signal reports changes only, so the state that already exists has to be drawn once by
    // hand.
    render();
}

DesktopAccountScreen::~DesktopAccountScreen() = default;

UnlinkAccountDialog* DesktopAccountScreen::unlinkDialog() const {
    // A closed dialog can remain a child until its deferred deletion has run, so being found is
    // not enough; it must also be visible.
    for (auto* dialog : findChildren<UnlinkAccountDialog*>())
        if (dialog->isVisible()) return dialog;
    return nullptr;
}

void DesktopAccountScreen::render() {
    // The old view may hold the button whose click led here; it goes on the
    // next turn of the event loop.
    if (_view) {
        _columnLayout->removeWidget(_view);
        // Until the deferred deletion runs the old view is still a child of the column's widget
        // and would go on being painted there, so it is hidden at once.
        _view->hide();
        _view->deleteLater();
    }
    const AccountUiState& state = _viewModel->state();
    // The account is passed on by reference into the model's state. It is read only while the view
    // is being built, and the widgets take what they need then.
    if (const auto* linked = std::get_if<AccountLinked>(&state)) {
        _view = buildLinkedView(linked->account);
    } else if (std::holds_alternative<AccountNotLinked>(state)) {
        _view = buildNotLinkedView();
    } else {
        // Whatever is neither linked nor not linked, such as AccountLoading, gets the spinner.
        _view = new QWidget;
        auto* box = new QHBoxLayout(_view);
        auto* spinner = new ProgressSpinner(36, _view);
        spinner->setObjectName(QStringLiteral("account_loading"));
        box->addWidget(spinner, 0, Qt::AlignCenter);
    }
    // Index 1 is the place between the two stretches. It holds on every pass because the old view
    // was taken out of the layout above.
    _columnLayout->insertWidget(1, _view);
}

QWidget* DesktopAccountScreen::buildLinkedView(const AccountEntity& account) {
    const AppColors& colours = AppColors::of(this);
    // The view is made without a parent and gets one when render() inserts it into the column. Its
    // colours are therefore asked of the page, which already has its place in the widget tree.
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("account_linked_view"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* avatar = new AccountAvatar(72, view);
    avatar->setObjectName(QStringLiteral("account_avatar"));
    avatar->setAvatarUrl(account.avatarUrl);
    layout->addWidget(avatar, 0, Qt::AlignHCenter);
    layout->addSpacing(16);

    // A missing name and an empty one are treated alike: the label and its gap are left out and
    // the address moves up.
    if (account.displayName && !account.displayName->isEmpty()) {
        auto* name = centredLabel(*account.displayName, QStringLiteral("account_display_name"), view);
        setPixelFont(name, 20, QFont::DemiBold);
        layout->addWidget(name);
        layout->addSpacing(4);
    }
    auto* email = centredLabel(account.email, QStringLiteral("account_email"), view);
    email->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textSecondary.name()));
    layout->addWidget(email);
    layout->addSpacing(16);

    const QString provider = authProviderDisplayName(account.provider);
    auto* badge = new QLabel(tr3(provider + QStringLiteral(" 계정으로 연동됨"), provider + QStringLiteral("アカウントで連携中"),
                                 QStringLiteral("Linked with ") + provider),
                             view);
    badge->setObjectName(QStringLiteral("account_provider_badge"));
    // By default a QLabel guesses whether its text is markup; this fixes it as plain text.
    badge->setTextFormat(Qt::PlainText);
    QColor tint = AppColors::primary;
    tint.setAlphaF(0.1);
    // QColor::name() writes #RRGGBB and would lose the tint's opacity of 0.1, so the background
    // goes through cssColour() while the opaque text colour can use name().
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 12px; padding: 6px 14px;"
                                        " font-size: 13px; font-weight: 600; }")
                             .arg(cssColour(tint), AppColors::primaryDark.name()));
    layout->addWidget(badge, 0, Qt::AlignHCenter);
    // Asked anew each time the view is built, so the notice follows the store's condition at that
    // moment and not the one at start-up.
    if (credentialStoreUnavailable(_container)) {
        layout->addSpacing(16);
        auto* notice = centredLabel(
            tr3(QStringLiteral("시스템 자격 증명 저장소를 사용할 수 없어 로그인 정보를 이 사용자만 읽을 수 있는 파일에 보관합니다."),
                QStringLiteral("システムの認証情報ストアを利用できないため、ログイン情報はこのユーザーだけが読めるファイルに保存しています。"),
                QStringLiteral("The system credential store is unavailable, so the sign-in is kept in a file only you can read.")),
            QStringLiteral("account_credential_store_notice"), view);
        notice->setWordWrap(true);
        notice->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(colours.textSecondary.name()));
        layout->addWidget(notice);
    }
    layout->addSpacing(32);

    auto* unlink = new QPushButton(IconFont::icon(QStringLiteral("link_off"), AppColors::danger, 18), unlinkText(), view);
    unlink->setObjectName(QStringLiteral("account_unlink"));
    unlink->setProperty("flat", true);
    unlink->setCursor(Qt::PointingHandCursor);
    unlink->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; }").arg(AppColors::danger.name()));
    // The click only opens the question; nothing is signed out until the dialog is confirmed.
    connect(unlink, &QPushButton::clicked, this, &DesktopAccountScreen::openUnlinkDialog);
    layout->addWidget(unlink, 0, Qt::AlignHCenter);
    return view;
}

QWidget* DesktopAccountScreen::buildNotLinkedView() {
    const AppColors& colours = AppColors::of(this);
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("account_not_linked_view"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QColor halfAccent = AppColors::primary;
    halfAccent.setAlphaF(0.5);
    auto* icon = new QLabel(view);
    icon->setObjectName(QStringLiteral("account_empty_icon"));
    icon->setPixmap(IconFont::icon(QStringLiteral("account_circle"), halfAccent, 72).pixmap(72, 72));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);

    auto* title = centredLabel(tr3(QStringLiteral("연동된 계정이 없습니다"), QStringLiteral("連携中のアカウントはありません"),
                                  QStringLiteral("No account linked")),
                              QStringLiteral("account_not_linked_title"), view);
    setPixelFont(title, 18, QFont::DemiBold);
    layout->addWidget(title);
    layout->addSpacing(8);
    auto* explanation = centredLabel(tr3(QStringLiteral("Google 또는 카카오 계정을 연동하면\nPC와 데이터를 동기화할 수 있어요"),
                                        QStringLiteral("GoogleまたはカカオアカウントでPC同期が可能です"),
                                        QStringLiteral("Link a Google or Kakao account\nto sync data with PC")),
                                    QStringLiteral("account_not_linked_text"), view);
    explanation->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textSecondary.name()));
    layout->addWidget(explanation);
    layout->addSpacing(28);

    auto* google = new SignInProviderButton(AuthProvider::google, view);
    google->setObjectName(QStringLiteral("account_sign_in_google"));
    // The model enters its loading state before its first await, so render() replaces this very
    // button while its click is still being handled. That is why the old view is deleted later,
    // and why the handler relies on the page and not on the view. The tap is reported first,
    // before the state changes.
    connect(google, &QPushButton::clicked, this, [this] {
        reportTap(QStringLiteral("sign_in_google"));
        fireAndForget(_viewModel->signInWithGoogle(), kTag);
    });
    layout->addWidget(google);
    layout->addSpacing(12);
    auto* kakao = new SignInProviderButton(AuthProvider::kakao, view);
    kakao->setObjectName(QStringLiteral("account_sign_in_kakao"));
    connect(kakao, &QPushButton::clicked, this, [this] {
        reportTap(QStringLiteral("sign_in_kakao"));
        fireAndForget(_viewModel->signInWithKakao(), kTag);
    });
    layout->addWidget(kakao);
    layout->addSpacing(16);

    auto* hint = centredLabel(
        SignInProviderButton::sameMethodHint(),
        QStringLiteral("account_sign_in_hint"), view);
    hint->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(colours.textSecondary.name()));
    layout->addWidget(hint);
    return view;
}

void DesktopAccountScreen::openUnlinkDialog() {
    // The dialog is a child of the page, not of the view, so a state change that rebuilds the view
    // leaves it open. It deletes itself on closing, and each click makes a new one.
    auto* dialog = new UnlinkAccountDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &UnlinkAccountDialog::confirmed, this, [this] {
        reportTap(QStringLiteral("sign_out"));
        // The sign-out runs on its own; its outcome arrives as a new state.
        fireAndForget(_viewModel->signOut(), kTag);
    });
    // open() returns at once, which is why the answer is taken from the confirmed signal.
    dialog->open();
}

void DesktopAccountScreen::reportTap(const QString& element) {
    // An empty screen lets the analytics service name the current one.
    _container.read(shellAnalyticsProvider)->logUiClick(element, QStringLiteral("account"), QStringLiteral("tap"), QString());
}

}  // namespace quillet
