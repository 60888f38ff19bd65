/*
 * Draws a pill-shaped toggle and turns a left click or an activating key into a call to the owner.
 * The tap itself does not change the selection; the owner does that with setSelected(), which
 * repaints on a real change.
 */
#include "features/stats/presentation/widgets/chip_toggle.h"

#include "theme/app_colors.h"
#include "widgets/row_painting.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quillet {

ChipToggle::ChipToggle(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _label(label), _selected(selected), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChipToggle::setSelected(bool selected) {
    if (selected == _selected) return;
    _selected = selected;
    update();
}

// Measured in the heavier font of the selected state, so the chip keeps its width when the
// selection changes and its neighbours do not shift.
QSize ChipToggle::sizeHint() const {
    const QFontMetrics metrics(row_painting::pixelFont(12, QFont::DemiBold));
    return {metrics.horizontalAdvance(_label) + 20, metrics.height() + 8};
}

void ChipToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colours = AppColors::of(this);
    // Half a pixel in on each side puts the 1-wide border on pixel centres, which keeps its
    // straight edges sharp under antialiasing.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    painter.setPen(QPen(_selected ? AppColors::primary : colours.divider, hasFocus() ? 2 : 1));
    painter.setBrush(_selected ? row_painting::withAlpha(AppColors::primary, 0.12) : QColor(Qt::transparent));
    painter.drawRoundedRect(box, radius, radius);
    painter.setFont(row_painting::pixelFont(12, _selected ? QFont::DemiBold : QFont::Normal));
    painter.setPen(_selected ? AppColors::primary : colours.labelMuted);
    painter.drawText(rect(), Qt::AlignCenter, _label);
}

// Qt sends the release to the widget that took the press, so the rect test lets a user cancel by
// dragging off the chip.
void ChipToggle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
    QWidget::mouseReleaseEvent(event);
}

void ChipToggle::keyPressEvent(QKeyEvent* event) {
    // A handled key returns before the base class, which would ignore the event and pass it on to
    // the parent.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && _onTap) {
        _onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillet
