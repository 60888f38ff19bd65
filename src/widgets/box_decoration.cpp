#include "widgets/box_decoration.h"

#include "theme/app_colors.h"

#include <QPainter>

#include <cmath>

namespace quillet {

QString BoxDecoration::styleSheet() const {
    QString sheet = QStringLiteral("background: %1; border-radius: %2px;").arg(cssColour(color)).arg(borderRadius);
    sheet += borderColor ? QStringLiteral(" border: %1px solid %2;").arg(borderWidth).arg(cssColour(*borderColor))
                         : QStringLiteral(" border: none;");
    return sheet;
}

void BoxDecoration::paint(QPainter& painter, const QRectF& box) const {
    if (!paintByParts(painter, box)) paintShape(painter, box);
}

void BoxDecoration::paintShape(QPainter& painter, const QRectF& box) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    QRectF shape = box;
    if (borderColor) {
        painter.setPen(QPen(*borderColor, borderWidth));
        shape = box.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.drawRoundedRect(shape, borderRadius, borderRadius);
    painter.restore();
}

// A box on whole pixels, painted without scaling (or at a whole screen scale): its inside and its
// straight edges cover whole pixels, so they are plain rectangles, and only
// the four corners need the rounded, antialiased shape. Stroking and filling a large rounded shape is
// most of what painting a card costs. Under a one pixel wide opaque outline
// the fill does not show, so the outline's straight parts are its colour.
bool BoxDecoration::paintByParts(QPainter& painter, const QRectF& box) const {
    const QRect whole = box.toAlignedRect();
    const QTransform& transform = painter.worldTransform();
    // A scale of 125 % puts whole pixels of the box between the screen's.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const bool onPixels = QRectF(whole) == box && transform.type() <= QTransform::TxTranslate &&
                          transform.dx() == std::round(transform.dx()) && transform.dy() == std::round(transform.dy()) &&
                          ratio == std::round(ratio);
    const bool plainOutline = !borderColor || (borderWidth == 1 && borderColor->alpha() == 255);
    const int corner = int(std::ceil(borderRadius)) + 1;
    if (!onPixels || !plainOutline || borderRadius <= 0 || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || whole.width() < 2 * corner ||
        whole.height() < 2 * corner)
        return false;

    const int left = whole.left();
    const int top = whole.top();
    const int width = whole.width();
    const int height = whole.height();
    const int across = width - 2 * corner;
    const int down = height - 2 * corner;
    // The inside, in three bands that do not overlap: a see-through fill is blended once.
    painter.fillRect(QRect(left + corner, top, across, corner), color);
    painter.fillRect(QRect(left, top + corner, width, down), color);
    painter.fillRect(QRect(left + corner, top + height - corner, across, corner), color);
    if (borderColor) {
        painter.fillRect(QRect(left + corner, top, across, 1), *borderColor);
        painter.fillRect(QRect(left + corner, top + height - 1, across, 1), *borderColor);
        painter.fillRect(QRect(left, top + corner, 1, down), *borderColor);
        painter.fillRect(QRect(left + width - 1, top + corner, 1, down), *borderColor);
    }
    // Each corner from a box twice the corner's size in that corner: its arc
    // and the edges beside it are the same lines as the whole box's.
    const int far = 2 * corner;
    const QPoint ends[] = {{left, top}, {left + width - far, top}, {left, top + height - far},
                           {left + width - far, top + height - far}};
    for (const QPoint& at : ends) {
        const QRect small(at, QSize(far, far));
        const QRect cornerSquare(at.x() == left ? left : left + width - corner, at.y() == top ? top : top + height - corner,
                                 corner, corner);
        painter.save();
        painter.setClipRect(cornerSquare, Qt::IntersectClip);
        paintShape(painter, QRectF(small));
        painter.restore();
    }
    return true;
}

}  // namespace quillet
