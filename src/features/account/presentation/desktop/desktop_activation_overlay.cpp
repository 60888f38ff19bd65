/*
 * Covers its parent with a blurred, darkened picture of the pages beneath and shows a card that
 * leads through connecting this PC to the phone. The session view model's state drives it:
 * render() sets the texts, rebuilds the state area from buildContent() and buildActions(), and
 * fits the card to the result. The buttons call the view model, whose next state brings a new
 * render(). While the overlay is visible, an application-wide event filter keeps keys away from
 * the rest of the window; showing it installs the filter and hiding it takes it off.
 */
#include "features/account/presentation/desktop/desktop_activation_overlay.h"

#include "base/fire_and_forget.h"
#include "features/account/presentation/desktop/centred_label.h"
#include "features/account/presentation/desktop/pairing_countdown.h"
#include "features/account/presentation/desktop/pairing_qr_code.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/progress_spinner.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {

namespace {

// Besides fixing the card's width, this is the width at which fitCard() measures the content's
// height, so both uses have to stay the same.
constexpr int kCardWidth = 440;
// Used as the layout's margin and again in fitCard(), which subtracts it twice from the height.
constexpr int kCardMargin = 24;
// The barrier's darkness, as over side panels.
constexpr int kBarrierAlpha = 138;

const QString kDesktopActivationOverlayTag = QStringLiteral("DesktopActivationOverlay");

QString cancelText() { return tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")); }
QString logoutText() { return tr3(QStringLiteral("로그아웃"), QStringLiteral("ログアウト"), QStringLiteral("Log out")); }

QPushButton* textButton(const QString& text, const QString& objectName, const QColor& colour, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setProperty("flat", true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; }").arg(colour.name()));
    return button;
}

// A small spinner beside a line of text.
QWidget* waitingLine(const QString& text, const QString& objectName, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    layout->addWidget(new ProgressSpinner(16, row));
    auto* label = centredLabel(text, objectName, row);
    // The label stands between two stretches, and the short text is meant to stay on one line
    // beside its spinner.
    label->setWordWrap(false);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::of(parent).textSecondary.name()));
    layout->addWidget(label);
    layout->addStretch(1);
    return row;
}

}  // namespace

DesktopActivationOverlay::DesktopActivationOverlay(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _viewModel(container.read(desktopSessionViewModelProvider)) {
    setObjectName(QStringLiteral("DesktopActivationOverlay"));
    // Mouse events that reach the overlay are not passed on to its parent. Together with event()
    // this makes the barrier solid.
    setAttribute(Qt::WA_NoMousePropagation);
    // The overlay itself takes the focus when the state area has no button for it.
    setFocusPolicy(Qt::StrongFocus);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kCardMargin, kCardMargin, kCardMargin, kCardMargin);
    _card = new QFrame(this);
    _card->setObjectName(QStringLiteral("activation_card"));
    _card->setFixedWidth(kCardWidth);
    const AppColors& colours = AppColors::of(this);
    // The selector names the card's object, so the background and the round corners do not spread
    // to the widgets inside it.
    _card->setStyleSheet(QStringLiteral("QFrame#activation_card { background: %1; border-radius: 20px; }").arg(colours.surface.name()));
    auto* shadow = new QGraphicsDropShadowEffect(_card);
    shadow->setBlurRadius(36);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0, 0, 0, 90));
    _card->setGraphicsEffect(shadow);
    outer->addWidget(_card, 0, Qt::AlignCenter);

    auto* cardOuter = new QVBoxLayout(_card);
    cardOuter->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(_card);
    scroll->setObjectName(QStringLiteral("activation_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cardOuter->addWidget(scroll);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("activation_body"));
    // QScrollArea makes its widget fill its own background. Body and viewport are both told not
    // to, so the card's surface and rounded corners stay visible behind them.
    body->setStyleSheet(QStringLiteral("QWidget#activation_body { background: transparent; }"));
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);

    _cardLayout = new QVBoxLayout(body);
    _cardLayout->setContentsMargins(32, 32, 32, 24);
    _cardLayout->setSpacing(0);
    auto* icon = new QLabel(body);
    icon->setObjectName(QStringLiteral("activation_icon"));
    icon->setPixmap(IconFont::icon(QStringLiteral("smartphone"), AppColors::primary, 48).pixmap(48, 48));
    _cardLayout->addWidget(icon, 0, Qt::AlignHCenter);
    _cardLayout->addSpacing(16);
    // The title must stay a direct child of the body: render() and fitCard() find the body through
    // this label's parent.
    _title = centredLabel(QString(), QStringLiteral("activation_title"), body);
    setPixelFont(_title, 20, QFont::Bold);
    _cardLayout->addWidget(_title);
    _cardLayout->addSpacing(10);
    _subtitle = centredLabel(QString(), QStringLiteral("activation_subtitle"), body);
    _subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(colours.textSecondary.name()));
    _cardLayout->addWidget(_subtitle);
    _cardLayout->addSpacing(24);

    // A child widget is not told when its parent changes size, so the overlay watches the parent's
    // resize events and follows them in eventFilter().
    if (parent) parent->installEventFilter(this);
    // Comes after the labels are made, because a resize leads to fitCard(), which reads _title.
    fitToParent();
    connect(_viewModel.get(), &DesktopSessionViewModel::stateChanged, this, [this] { render(_viewModel->state()); });
    // Draws the state that already exists. The overlay is not visible yet, so the backdrop, the
    // key guard and the focus are left to showEvent().
    render(_viewModel->state());
}

// Once this destructor has finished, hideEvent() no longer reaches this class, so the application
// filter is taken off here.
DesktopActivationOverlay::~DesktopActivationOverlay() { guardKeys(false); }

// Six characters are split in the middle, "123456" becoming "123 456"; a code of another length is
// shown as it came.
QString DesktopActivationOverlay::formatCode(const QString& code) {
    if (code.size() != 6) return code;
    return code.left(3) + QLatin1Char(' ') + code.right(3);
}

// Takes the raw code and not the spaced text from formatCode(), since it is appended without
// percent-encoding.
QString DesktopActivationOverlay::pairingLink(const QString& code) { return QStringLiteral("tallibo://pair?code=") + code; }

void DesktopActivationOverlay::render(const DesktopSessionUiState& state) {
    const bool onboarding = state.is<DesktopSessionNeedsMobileOnboarding>();
    if (onboarding) {
        _title->setText(tr3(QStringLiteral("먼저 모바일 앱에서 시작해주세요"), QStringLiteral("まずはモバイルアプリから始めてください"),
                            QStringLiteral("Start with the mobile app first")));
        _subtitle->setText(tr3(
            QStringLiteral("데이터 안전을 위해 PC는 모바일 앱과 함께 사용해야 해요.\n\n1. 모바일에 Quillet 앱을 설치하세요\n2. 같은 계정(Google 또는 카카오)으로 로그인하세요\n3. 모바일 → 더보기 → 계정 연동에서 PC 인증 코드를 입력하세요\n\n준비되면 아래 버튼으로 인증 코드를 받을 수 있어요."),
            QStringLiteral("データ保護のため、PCはモバイルアプリと一緒に使用する必要があります。\n\n1. モバイルにQuilletアプリをインストール\n2. 同じアカウント(GoogleまたはKakao)でログイン\n3. モバイル → その他 → アカウント連携でPC認証コードを入力\n\n準備ができたら下のボタンで認証コードを取得できます。"),
            QStringLiteral("For data safety, the PC version must be paired with the mobile app.\n\n1. Install Quillet on your phone\n2. Sign in with the same account (Google or Kakao)\n3. On mobile, go to More → Account and enter the PC code\n\nWhen you're ready, click the button below to get the code.")));
        // The numbered steps read better from a common left edge.
        _subtitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        _title->setText(tr3(QStringLiteral("모바일 앱에서 인증해주세요"), QStringLiteral("モバイルアプリで認証してください"),
                            QStringLiteral("Authenticate from your mobile app")));
        _subtitle->setText(
            tr3(QStringLiteral("모바일 앱 → 더보기 → 계정 연동에서\nPC에 표시된 인증 코드를 입력해주세요."),
                QStringLiteral("モバイルアプリ → その他 → アカウント連携で\nPCに表示された認証コードを入力してください。"),
                QStringLiteral("Go to Mobile App → More → Account\nand enter the code shown on PC.")));
        // The label is reused from state to state, so the left alignment of the onboarding text
        // has to be undone here.
        _subtitle->setAlignment(Qt::AlignCenter);
    }

    // The old area may hold the button whose click led here: it goes on the
    // next turn of the event loop, not under its own feet.
    if (_stateArea) {
        _cardLayout->removeWidget(_stateArea);
        // Hiding takes effect at once, deletion does not. Until then the old buttons are still
        // found as children of the card, and handleKey() leaves them out of the Tab order because
        // they are not visible.
        _stateArea->hide();
        _stateArea->deleteLater();
    }
    auto* body = _title->parentWidget();
    _stateArea = new QWidget(body);
    _stateArea->setObjectName(QStringLiteral("activation_state_area"));
    auto* layout = new QVBoxLayout(_stateArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    // Either builder may return null for a state that has nothing to show in its part; the area
    // then holds only the other one, or stays empty.
    if (QWidget* content = buildContent(state, _stateArea)) layout->addWidget(content);
    if (QWidget* actions = buildActions(state, _stateArea)) layout->addWidget(actions);
    _cardLayout->addWidget(_stateArea);
    // A child made after its parent was shown starts out hidden, and a layout gives hidden widgets
    // no room. It must be shown before fitCard() measures the height and before a button in it is
    // given the focus.
    _stateArea->show();
    fitCard();

    // The pages beneath may have changed along with the state, so the backdrop is taken again. The
    // rebuilt area has also removed the button that held the focus, which therefore has to be
    // placed anew.
    if (isVisible()) {
        captureBackdrop();
        guardKeys(true);  // again, so the guard stays ahead of filters installed since
        focusFirstAction();
    }
}

QWidget* DesktopActivationOverlay::buildContent(const DesktopSessionUiState& state, QWidget* parent) {
    // The request handler given to when() takes no argument, so the expired flag is read
    // beforehand. In any state other than DesktopSessionNeedsActivation it is false, and the
    // onboarding page therefore offers the plain connect button.
    const auto* needsActivation = state.as<DesktopSessionNeedsActivation>();
    const bool codeExpired = needsActivation && needsActivation->codeExpired;
    const auto requestButton = [this, parent, codeExpired] {
        auto* button = new QPushButton(IconFont::icon(QStringLiteral("qr_code"), Qt::white, 20),
                                       codeExpired ? tr3(QStringLiteral("새 코드 받기"), QStringLiteral("新しいコードを取得"),
                                                         QStringLiteral("Get a new code"))
                                                   : tr3(QStringLiteral("PC 연결 요청"), QStringLiteral("PC接続リクエスト"),
                                                         QStringLiteral("Connect PC")),
                                       parent);
        button->setObjectName(QStringLiteral("activation_request"));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(48);
        button->setStyleSheet(QStringLiteral("QPushButton { border-radius: 12px; font-weight: 600; }"));
        // Generating a code changes the state, and the render() that follows may replace this
        // button during its own click. The receiver is the overlay, which stays.
        connect(button, &QPushButton::clicked, this,
                [this] { fireAndForget(_viewModel->generateActivationCode(), kDesktopActivationOverlayTag); });
        // The cast gives both returns of the lambda the same type, as its deduced return type
        // requires.
        if (!codeExpired) return static_cast<QWidget*>(button);
        // The code ran out unseen: say so above the offer of a new one.
        auto* box = new QWidget(parent);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto* notice = centredLabel(tr3(QStringLiteral("인증 코드가 만료되었어요. 새 코드를 받아 다시 입력해주세요."),
                                        QStringLiteral("認証コードの有効期限が切れました。新しいコードを取得して入力し直してください。"),
                                        QStringLiteral("The code has expired. Get a new code and enter it again.")),
                                    QStringLiteral("activation_code_expired"), box);
        notice->setWordWrap(true);
        notice->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::danger.name()));
        layout->addWidget(notice);
        button->setParent(box);
        layout->addWidget(button);
        return box;
    };
    // Exactly one handler runs, the one for the current state, and its widget is built as a child
    // of the new state area. The order of the handlers decides which state each belongs to, so
    // they must not be rearranged; the two request buttons stand for the activation and the
    // onboarding state.
    return state.when<QWidget*>(
        [parent] {
            auto* spinner = new ProgressSpinner(36, parent);
            spinner->setObjectName(QStringLiteral("activation_spinner"));
            auto* box = new QWidget(parent);
            auto* layout = new QHBoxLayout(box);
            layout->setContentsMargins(0, 8, 0, 8);
            layout->addWidget(spinner, 0, Qt::AlignHCenter);
            return box;
        },
        [](bool) -> QWidget* { return nullptr; },  // the root shows the login gate instead
        requestButton, requestButton,
        [this, parent](const QString& code, const QDateTime& expiresAt) {
            return buildPairingDisplay(code, expiresAt, parent);
        },
        [parent] {
            return waitingLine(tr3(QStringLiteral("모바일에서 연결을 기다리는 중..."), QStringLiteral("モバイルでの接続を待っています..."),
                                   QStringLiteral("Waiting for mobile connection...")),
                               QStringLiteral("activation_waiting_activation"), parent);
        },
        [](const std::shared_ptr<const DesktopSessionEntity>&) -> QWidget* { return nullptr; },
        [parent](const QString& message) {
            auto* box = new QWidget(parent);
            auto* layout = new QVBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(10);
            auto* icon = new QLabel(box);
            icon->setObjectName(QStringLiteral("activation_error_icon"));
            icon->setPixmap(IconFont::icon(QStringLiteral("error_outline"), AppColors::danger, 40).pixmap(40, 40));
            layout->addWidget(icon, 0, Qt::AlignHCenter);
            layout->addWidget(centredLabel(message, QStringLiteral("activation_error_message"), box));
            return box;
        });
}

// Offers one code in two forms, as a link inside the QR code and as digits to type, with the time
// left below them. The whole display belongs to the state area, so the countdown goes away with it
// when the state changes.
QWidget* DesktopActivationOverlay::buildPairingDisplay(const QString& code, const QDateTime& expiresAt, QWidget* parent) {
    const AppColors& colours = AppColors::of(this);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("activation_pairing_display"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* qr = new PairingQrCode(pairingLink(code), box);
    qr->setObjectName(QStringLiteral("activation_qr"));
    layout->addWidget(qr, 0, Qt::AlignHCenter);

    auto* hint = centredLabel(tr3(QStringLiteral("또는 PIN 코드를 모바일에서 입력"), QStringLiteral("またはPINコードをモバイルで入力"),
                                QStringLiteral("Or enter PIN code on mobile")),
                            QStringLiteral("activation_pin_hint"), box);
    hint->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(colours.textSecondary.name()));
    layout->addWidget(hint);

    auto* frame = new QFrame(box);
    frame->setObjectName(QStringLiteral("activation_code_frame"));
    QColor tint = AppColors::primary;
    tint.setAlphaF(0.08);
    QColor edge = AppColors::primary;
    edge.setAlphaF(0.25);
    // Both colours are translucent, so they are written with cssColour(); QColor::name() would
    // drop the alpha of 0.08 and 0.25.
    frame->setStyleSheet(QStringLiteral("QFrame#activation_code_frame { background: %1; border: 1px solid %2; border-radius: 12px; }")
                             .arg(cssColour(tint), cssColour(edge)));
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(24, 12, 24, 12);
    auto* digits = centredLabel(formatCode(code), QStringLiteral("activation_code"), frame);
    digits->setWordWrap(false);
    // The font is set by hand instead of through setPixelFont() because the letter spacing, 6
    // pixels between characters, has to go into the same font.
    QFont digitsFont = digits->font();
    digitsFont.setPixelSize(32);
    digitsFont.setWeight(QFont::Bold);
    digitsFont.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    digits->setFont(digitsFont);
    digits->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
    digits->setTextInteractionFlags(Qt::TextSelectableByMouse);
    frameLayout->addWidget(digits);
    layout->addWidget(frame, 0, Qt::AlignHCenter);

    auto* countdown = new PairingCountdown(expiresAt, box);
    countdown->setObjectName(QStringLiteral("activation_countdown"));
    layout->addWidget(countdown);

    layout->addWidget(waitingLine(tr3(QStringLiteral("모바일 앱에서 승인을 기다리는 중..."), QStringLiteral("モバイルアプリの承認を待っています..."),
                                      QStringLiteral("Waiting for mobile approval...")),
                                  QStringLiteral("activation_waiting_approval"), box));
    return box;
}

QWidget* DesktopActivationOverlay::buildActions(const DesktopSessionUiState& state, QWidget* parent) {
    const AppColors& colours = AppColors::of(this);
    // The row becomes a child of the state area right away, before it is known whether the state
    // has any actions.
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("activation_actions"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    // The two helpers borrow the locals by reference and are called only within this method. The
    // click handlers they connect live longer and capture nothing but the overlay.
    const auto cancel = [&] {
        auto* button = textButton(cancelText(), QStringLiteral("activation_cancel"), colours.textSecondary, row);
        connect(button, &QPushButton::clicked, this, [this] { _viewModel->cancelActivation(); });
        layout->addWidget(button);
    };
    const auto logout = [&](const QColor& colour) {
        auto* button = textButton(logoutText(), QStringLiteral("activation_logout"), colour, row);
        connect(button, &QPushButton::clicked, this, [this] { fireAndForget(_viewModel->logout(), kDesktopActivationOverlayTag); });
        layout->addWidget(button);
    };
    // While something is under way it can be cancelled. The states that wait for the user offer
    // logging out instead, in the danger colour except on the onboarding page, and an error puts a
    // retry in front of it.
    if (state.isLoading() || state.is<DesktopSessionWaiting>() || state.is<DesktopSessionWaitingForActivation>()) {
        cancel();
    } else if (state.is<DesktopSessionNeedsActivation>()) {
        logout(AppColors::danger);
    } else if (state.is<DesktopSessionNeedsMobileOnboarding>()) {
        logout(colours.textSecondary);
    } else if (state.is<DesktopSessionError>()) {
        auto* retry = textButton(tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")),
                                 QStringLiteral("activation_retry"), AppColors::primary, row);
        connect(retry, &QPushButton::clicked, this, [this] { fireAndForget(_viewModel->generateActivationCode(), kDesktopActivationOverlayTag); });
        layout->addWidget(retry);
        logout(AppColors::danger);
    } else {
        // Without the deletion the empty row would remain in the state area as a child that no
        // layout manages.
        delete row;  // active or needsLogin: nothing to offer here
        return nullptr;
    }
    // Together with the stretch added first, this centres the buttons.
    layout->addStretch(1);
    return row;
}

void DesktopActivationOverlay::fitToParent() {
    if (auto* host = parentWidget()) setGeometry(host->rect());
}

void DesktopActivationOverlay::captureBackdrop() {
    auto* host = parentWidget();
    // A host without an area gives nothing to capture. The null pixmap makes paintEvent() draw the
    // dark barrier alone.
    if (!host || host->size().isEmpty()) {
        _backdrop = QPixmap();
        return;
    }
    QPixmap pages(host->size());
    // Filled first, so that places no sibling paints show the background colour and not undefined
    // pixels.
    pages.fill(AppColors::of(this).background);
    for (QObject* child : host->children()) {
        auto* sibling = qobject_cast<QWidget*>(child);
        // The overlay must leave itself out, or the old backdrop and the card would be painted
        // into the new one. Separate windows such as dialogs are children of the host too, but not
        // part of its surface.
        if (!sibling || sibling == this || !sibling->isVisible() || sibling->isWindow()) continue;
        sibling->render(&pages, sibling->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    // Scaling down and up again with smoothing is a cheap, even blur.
    const QSize small = (pages.size() / 12).expandedTo(QSize(1, 1));
    // A host of 1200 by 800 shrinks to 100 by 67 and is stretched back. A side under 6 pixels
    // would round to 0, which the lower bound of 1 prevents.
    _backdrop = pages.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .scaled(pages.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
}

void DesktopActivationOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Drawn to the overlay's full rectangle, so a picture taken at another size is stretched until
    // the next capture replaces it.
    if (!_backdrop.isNull()) painter.drawPixmap(rect(), _backdrop);
    // An alpha of 138 out of 255 darkens the backdrop by about 54 percent. The card is a child
    // widget and is painted afterwards, so it stays bright.
    painter.fillRect(rect(), QColor(0, 0, 0, kBarrierAlpha));
}

void DesktopActivationOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Size and stacking come first, so that the overlay covers the whole parent and lies above its
    // siblings. The keys are guarded before the focus moves to the card.
    fitToParent();
    raise();
    captureBackdrop();
    guardKeys(true);
    focusFirstAction();
}

void DesktopActivationOverlay::hideEvent(QHideEvent* event) {
    // A filter left in place would go on swallowing the window's keys with nothing on screen to
    // explain it.
    guardKeys(false);
    QWidget::hideEvent(event);
}

void DesktopActivationOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new height can change whether the content fits without scrolling. The backdrop is taken
    // only when visible, since showEvent() captures one anyway.
    fitCard();
    if (isVisible()) captureBackdrop();
}

void DesktopActivationOverlay::fitCard() {
    // As tall as its content, and scrolling only when the window is lower.
    auto* body = _title->parentWidget();
    // Brings the layout up to date at once; texts and areas changed just before would otherwise
    // not yet be counted in the height.
    body->layout()->activate();
    const int wanted = body->layout()->totalHeightForWidth(kCardWidth);
    // In an overlay 600 high the room is 552: content of 400 gets a card of 400, content of 640
    // one of 552 that scrolls. Below a height of 168 the card keeps its minimum of 120.
    const int room = std::max(120, height() - 2 * kCardMargin);
    // A layout whose height does not depend on its width reports -1, and the body's size hint is
    // used instead.
    _card->setFixedHeight(std::min(wanted > 0 ? wanted : body->sizeHint().height(), room));
}

bool DesktopActivationOverlay::event(QEvent* event) {
    switch (event->type()) {
        // The barrier cannot be dismissed and nothing beneath may react.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            // Buttons and the scroll area get their mouse events first. What arrives here hit the
            // bare barrier or was left unused by a child, and it ends here.
            event->accept();
            return true;
        default:
            return QWidget::event(event);
    }
}

void DesktopActivationOverlay::guardKeys(bool on) {
    // Removing the filter before installing it again moves it to the front, because Qt asks the
    // filter installed last first. Calling this with true while the guard is on is therefore
    // useful and not a repetition.
    if (_guardingKeys) qApp->removeEventFilter(this);
    _guardingKeys = on;
    // Installed last, so it sees key presses before the scaffold's shortcuts.
    if (on) qApp->installEventFilter(this);
}

bool DesktopActivationOverlay::eventFilter(QObject* watched, QEvent* event) {
    // This filter serves two objects: the parent, for its size, and the application, for keys. The
    // parent still gets its own resize event, hence the false.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        fitToParent();
        return false;
    }
    // The flag is checked as well because the filter on the parent stays installed while the guard
    // is off.
    if (_guardingKeys && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* receiver = qobject_cast<QWidget*>(watched);
        // An application filter also sees events for objects that are not widgets and for other
        // windows. Those pass untouched, so a separate dialog keeps its keyboard.
        if (receiver && receiver->window() == window()) return handleKey(receiver, event);
    }
    return false;
}

// Decides whether a key is swallowed (true) or goes on to its receiver (false). Widgets outside
// the overlay get none apart from the closing shortcuts; those inside get plain keys, but no
// combinations with Control or Meta.
bool DesktopActivationOverlay::handleKey(QWidget* receiver, QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool command = key->modifiers().testAnyFlags(Qt::ControlModifier | Qt::MetaModifier);
    if (command && (key->key() == Qt::Key_Q || key->key() == Qt::Key_W)) return false;  // closing stays possible
    const bool inside = receiver == this || isAncestorOf(receiver);
    if (event->type() == QEvent::ShortcutOverride) return !inside || command;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        // Keep the focus on the card's own buttons.
        QList<QWidget*> stops;
        // Only buttons that can be seen and used count as stops, so the loop never lands on one
        // from a state area awaiting deletion.
        for (auto* button : _card->findChildren<QPushButton*>())
            if (button->isVisibleTo(this) && button->isEnabled()) stops << button;
        if (!stops.isEmpty()) {
            const int at = stops.indexOf(QApplication::focusWidget());
            // Going back normally arrives as Backtab; Tab with Shift held is counted as the same.
            const int step = key->key() == Qt::Key_Tab && !key->modifiers().testFlag(Qt::ShiftModifier) ? 1 : -1;
            // Adding the size keeps the left side from going negative, as % would keep the sign.
            // With three stops, going back from 0 gives (0 - 1 + 3) % 3 = 2, and going on from 2
            // gives 0. If none of them has the focus, the first one gets it.
            const int next = at < 0 ? 0 : (at + step + stops.size()) % stops.size();
            stops[next]->setFocus(Qt::TabFocusReason);
        }
        // Swallowed even when there is no stop, since Tab would otherwise move the focus to the
        // pages beneath.
        return true;
    }
    // Plain keys inside pass, so Space still presses the focused button.
    return !inside || command;
}

void DesktopActivationOverlay::focusFirstAction() {
    if (!_stateArea) return;
    // The content is built before the actions, so the request button, where there is one, is
    // chosen ahead of logging out.
    for (auto* button : _stateArea->findChildren<QPushButton*>()) {
        // Visibility is judged relative to the overlay, so the answer does not depend on whether
        // the window itself is on screen.
        if (button->isVisibleTo(this)) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Without a button the overlay takes the focus itself, so it does not stay on a widget beneath
    // the barrier.
    setFocus(Qt::OtherFocusReason);
}

}  // namespace quillet
