#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace quillet::row_painting {

// The small drawing steps that list delegates share.

QColor withAlpha(QColor colour, qreal alpha);
// The application font at that pixel size and weight.
QFont pixelFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// The painter's font at that pixel size and weight.
void setFont(QPainter& painter, int pixelSize, QFont::Weight weight = QFont::Normal);
// One line of text cut with an ellipsis to the area's width.
void drawElided(QPainter& painter, const QRect& area, const QString& text, int flags = Qt::AlignLeft | Qt::AlignVCenter);
// One rounded badge (16 high, 10 px text) at `x`; gives the x after it.
int drawBadge(QPainter& painter, int x, int y, const QString& text, const QColor& foreground, const QColor& background);

}  // namespace quillet::row_painting
