/*
 * Draws a progress ring around a centred label. The widget keeps the last painter value it was
 * given, and setPainter schedules a repaint when a new value differs; paintEvent then hands the
 * drawing to that value.
 */
#include "features/ai_report/presentation/widgets/ai_report_gauge.h"

#include <QLabel>
#include <QPainter>

#include <cmath>
#include <QVBoxLayout>

namespace quillet {

void AiReportGaugePainter::paint(QPainter& painter, double width) const {
    // The radius is measured to the middle of the stroke: at width 96 it is 43, so the ring's
    // outer edge just touches the widget's sides.
    const double radius = (width - kStroke) / 2;
    const QPointF centre(width / 2, width / 2);
    const QRectF circle(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(track, kStroke));
    painter.drawEllipse(circle);
    if (fraction <= 0) return;
    QPen pen(arc, kStroke);
    pen.setCapStyle(Qt::RoundCap);
    // A fraction of 0.25 starts at 1440 and spans -1440, ending at three o'clock.
    painter.setPen(pen);
    // Qt counts sixteenths of a degree counter-clockwise from three o'clock.
    painter.drawArc(circle, 90 * 16, -int(std::lround(fraction * 360 * 16)));
}

AiReportGauge::AiReportGauge(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSize, kSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _centre = new QLabel(this);
    _centre->setObjectName(QStringLiteral("ai_report_gauge_percent"));
    _centre->setTextFormat(Qt::PlainText);
    _centre->setAlignment(Qt::AlignCenter);
    layout->addWidget(_centre);
}

void AiReportGauge::setPainter(const AiReportGaugePainter& painter) {
    if (!painter.shouldRepaint(_painter)) return;
    _painter = painter;
    ++_repaintRequests;
    update();
}

void AiReportGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    _painter.paint(painter, width());
}

}  // namespace quillet
