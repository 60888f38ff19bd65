/*
 * Builds text labels that show their text as written. The factories all go through plainLabel,
 * which passes the new label to dressPlainLabel for name, format and font; the muted and coloured
 * variants then add a style sheet on top.
 */
#include "widgets/plain_label.h"

#include "theme/app_colors.h"

namespace quillet {

QLabel* plainLabel(const QString& text, const QString& objectName, QWidget* parent, int pixelSize,
                   QFont::Weight weight) {
    auto* label = new QLabel(text, parent);
    dressPlainLabel(*label, objectName, pixelSize, weight);
    return label;
}

void dressPlainLabel(QLabel& label, const QString& objectName, int pixelSize, QFont::Weight weight) {
    label.setObjectName(objectName);
    // QLabel's default format is a guess, so text that looks like HTML would be rendered as rich
    // text.
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(true);
    // Starting from the label's own font keeps its family.
    QFont font = label.font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label.setFont(font);
}

QLabel* mutedLabel(const QString& text, const QString& objectName, QWidget* parent) {
    QLabel* label = plainLabel(text, objectName, parent, 12);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(parent).textSecondary.name()));
    return label;
}

QLabel* colouredLine(const QString& text, const QString& objectName, QWidget* parent, int pixelSize, QFont::Weight weight,
                     const QColor& colour) {
    QLabel* label = plainLabel(text, objectName, parent, pixelSize, weight);
    // Undoes the wrapping that dressPlainLabel switched on.
    label->setWordWrap(false);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColour(colour)));
    return label;
}

}  // namespace quillet
