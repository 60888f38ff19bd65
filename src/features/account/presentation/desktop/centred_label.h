#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>

#include "widgets/centred_scroll_column.h"
#include "widgets/phrase_wrap_label.h"

namespace quillet {

// A centred, wrapping label of plain text, the building block of the
// session screens' columns (plain, since names, addresses and error
// messages come from outside); it breaks lines between words and phrases.
PhraseWrapLabel* centredLabel(const QString& text, const QString& objectName, QWidget* parent);

// Sets the widget's font size in pixels and its weight.
void setPixelFont(QWidget* widget, int pixelSize, QFont::Weight weight = QFont::Normal);

}  // namespace quillet
