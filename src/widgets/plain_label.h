#pragma once

#include <QFont>
#include <QLabel>

namespace quillet {

// A wrapping label of plain text (names and messages may come from
// synchronised rows or from outside), with its font size in pixels.
QLabel* plainLabel(const QString& text, const QString& objectName, QWidget* parent, int pixelSize = 14,
                   QFont::Weight weight = QFont::Normal);
// The same in the palette's secondary text colour, 12 pixels.
QLabel* mutedLabel(const QString& text, const QString& objectName, QWidget* parent);

}  // namespace quillet
