/*
 * Draws the active session's remaining time in one of two forms, both built once in the
 * constructor, with render() choosing which is visible. Redraws come from the view model's state
 * changes, a 30-second timer that keeps the minutes current, a one-second timer during the pause,
 * and the widget's own changes. A click runs extend(), which waits for the view model and on
 * success sets the end of the pause. Both forms read the same _extending and _cooldownEnd, so
 * changing the form halfway through loses neither.
 */
#include "features/account/presentation/desktop/session_timer_widget.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/progress_spinner.h"
#include "widgets/row_painting.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr int kBadgeSide = 40;
const QString kSessionTimerTag = QStringLiteral("SessionTimer");

using row_painting::withAlpha;

// The spinners lie over their buttons outside any layout, so they must be placed again by hand
// whenever the button's size may have changed.
void centre(QWidget* child, QWidget* in) {
    child->move((in->width() - child->width()) / 2, (in->height() - child->height()) / 2);
}

}  // namespace

SessionTimerWidget::SessionTimerWidget(ProviderContainer& container, bool extended, QWidget* parent)
    : QWidget(parent),
      _viewModel(container.read(desktopSessionViewModelProvider)),
      _refreshTimer(Clock::current().createTimer(this)),
      _cooldownTimer(Clock::current().createTimer(this)),
      _extended(extended) {
    setObjectName(QStringLiteral("SessionTimerWidget"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    _strip = new QFrame(this);
    _strip->setObjectName(QStringLiteral("session_timer_strip"));
    auto* stripLayout = new QHBoxLayout(_strip);
    stripLayout->setContentsMargins(10, 4, 4, 4);
    stripLayout->setSpacing(6);
    _stripIcon = new QLabel(_strip);
    _stripIcon->setObjectName(QStringLiteral("session_timer_icon"));
    _stripIcon->setFixedSize(16, 16);
    stripLayout->addWidget(_stripIcon);
    _expiryLabel = new QLabel(_strip);
    _expiryLabel->setObjectName(QStringLiteral("session_timer_expiry"));
    _expiryLabel->setTextFormat(Qt::PlainText);
    // Ignored lets the label become narrower than its text, so a long translation can't force the
    // sidebar wider; elideExpiry() then cuts the text to the room given.
    _expiryLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _expiryLabel->installEventFilter(this);  // cut the text again whenever the label's width changes
    stripLayout->addWidget(_expiryLabel, 1);
    _extendButton = new QPushButton(_strip);
    _extendButton->setObjectName(QStringLiteral("session_timer_extend"));
    _extendButton->setProperty("flat", true);
    _extendButton->setCursor(Qt::PointingHandCursor);
    _extendButton->setMinimumWidth(44);
    _extendSpinner = new ProgressSpinner(14, _extendButton);
    _extendSpinner->setObjectName(QStringLiteral("session_timer_extend_spinner"));
    _extendSpinner->hide();
    connect(_extendButton, &QPushButton::clicked, this, &SessionTimerWidget::runExtension);
    stripLayout->addWidget(_extendButton);
    layout->addWidget(_strip);

    _badge = new QPushButton(this);
    _badge->setObjectName(QStringLiteral("session_timer_badge"));
    _badge->setFixedSize(kBadgeSide, kBadgeSide);
    _badge->setCursor(Qt::PointingHandCursor);
    _badgeSpinner = new ProgressSpinner(16, _badge);
    _badgeSpinner->setObjectName(QStringLiteral("session_timer_badge_spinner"));
    _badgeSpinner->hide();
    centre(_badgeSpinner, _badge);
    // A tap extends only when an extension is on offer; the badge stays
    // enabled so that its tooltip still explains the pause.
    connect(_badge, &QPushButton::clicked, this, [this] {
        if (isExtendable()) runExtension();
    });
    layout->addWidget(_badge, 0, Qt::AlignHCenter);

    // The minutes fall without any state change in the model, so the widget has to redraw on its
    // own.
    connect(_refreshTimer.get(), &Timer::timeout, this, &SessionTimerWidget::render);
    _refreshTimer->start(kRefreshMs);
    connect(_cooldownTimer.get(), &Timer::timeout, this, [this] {
        const int seconds = cooldownRemainingSeconds();
        // Clearing the end before the redraw makes the button offer the extension again in that
        // same redraw.
        if (seconds < 1) {
            _cooldownTimer->stop();
            _cooldownEnd.reset();
            render();
        } else if (seconds != _lastShownCooldown) {
            // A tick that lands on the same second as the one before redraws nothing.
            _lastShownCooldown = seconds;
            render();
        }
    });
    connect(_viewModel.get(), &DesktopSessionViewModel::stateChanged, this, &SessionTimerWidget::render);
    render();
}

// Both timers belong to this object and stop with it.
SessionTimerWidget::~SessionTimerWidget() = default;

void SessionTimerWidget::setExtended(bool extended) {
    // The same form again needs no redraw.
    if (_extended == extended) return;
    _extended = extended;
    render();
}

bool SessionTimerWidget::isCooldown() const { return _cooldownEnd && *_cooldownEnd > Clock::current().now(); }

// The whole seconds still ahead, not counting the one under way: the pause
// reads 4:59 the moment it starts, as it always did once the answer had
// been drawn, and ends when its last whole second has run out.
int SessionTimerWidget::cooldownRemainingSeconds() const {
    // At the start 300,000 ms are ahead: 299,999 / 1000 gives 299, shown as "4:59". With 1,000 ms
    // left the result is 0, which is when the tick ends the pause.
    if (!_cooldownEnd) return 0;
    const qint64 millis = Clock::current().now().msecsTo(*_cooldownEnd);
    return millis > 0 ? static_cast<int>((millis - 1) / 1000) : 0;
}

QColor SessionTimerWidget::colour() const {
    const auto session = activeSession();
    // No session counts as 0 minutes and so gives the warning colour. With a session, 5 minutes is
    // still a warning and 6 is not.
    const int minutes = session ? session->remainingMinutes() : 0;
    return minutes <= kWarningMinutes ? kWarningColour : kNormalColour;
}

QString SessionTimerWidget::cooldownLabel(int seconds) {
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString SessionTimerWidget::expiryText(int minutes) {
    const QString count = QString::number(minutes);
    return tr3(count + QStringLiteral("분 후 만료"), QStringLiteral("あと") + count + QStringLiteral("分で期限切れ"),
               QStringLiteral("Expires in ") + count + QStringLiteral(" min"));
}

// Null in every state but the active one. The shared pointer keeps the entity alive for the caller
// even if the model replaces its state meanwhile.
std::shared_ptr<const DesktopSessionEntity> SessionTimerWidget::activeSession() const {
    const auto* active = _viewModel->state().as<DesktopSessionActive>();
    return active ? active->session : nullptr;
}

// Takes everything from the current state and flags, so it can be called at any time and in any
// order. Without a session it hides the widget and leaves the old texts in place, since the next
// visible redraw sets them anew.
void SessionTimerWidget::render() {
    const auto session = activeSession();
    setVisible(session != nullptr);
    if (!session) return;
    const int minutes = session->remainingMinutes();
    const QColor tone = colour();
    _strip->setVisible(_extended);
    _badge->setVisible(!_extended);
    if (_extended) renderExtended(minutes, tone);
    else renderCollapsed(minutes, tone);
}

void SessionTimerWidget::renderExtended(int minutes, const QColor& tone) {
    const bool warning = minutes <= kWarningMinutes;
    _strip->setStyleSheet(QStringLiteral("QFrame#session_timer_strip { background: %1; border-radius: 10px; }")
                              .arg(cssColour(withAlpha(tone, 0.12))));
    const QString glyph = warning ? QStringLiteral("timer") : QStringLiteral("check_circle_outline");
    _stripIcon->setProperty("glyph", glyph);
    _stripIcon->setPixmap(IconFont::icon(glyph, tone, 16).pixmap(16, 16));
    // The full text is kept apart from the label, whose own text may be cut. Cutting always starts
    // from this copy, so a label that grows wider gets its words back.
    _expiryText = expiryText(minutes);
    _expiryLabel->setToolTip(_expiryText);
    _expiryLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(tone.name()));
    elideExpiry();

    _extendSpinner->setColour(tone);
    _extendSpinner->setVisible(_extending);
    // A running extension comes first, then the pause, then the offer. The text is emptied while
    // extending because the spinner sits in the middle of the button.
    if (_extending) _extendButton->setText(QString());
    else if (isCooldown()) _extendButton->setText(cooldownLabel(cooldownRemainingSeconds()));
    else _extendButton->setText(tr3(QStringLiteral("연장"), QStringLiteral("延長"), QStringLiteral("Extend")));
    _extendButton->setEnabled(isExtendable());
    _extendButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 12px; font-weight: 600; padding: 2px 8px; }"
                                                "QPushButton:disabled { background: transparent; color: %2; }")
                                     .arg(tone.name(), cssColour(withAlpha(tone, 0.6))));
    // The new text or style may have changed the button's size.
    centre(_extendSpinner, _extendButton);
}

void SessionTimerWidget::renderCollapsed(int minutes, const QColor& tone) {
    const bool cooldown = isCooldown();
    // The background is stronger (0.22) when a tap would extend and weaker (0.1) while extending
    // or pausing. Half of the 40-pixel side as radius makes the badge a circle.
    _badge->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: %3px; padding: 0;"
                                         " font-size: 13px; font-weight: 700; border: none; }")
                              .arg(cssColour(withAlpha(tone, isExtendable() ? 0.22 : 0.1)), tone.name())
                              .arg(kBadgeSide / 2));
    _badgeSpinner->setColour(tone);
    _badgeSpinner->setVisible(_extending);
    // Text and icon exclude each other, so each branch clears what another one may have left
    // behind.
    if (_extending) {
        _badge->setIcon(QIcon());
        _badge->setText(QString());
    } else if (cooldown) {
        _badge->setText(QString());
        // The tick is drawn in the normal colour even if the session itself is in its warning
        // minutes.
        _badge->setIcon(IconFont::icon(QStringLiteral("check_circle"), withAlpha(kNormalColour, 0.6), 20));
        _badge->setIconSize(QSize(20, 20));
    } else {
        _badge->setIcon(QIcon());
        _badge->setText(QString::number(minutes));
    }
    _badge->setToolTip(cooldown ? tr3(cooldownLabel(cooldownRemainingSeconds()) + QStringLiteral(" 후 연장 가능"),
                                      cooldownLabel(cooldownRemainingSeconds()) + QStringLiteral("後に延長可能"),
                                      QStringLiteral("Extend in ") + cooldownLabel(cooldownRemainingSeconds()))
                                : expiryText(minutes));
    centre(_badgeSpinner, _badge);
}

// A click handler can't wait for a coroutine, so the task is let go here and extend() must look
// after its own errors and lifetime.
void SessionTimerWidget::runExtension() { fireAndForget(extend(), kSessionTimerTag); }

// Asks the model for more time and shows a spinner meanwhile. The flag is set before the wait, so
// a second click returns at once instead of sending another request.
QCoro::Task<void> SessionTimerWidget::extend() {
    if (_extending || isCooldown()) co_return;
    _extending = true;
    render();
    // The widget can be deleted during the wait. The guarded pointer is then null, and no member
    // may be touched after the wait until it has been checked.
    QPointer<SessionTimerWidget> self(this);
    const auto viewModel = _viewModel;  // kept alive across the wait
    bool extended = false;
    try {
        extended = co_await viewModel->extendSession();
    } catch (const std::exception& error) {
        // The model answers false on failure; should it throw, the control
        // must still leave the spinner.
        log::warning(kSessionTimerTag, QStringLiteral("Extend session failed: ") + QString::fromUtf8(error.what()));
    }
    if (!self) co_return;
    // Flag and pause end are both set before the redraw, so the control goes from the spinner
    // straight to the countdown. A failed attempt sets no pause, and the user can try again
    // immediately.
    _extending = false;
    if (extended) _cooldownEnd = Clock::current().now().addSecs(kCooldownSeconds);
    render();
    if (extended) startCooldownTick();
}

void SessionTimerWidget::startCooldownTick() {
    _cooldownTimer->stop();
    // Remembers the number extend() has just drawn, so the first tick redraws only if it has
    // changed.
    _lastShownCooldown = cooldownRemainingSeconds();
    _cooldownTimer->start(1000);
}

void SessionTimerWidget::elideExpiry() {
    // Before the first layout the width can be 0; cutting to that would leave nothing to read, so
    // the full text is set.
    const int room = _expiryLabel->width();
    _expiryLabel->setText(room > 0 ? _expiryLabel->fontMetrics().elidedText(_expiryText, Qt::ElideRight, room)
                                   : _expiryText);
}

void SessionTimerWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    centre(_extendSpinner, _extendButton);
}

bool SessionTimerWidget::eventFilter(QObject* watched, QEvent* event) {
    // Only the text is adjusted here; the event itself goes on to the label. The Ignored size
    // policy keeps the new text from widening the label and starting another round.
    if (watched == _expiryLabel && event->type() == QEvent::Resize) elideExpiry();
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillet
