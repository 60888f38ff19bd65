/*
 * Draws a ring of coloured arcs from a shared list of fractions. setSlices stores the list and
 * requests a repaint, and paintEvent passes it to the static paintRing, which needs no widget and
 * can draw on another painter. With no list set, nothing is painted.
 */
#include "features/stats/presentation/widgets/desktop_mini_donut.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

constexpr qreal kMiniDonutStroke = 24;
constexpr qreal kMiniDonutInset = 4;

}  // namespace

DesktopMiniDonut::DesktopMiniDonut(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mini_donut"));
    setFixedSize(120, 120);
}

// Compares pointers, so changed figures need a new list object to be noticed.
void DesktopMiniDonut::setSlices(DesktopDonutSlices slices) {
    if (slices == _slices) return;
    _slices = std::move(slices);
    ++_repaintRequests;
    update();
}

// For a 120 by 120 box the arc's square has a side of (60 - 4 - 12) * 2 = 88. The 24-pixel stroke
// then covers radii 32 to 56.
void DesktopMiniDonut::paintRing(QPainter& painter, const QSizeF& size, const QList<DesktopDonutSlice>& slices) {
    const QPointF centre(size.width() / 2, size.height() / 2);
    const qreal d = std::min(size.width(), size.height());
    // The stroke is centred on the arc, so the ring's outer edge stays 4 px inside the box.
    const qreal side = (d / 2 - kMiniDonutInset - kMiniDonutStroke / 2) * 2;
    const QRectF ring(centre.x() - side / 2, centre.y() - side / 2, side, side);
    QPen pen;
    pen.setWidthF(kMiniDonutStroke);
    // Flat caps end exactly at the slice's angle; the other styles would reach into the
    // neighbouring arcs.
    pen.setCapStyle(Qt::FlatCap);
    painter.setBrush(Qt::NoBrush);
    // Qt counts angles counter-clockwise in 1/16 degrees from three o'clock.
    qreal start = 90.0;
    for (const DesktopDonutSlice& slice : slices) {
        // Negative sweeps run clockwise. A slice of 0.25 sweeps -90 degrees, or -1440 units, and
        // the next one starts at 0, three o'clock.
        const qreal sweep = -slice.value * 360.0;
        pen.setColor(slice.colour);
        painter.setPen(pen);
        painter.drawArc(ring, int(std::llround(start * 16)), int(std::llround(sweep * 16)));
        start += sweep;
    }
}

void DesktopMiniDonut::paintEvent(QPaintEvent*) {
    if (!_slices) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRing(painter, size(), *_slices);
}

}  // namespace quillet
