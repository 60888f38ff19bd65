#pragma once

#include <QFont>
#include <QLabel>

namespace quillet {

// A centred, wrapping label of plain text, the building block of the
// session screens' columns (plain, since names, addresses and error
// messages come from outside).
QLabel* centredLabel(const QString& text, const QString& objectName, QWidget* parent);

// Sets the widget's font size in pixels and its weight.
void setPixelFont(QWidget* widget, int pixelSize, QFont::Weight weight = QFont::Normal);

}  // namespace quillet
