/*
 * Draws one legend entry and sizes itself to its label. The bar takes the left 14 px and the text
 * starts 6 px after it; sizeHint and paintEvent both count on these widths and on the same 11 px
 * font, so they must change together.
 */
#include "features/stats/presentation/widgets/legend_dot.h"

#include "theme/app_colors.h"
#include "widgets/row_painting.h"

#include <QFontMetrics>
#include <QPainter>

namespace quillet {

namespace {

constexpr int kLegendDotBarWidth = 14;
constexpr int kLegendDotBarHeight = 4;

}  // namespace

LegendDot::LegendDot(const QColor& colour, const QString& label, bool dashed, QWidget* parent)
    : QWidget(parent), _colour(colour), _label(label), _dashed(dashed) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LegendDot::setEntry(const QColor& colour, const QString& label) {
    if (colour == _colour && label == _label) return;
    // Only a new label changes the width; a new colour needs no more than a repaint.
    if (label != _label) {
        _label = label;
        updateGeometry();
    }
    _colour = colour;
    update();
}

QSize LegendDot::sizeHint() const {
    const QFontMetrics metrics(row_painting::pixelFont(11));
    return {kLegendDotBarWidth + 6 + metrics.horizontalAdvance(_label) + 2, metrics.height()};
}

void LegendDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offset puts the 1 px outline on pixel centres, so its left and right edges
    // stay sharp.
    const QRectF bar(0.5, (height() - kLegendDotBarHeight) / 2.0, kLegendDotBarWidth, kLegendDotBarHeight);
    if (_dashed) {
        painter.setPen(QPen(_colour, 1));
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(_colour);
    }
    painter.drawRoundedRect(bar, 2, 2);
    painter.setFont(row_painting::pixelFont(11));
    painter.setPen(AppColors::of(this).labelMuted);
    painter.drawText(QRect(kLegendDotBarWidth + 6, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, _label);
}

}  // namespace quillet
