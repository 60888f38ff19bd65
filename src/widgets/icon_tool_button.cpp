/*
 * Builds a tool button around one icon-font glyph drawn in the given colour and size; a non-null
 * parent owns it.
 */
#include "widgets/icon_tool_button.h"

#include "theme/icon_font.h"

#include <QToolButton>

namespace quillet {

QToolButton* iconToolButton(const QString& objectName, const QString& iconName, const QColor& colour, const QString& toolTip,
                            QWidget* parent, int pixelSize) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(IconFont::icon(iconName, colour, pixelSize));
    button->setToolTip(toolTip);
    // Auto-raise hides the button's frame until the pointer is over it.
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace quillet
