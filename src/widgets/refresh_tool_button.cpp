/*
 * Makes a flat tool button whose picture is text in the icon font, so font and glyph belong
 * together; connecting the click is left to the caller.
 */
#include "widgets/refresh_tool_button.h"

#include "l10n/app_language.h"
#include "theme/icon_font.h"

#include <QToolButton>

namespace quillet {

QToolButton* refreshToolButton(const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(IconFont::font(20));
    button->setText(IconFont::glyph(QStringLiteral("refresh")));
    button->setToolTip(tr3(QStringLiteral("새로고침 (F5)"), QStringLiteral("更新 (F5)"), QStringLiteral("Refresh (F5)")));
    return button;
}

}  // namespace quillet
