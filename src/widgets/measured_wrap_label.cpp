#include "widgets/measured_wrap_label.h"

namespace quillet {

MeasuredWrapLabel::MeasuredWrapLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

MeasuredWrapLabel::Shape MeasuredWrapLabel::currentShape() const {
    return Shape{text(), font(), contentsMargins(), margin(), indent(), wordWrap(), textFormat(), sizePolicy()};
}

void MeasuredWrapLabel::checkShape() const {
    Shape shape = currentShape();
    if (shape == _shape) return;
    _shape = std::move(shape);
    _heights.clear();
    _hint.reset();
    _minimum.reset();
}

QSize MeasuredWrapLabel::sizeHint() const {
    checkShape();
    if (!_hint) _hint = QLabel::sizeHint();
    return *_hint;
}

QSize MeasuredWrapLabel::minimumSizeHint() const {
    checkShape();
    if (!_minimum) _minimum = QLabel::minimumSizeHint();
    return *_minimum;
}

int MeasuredWrapLabel::heightForWidth(int width) const {
    checkShape();
    if (const std::optional<int> known = _heights.at(width)) return *known;
    const int height = QLabel::heightForWidth(width);
    _heights.keep(width, height);
    return height;
}

}  // namespace quillet
