#include "widgets/measured_wrap_label.h"

#include <QPainter>
#include <QStyleOption>

namespace quillet {

MeasuredWrapLabel::MeasuredWrapLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

MeasuredWrapLabel::Shape MeasuredWrapLabel::currentShape() const {
    return Shape{LabelTextShape::of(*this, text()), keptLayoutFits()};
}

void MeasuredWrapLabel::checkShape() const {
    Shape shape = currentShape();
    if (shape == _shape) return;
    _shape = std::move(shape);
    _heights.clear();
    _hint.reset();
    _minimum.reset();
    _layout.reset();
}

// Where QLabel adds nothing around the text and draws it with
// QPainter::drawText(contentsRect(), AlignLeft | AlignVCenter | TextWordWrap):
// no margin, indent or frame, no mnemonic, no text control (plain text, not
// selectable, no focus), left to right. The colour is the palette's, which the
// style sheet's label rule sets when polishing (it has no state of its own).
bool MeasuredWrapLabel::keptLayoutFits() const {
    return textFormat() == Qt::PlainText && wordWrap() && alignment() == (Qt::AlignLeft | Qt::AlignVCenter) &&
           margin() == 0 && indent() <= 0 && frameWidth() == 0 && contentsMargins().isNull() && !buddy() &&
           !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) &&
           focusPolicy() == Qt::NoFocus && layoutDirection() == Qt::LeftToRight && !text().isRightToLeft();
}

const KeptTextLayout& MeasuredWrapLabel::keptLayoutAt(int width) const {
    if (!_layout) _layout.emplace(text(), font(), width);
    _layout->wrapAt(width);
    return *_layout;
}

QSize MeasuredWrapLabel::keptSizeFor(int width) const {
    if (minimumWidth() > 0) width = std::max(width, minimumWidth());
    return keptLayoutAt(width).size().expandedTo(minimumSize());
}

// As QLabel: the hint tries about eighty characters, then half and a
// quarter of that while the text stays short; the minimum is the widest
// word by one line (or the hint, if lower). False where QLabel measures.
bool MeasuredWrapLabel::measureKeptHints() const {
    ensurePolished();  // as QLabel's hints: polishing may bring the style sheet's font
    checkShape();
    if (!_shape.kept) return false;
    const QFontMetrics metrics = fontMetrics();
    const int room = std::min(metrics.averageCharWidth() * 80, maximumSize().width());
    QSize hint = keptSizeFor(room);
    if (hint.height() < 4 * metrics.lineSpacing() && hint.width() > room / 2) hint = keptSizeFor(room / 2);
    if (hint.height() < 2 * metrics.lineSpacing() && hint.width() > room / 4) hint = keptSizeFor(room / 4);
    const int oneLine = keptSizeFor(QWIDGETSIZE_MAX).height();
    const int widestWord = keptSizeFor(0).width();
    _hint = hint;
    _minimum = QSize(widestWord, std::min(oneLine, hint.height()));
    return true;
}

QSize MeasuredWrapLabel::sizeHint() const {
    checkShape();
    if (!_hint && !measureKeptHints()) _hint = QLabel::sizeHint();
    return *_hint;
}

QSize MeasuredWrapLabel::minimumSizeHint() const {
    checkShape();
    if (!_minimum && !measureKeptHints()) _minimum = QLabel::minimumSizeHint();
    return *_minimum;
}

int MeasuredWrapLabel::heightForWidth(int width) const {
    checkShape();
    if (const std::optional<int> known = _heights.at(width)) return *known;
    const int height = _shape.kept ? keptSizeFor(width).height() : QLabel::heightForWidth(width);
    _heights.keep(width, height);
    return height;
}

void MeasuredWrapLabel::paintEvent(QPaintEvent* event) {
    checkShape();
    if (!_shape.kept || !isEnabled()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    // As QStyle::drawItemText sets it.
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    keptLayoutAt(width()).paint(painter, rect());
}

}  // namespace quillet
