/*
 * Paints an SVG resource into a fixed square widget, clipped to rounded corners.
 */
#include "widgets/app_icon_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace quillet {

AppIconView::AppIconView(int size, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("app_icon"));
    setFixedSize(size, size);
}

void AppIconView::paintEvent(QPaintEvent*) {
    // Parsed on the first paint and then shared by all instances.
    static QSvgRenderer renderer(QStringLiteral(":/assets/icon/quillet_icon.svg"));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    // In proportion to the size: 100 pixels give a radius of 22.
    const qreal radius = width() * 0.22;
    corners.addRoundedRect(QRectF(rect()), radius, radius);
    painter.setClipPath(corners);
    renderer.render(&painter, QRectF(rect()));
}

}  // namespace quillet
