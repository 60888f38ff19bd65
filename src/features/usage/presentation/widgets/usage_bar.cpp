/*
 * Paints a muted rounded track and, over it, the coloured part that setFill last asked for.
 */
#include "features/usage/presentation/widgets/usage_bar.h"

#include "theme/app_colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillet {

UsageBar::UsageBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UsageBar::setFill(qreal fraction, const QColor& colour) {
    // Out-of-range values are pulled in: 1.4 becomes 1 and -0.2 becomes 0.
    _fill = std::clamp(fraction, 0.0, 1.0);
    _colour = colour;
    update();
}

void UsageBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const qreal radius = track.height() / 2;
    painter.setBrush(AppColors::of(this).surfaceMuted);
    painter.drawRoundedRect(track, radius, radius);
    if (_fill <= 0) return;
    // A fill of 0.02 on 200 pixels is 4 wide but 8 high; clipping to the track keeps such a sliver
    // inside the rounded end.
    QPainterPath clip;
    clip.addRoundedRect(track, radius, radius);
    painter.setClipPath(clip);
    painter.setBrush(_colour);
    painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * _fill, track.height()), radius, radius);
}

}  // namespace quillet
