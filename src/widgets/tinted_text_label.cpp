#include "widgets/tinted_text_label.h"

#include <QPainter>
#include <QTextDocument>
#include <QStyle>
#include <QStyleOption>

namespace quillet {

TintedTextLabel::TintedTextLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void TintedTextLabel::setTint(const QColor& tint) {
    if (tint == _tint) return;
    _tint = tint;
    update();
}

void TintedTextLabel::paintEvent(QPaintEvent* event) {
    // What QLabel draws through a text control (rich or selectable text) or as a picture stays its own.
    const bool richText = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
    const bool selectable = textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable);
    if (!_tint.isValid() || !isEnabled() || richText || selectable || !pixmap().isNull()) return QLabel::paintEvent(event);
    // QLabel's own steps for a plain text without a frame's indent: the
    // contents less the margin, the text's direction, its style's text drawing.
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, alignment())) |
                      (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft) |
                      (wordWrap() ? Qt::TextWordWrap : 0);
    QStyleOption option;
    option.initFrom(this);
    option.palette.setColor(foregroundRole(), _tint);
    style()->drawItemText(&painter, area, flags, option.palette, true, text(), foregroundRole());
}

}  // namespace quillet
