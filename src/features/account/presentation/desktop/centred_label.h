#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>

#include "widgets/phrase_wrap_label.h"

class QBoxLayout;
class QVBoxLayout;

namespace quillet {

// A centred, wrapping label of plain text, the building block of the
// session screens' columns (plain, since names, addresses and error
// messages come from outside); it breaks lines between words and phrases.
PhraseWrapLabel* centredLabel(const QString& text, const QString& objectName, QWidget* parent);

// Adds to `into` a frameless scroll area holding a column of at most
// `maxWidth` pixels, centred across the page, and gives that column's
// layout (no margins, no spacing).
QVBoxLayout* addCentredScrollColumn(QBoxLayout* into, int maxWidth, const QMargins& pageMargins,
                                    const QString& columnName);

// Sets the widget's font size in pixels and its weight.
void setPixelFont(QWidget* widget, int pixelSize, QFont::Weight weight = QFont::Normal);

}  // namespace quillet
