/*
 * Builds the developer page: a card with the session's state, expiry, user and device id, and a
 * card with two actions on the session. The page keeps no session state of its own; render reads
 * it from the shared view model, at the start and again on each stateChanged. The actions only
 * call the model, and the labels follow from its signal. The device id comes separately, from a
 * timer that runs once the event loop is reached.
 */
#include "features/debug/presentation/desktop/desktop_debug_menu_screen.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/router/navigator.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "platform/state/provider_container.h"
#include "services/device/device_id_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/confirm_overlay.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/snack_message.h"
#include "widgets/surface_card.h"
#include "widgets/titled_page_column.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr int kActivationSnackMs = 4000;

// A label and value row; `row` receives the row so that it can be hidden.
QLabel* debugInfoRow(QFrame* card, const QString& label, const QString& valueName, QWidget** row = nullptr) {
    auto* holder = new QWidget(card);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 8, 0, 8);
    QLabel* name = plainLabel(label, valueName + QStringLiteral("_label"), holder, 13);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::of(card).textSecondary)));
    // One fixed width for the names makes the values of the rows start at the same place.
    name->setFixedWidth(96);
    layout->addWidget(name);
    QLabel* value = plainLabel(QString(), valueName, holder, 13, QFont::DemiBold);
    // Lets the ids be marked with the mouse and copied.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(value, 1);
    // The card must already have a layout; it is used here without a check.
    card->layout()->addWidget(holder);
    if (row) *row = holder;
    return value;
}

// A button with its own icon and two lines of text, made of labels laid out inside it. The
// button's own text stays empty, and the caller connects its clicked signal.
QPushButton* debugActionRow(QFrame* card, const QString& title, const QString& subtitle, const QString& icon,
                            const QColor& colour, const QString& name) {
    auto* button = new QPushButton(card);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // A push button takes its size hint from its own text and icon, not from a layout inside it,
    // so the height for the labels is set here.
    button->setMinimumHeight(56);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; }"));
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);
    auto* glyph = new QLabel(IconFont::glyph(icon), button);
    glyph->setFont(IconFont::font(24));
    glyph->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    layout->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(title, name + QStringLiteral("_title"), button, 14, QFont::DemiBold));
    QLabel* sub = plainLabel(subtitle, name + QStringLiteral("_subtitle"), button, 12);
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::of(card).textSecondary)));
    texts->addWidget(sub);
    layout->addLayout(texts, 1);
    // The labels cover much of the button. Without this they would be the widgets under the mouse,
    // and the button's hover and press handling would depend on what they pass on.
    for (QLabel* label : button->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    card->layout()->addWidget(button);
    return button;
}

}  // namespace

DesktopDebugMenuScreen::DesktopDebugMenuScreen(ProviderContainer& container, Navigator* navigator, QWidget* parent)
    : QWidget(parent), _session(container.read(desktopSessionViewModelProvider)), _navigator(navigator) {
    setObjectName(QStringLiteral("DesktopDebugMenuScreen"));
    const TitledPageColumn frame =
        TitledPageColumn::build(this, QStringLiteral("개발자 메뉴"), QStringLiteral("debug_menu_column"));
    frame.header->setBackAction([this] { goBack(); });

    frame.column->addWidget(plainLabel(QStringLiteral("세션 정보"), QStringLiteral("debug_session_heading"), this, 15, QFont::DemiBold));
    QFrame* info = surfaceCard(QStringLiteral("debug_session_card"), this);
    _state = debugInfoRow(info, QStringLiteral("상태"), QStringLiteral("debug_state"));
    // The row itself is kept as well, so that render can hide the name and the value together.
    _expiry = debugInfoRow(info, QStringLiteral("만료"), QStringLiteral("debug_expiry"), &_expiryRow);
    _userId = debugInfoRow(info, QStringLiteral("User ID"), QStringLiteral("debug_user_id"), &_userRow);
    _device = debugInfoRow(info, QStringLiteral("Device ID"), QStringLiteral("debug_device_id"));
    frame.column->addWidget(info);

    frame.column->addWidget(plainLabel(QStringLiteral("세션 제어"), QStringLiteral("debug_control_heading"), this, 15, QFont::DemiBold));
    QFrame* controls = surfaceCard(QStringLiteral("debug_control_card"), this);
    _deactivate = debugActionRow(controls, QStringLiteral("세션 비활성화"), QStringLiteral("로컬 세션 즉시 만료 (타이머 취소)"),
                                 QStringLiteral("stop_circle"), AppColors::danger, QStringLiteral("debug_deactivate"));
    auto* line = new QFrame(controls);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    // With the border off, the background colour is what draws the line, over the height of 1 set
    // above.
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColour(AppColors::of(this).divider)));
    controls->layout()->addWidget(line);
    _activationDialog = debugActionRow(controls, QStringLiteral("활성화 다이얼로그 표시"), QStringLiteral("needsActivation 상태로 전환"),
                                       QStringLiteral("qr_code"), AppColors::primary, QStringLiteral("debug_show_activation"));
    frame.column->addWidget(controls);
    frame.column->addStretch(1);

    // A slot can't await, so the coroutine is started here and left to run by itself.
    connect(_deactivate, &QPushButton::clicked, this,
            [this] { fireAndForget(confirmDeactivation(), QStringLiteral("DebugMenu")); });
    connect(_activationDialog, &QPushButton::clicked, this, &DesktopDebugMenuScreen::showActivationDialog);
    connect(_session.get(), &DesktopSessionViewModel::stateChanged, this, &DesktopDebugMenuScreen::render);
    // stateChanged tells of later changes, so the present state has to be written once by hand.
    render();
    // The id is read after the first frame; until then the row says "...".
    QPointer<DesktopDebugMenuScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Caught here because an exception must not travel from a timer callback into Qt's event
        // loop.
        try {
            self->_deviceId = DeviceIdService::instance().getDeviceId();
        } catch (const std::exception& error) {
            // Stays "..."; the page is for looking, not for fixing.
            log::warning(QStringLiteral("DebugMenu"), QStringLiteral("device id unreadable: ") + QString::fromUtf8(error.what()));
        }
        // Runs after a failed read too; _deviceId is then still empty.
        self->render();
    });
}

DesktopDebugMenuScreen::~DesktopDebugMenuScreen() = default;

// Chooses the text at compile time by the type the variant holds. The last branch takes whatever
// type is left and reads its `message`, so a new state without such a member fails to compile
// until it gets a branch of its own.
QString DesktopDebugMenuScreen::stateLabel(const DesktopSessionUiState& state) {
    return std::visit(
        [](const auto& value) -> QString {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, DesktopSessionLoading>) return QStringLiteral("loading");
            else if constexpr (std::is_same_v<T, DesktopSessionNeedsLogin>) return QStringLiteral("needsLogin");
            else if constexpr (std::is_same_v<T, DesktopSessionNeedsActivation>) return QStringLiteral("needsActivation");
            else if constexpr (std::is_same_v<T, DesktopSessionNeedsMobileOnboarding>) return QStringLiteral("needsMobileOnboarding");
            else if constexpr (std::is_same_v<T, DesktopSessionWaitingForActivation>) return QStringLiteral("waitingForActivation");
            else if constexpr (std::is_same_v<T, DesktopSessionWaiting>) return QStringLiteral("waitingForApproval");
            else if constexpr (std::is_same_v<T, DesktopSessionActive>) return QStringLiteral("active");
            else return QStringLiteral("error: ") + value.message;
        },
        state.value());
}

// Writes the whole page from the model's present state and the stored device id, so it can be
// called at any time and as often as needed. `active` points into that state and is not kept
// beyond this call.
void DesktopDebugMenuScreen::render() {
    const DesktopSessionUiState& state = _session->state();
    const auto* active = state.as<DesktopSessionActive>();
    _state->setText(stateLabel(state));
    _state->setStyleSheet(QStringLiteral("color: %1;").arg((active ? AppColors::success : AppColors::amber).name()));
    // The active state can come without a session. The label then still says "active", but there
    // is no expiry or user to show, and both rows are hidden.
    const bool withSession = active && active->session;
    _expiryRow->setVisible(withSession);
    _userRow->setVisible(withSession);
    if (withSession) {
        // The minutes are worked out at this moment; the page has no timer that counts them down.
        _expiry->setText(QString::number(active->session->remainingMinutes()) + QStringLiteral("분 남음"));
        _userId->setText(active->session->userId);
    }
    _device->setText(_deviceId.isEmpty() ? QStringLiteral("...") : _deviceId);
    // Needs the active state but not a session, unlike the two rows above.
    _deactivate->setEnabled(active != nullptr);
}

// Asks first and ends the session only after a yes. The page may be destroyed while the question
// is open, so `self` is checked before a member is used again.
QCoro::Task<void> DesktopDebugMenuScreen::confirmDeactivation() {
    QPointer<DesktopDebugMenuScreen> self(this);
    const bool confirmed = co_await ConfirmOverlay::ask(
        this, {QStringLiteral("debug_deactivate_dialog"), QStringLiteral("세션 비활성화"),
               QStringLiteral("로컬 세션 타이머를 취소하고\n활성화 다이얼로그가 표시됩니다."), QStringLiteral("취소"),
               QStringLiteral("비활성화"), AppColors::danger});
    if (!confirmed || !self) co_return;
    // The model outlives the page; the overlay follows from its new state.
    const std::shared_ptr<DesktopSessionViewModel> session = _session;
    // Uses the local pointer, which lives in the coroutine's frame and keeps the model alive even
    // if the page goes during this wait. No member of the page is touched afterwards.
    co_await session->deactivateSession();
}

// Calls the model and confirms with a message. The state label is not written here; it changes
// when the model emits stateChanged.
void DesktopDebugMenuScreen::showActivationDialog() {
    _session->cancelActivation();
    SnackMessage::of(window())->showMessage(QStringLiteral("needsActivation 상태로 전환됨"), kActivationSnackMs);
}

void DesktopDebugMenuScreen::goBack() {
    // A navigator given to the constructor comes first. Otherwise it is looked up at the time of
    // the click, when the page has its place in the widget tree; if none is found, nothing
    // happens.
    Navigator* navigator = _navigator ? _navigator : Navigator::of(this);
    if (!navigator) return;
    // Opened as the first page, there is nothing to pop, so going to "/" keeps the back button
    // from being a dead end.
    if (navigator->canPop()) navigator->pop();
    else navigator->go(QStringLiteral("/"));
}

}  // namespace quillet
