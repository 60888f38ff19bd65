/*
 * Gives painting code its fonts, translucent colours, elided text and badges. setFont and
 * drawBadge leave their font and pen changes on the painter, so a caller that needs the old state
 * must save and restore it.
 */
#include "widgets/row_painting.h"

#include <QPainter>
#include <QPainterPath>

namespace quillet::row_painting {

QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

QFont pixelFont(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void setFont(QPainter& painter, int pixelSize, QFont::Weight weight) {
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    painter.setFont(font);
}

void drawElided(QPainter& painter, const QRect& area, const QString& text, int flags) {
    painter.drawText(area, flags, painter.fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
}

int drawBadge(QPainter& painter, int x, int y, const QString& text, const QColor& foreground, const QColor& background) {
    setFont(painter, 10, QFont::Medium);
    // Five pixels of padding on either side of the text.
    const int width = painter.fontMetrics().horizontalAdvance(text) + 10;
    const QRect area(x, y, width, 16);
    QPainterPath path;
    path.addRoundedRect(area, 4, 4);
    painter.fillPath(path, background);
    painter.setPen(foreground);
    painter.drawText(area, Qt::AlignCenter, text);
    // QRect::right() is x + width - 1, hence the 1; the 4 is the gap. A badge 30 wide at x 10
    // gives 44.
    return area.right() + 1 + 4;
}

}  // namespace quillet::row_painting
