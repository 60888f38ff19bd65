#pragma once

#include <QString>

class QFrame;
class QWidget;

namespace quillet {

// The information box of the settings pages: an icon and a text (under a
// title when one is given) on a faint primary fill that reads on either
// brightness. The text label is named `<objectName>_text`, the title
// `<objectName>_title`.
QFrame* settingsInfoBox(const QString& objectName, const QString& icon, const QString& title, const QString& text,
                        QWidget* parent);

}  // namespace quillet
