/*
 * Draws a faint full ring with a 100 degree arc running round it once a second. An endless
 * animation supplies the angle: each new value asks for a repaint, and paintEvent reads the
 * current value back.
 */
#include "widgets/progress_spinner.h"

#include "theme/app_colors.h"

#include <QPainter>
#include <QVariantAnimation>

namespace quillet {

ProgressSpinner::ProgressSpinner(int diameter, QWidget* parent)
    : QWidget(parent), _diameter(diameter), _colour(AppColors::primary), _rotation(new QVariantAnimation(this)) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An animation, not product timing: it only turns the arc while visible.
    _rotation->setObjectName(QStringLiteral("progress_spinner_rotation"));
    _rotation->setStartValue(0);
    _rotation->setEndValue(360);
    _rotation->setDuration(1000);
    _rotation->setLoopCount(-1);
    connect(_rotation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ProgressSpinner::setColour(const QColor& colour) {
    _colour = colour;
    update();
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A tenth of the diameter, but at least 2: 32 gives 3.2, and 16 gives 2 instead of 1.6.
    const qreal stroke = std::max<qreal>(2.0, _diameter / 10.0);
    const QRectF circle = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    QColor track = _colour;
    track.setAlphaF(0.18);
    painter.setPen(QPen(track, stroke));
    painter.drawEllipse(circle);
    painter.setPen(QPen(_colour, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock, so the minus
    // turns the arc clockwise. At 90 the start is -1440, which is six o'clock.
    const int start = -_rotation->currentValue().toInt() * 16;
    painter.drawArc(circle, start, 100 * 16);
}

void ProgressSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _rotation->start();
}

void ProgressSpinner::hideEvent(QHideEvent* event) {
    _rotation->stop();
    QWidget::hideEvent(event);
}

}  // namespace quillet
