#pragma once

#include <QColor>
#include <QString>

class QToolButton;
class QWidget;

namespace quillet {

// A flat button of one icon-font glyph with a tooltip, as the month and
// period steppers use.
QToolButton* iconToolButton(const QString& objectName, const QString& iconName, const QColor& colour, const QString& toolTip,
                            QWidget* parent, int pixelSize = 20);

}  // namespace quillet
