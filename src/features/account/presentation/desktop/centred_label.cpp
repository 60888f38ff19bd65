/*
 * Makes the centred labels of the session screens and adjusts widget fonts.
 */
#include "features/account/presentation/desktop/centred_label.h"

namespace quillet {

PhraseWrapLabel* centredLabel(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new PhraseWrapLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void setPixelFont(QWidget* widget, int pixelSize, QFont::Weight weight) {
    // Starts from the widget's present font, so its family and other attributes are kept.
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    widget->setFont(font);
}

}  // namespace quillet
