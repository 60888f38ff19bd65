/*
 * Draws a switch from the state that QAbstractButton keeps; clicks, keys and the checked flag are
 * handled by that base class, and painting only reads them.
 */
#include "widgets/toggle_switch.h"

#include "theme/app_colors.h"

#include <QPainter>

namespace quillet {

namespace {
constexpr int kToggleSwitchWidth = 44;
constexpr int kToggleSwitchHeight = 24;
constexpr int kToggleKnobInset = 3;
}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The extra 4 pixels leave 2 on each side of the track for the focus ring.
QSize ToggleSwitch::sizeHint() const { return {kToggleSwitchWidth + 4, kToggleSwitchHeight + 4}; }

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const AppColors& colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(2, (height() - kToggleSwitchHeight) / 2.0, kToggleSwitchWidth, kToggleSwitchHeight);
    QColor trackColour = isChecked() ? AppColors::primary : colors.textHint;
    if (!isEnabled()) trackColour = isChecked() ? AppColors::primary.lighter(160) : colors.border;
    if (hasFocus()) {
        painter.setPen(QPen(AppColors::primaryDark, 2));
        // The 2 pixel pen is centred on an outline 1 pixel outside the track, so the ring fills
        // exactly the 2 pixels kept free around it.
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), track.height() / 2 + 1, track.height() / 2 + 1);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColour);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal knob = kToggleSwitchHeight - 2 * kToggleKnobInset;
    // The knob is 24 - 2 * 3 = 18 wide. Its left edge is at 2 + 3 = 5 when off and at 46 - 3 - 18
    // = 25 when on.
    const qreal x = isChecked() ? track.right() - kToggleKnobInset - knob : track.left() + kToggleKnobInset;
    painter.setBrush(isEnabled() ? QColor(Qt::white) : colors.surfaceMuted);
    painter.drawEllipse(QRectF(x, track.top() + kToggleKnobInset, knob, knob));
}

}  // namespace quillet
