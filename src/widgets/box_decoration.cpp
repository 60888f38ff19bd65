#include "widgets/box_decoration.h"

#include "theme/app_colors.h"

#include <QPainter>

namespace quillet {

QString BoxDecoration::styleSheet() const {
    QString sheet = QStringLiteral("background: %1; border-radius: %2px;").arg(cssColour(color)).arg(borderRadius);
    sheet += borderColor ? QStringLiteral(" border: %1px solid %2;").arg(borderWidth).arg(cssColour(*borderColor))
                         : QStringLiteral(" border: none;");
    return sheet;
}

void BoxDecoration::paint(QPainter& painter, const QRectF& box) const {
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

}  // namespace quillet
