#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

namespace quillet {

// A wrapping label of plain text (names and messages may come from
// synchronised rows or from outside), with its font size in pixels.
QLabel* plainLabel(const QString& text, const QString& objectName, QWidget* parent, int pixelSize = 14,
                   QFont::Weight weight = QFont::Normal);
// Makes `label` such a label: for a label of a QLabel subclass.
void dressPlainLabel(QLabel& label, const QString& objectName, int pixelSize = 14, QFont::Weight weight = QFont::Normal);
// The same in the palette's secondary text colour, 12 pixels.
QLabel* mutedLabel(const QString& text, const QString& objectName, QWidget* parent);
// One line of plain text (no wrapping) in a colour, on no background or
// border of its own. The colour is set by style sheet, so that it holds under
// the application's style sheet and inside styled cards.
QLabel* colouredLine(const QString& text, const QString& objectName, QWidget* parent, int pixelSize, QFont::Weight weight,
                     const QColor& colour);

}  // namespace quillet
