#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QPainter;
class QRectF;

namespace quillet {

// The fill, corners and optional outline of a box, usable both in a style
// sheet and when painting a box by hand.
struct BoxDecoration {
    QColor color;
    qreal borderRadius = 0;
    std::optional<QColor> borderColor;
    qreal borderWidth = 1;

    // "background: ...; border-radius: ...; border: ..." for a style sheet.
    QString styleSheet() const;
    void paint(QPainter& painter, const QRectF& box) const;

private:
    void paintShape(QPainter& painter, const QRectF& box) const;
    // Paints the box by parts when that paints the same pixels; false when it cannot.
    bool paintByParts(QPainter& painter, const QRectF& box) const;
};

}  // namespace quillet
