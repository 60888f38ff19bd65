#include "features/ai_report/presentation/widgets/ai_report_painted_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace quillet {

namespace {

constexpr int kPaintedTextRoom = 2000;  // the room a label measures a line in

}  // namespace

AiReportPaintedText::AiReportPaintedText(const QString& text, const QColor& colour, QWidget* parent)
    : QWidget(parent), _text(text), _colour(colour) {
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void AiReportPaintedText::setWordWrap(bool wrap) {
    _wrap = wrap;
    _heights.clear();
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
}

// Laid out and kept: the layout a text is measured in at the width it is
// shown at is the one it is painted from.
QSize AiReportPaintedText::measured(int width) const {
    const int wrapWidth = _wrap ? width : KeptTextLayout::kNoWrap;
    _measuredFont = font();
    if (_layout && _layout->font() == _measuredFont)
        _layout->wrapAt(wrapWidth);  // the glyphs shaped for the last width serve this one
    else
        _layout.emplace(_text, _measuredFont, wrapWidth);
    return _layout->size();
}

const KeptTextLayout& AiReportPaintedText::shownLayout() const {
    const int wrapWidth = _wrap ? std::max(width(), 1) : KeptTextLayout::kNoWrap;
    if (!_layout || !(_layout->font() == font()))
        _layout.emplace(_text, font(), wrapWidth);
    else
        _layout->wrapAt(wrapWidth);
    return *_layout;
}

QSize AiReportPaintedText::sizeHint() const {
    if (!_line) _line = measured(kPaintedTextRoom);
    if (!_wrap) return *_line;
    // As a wrapping label: no wider than about eighty characters.
    const int width = std::min(_line->width(), fontMetrics().averageCharWidth() * 80);
    return {width, heightForWidth(width)};
}

QSize AiReportPaintedText::minimumSizeHint() const {
    if (!_wrap) return sizeHint();
    return {0, fontMetrics().height()};
}

int AiReportPaintedText::heightForWidth(int width) const {
    if (!_wrap) return sizeHint().height();
    if (const std::optional<int> known = _heights.at(width)) return *known;
    const int height = measured(std::max(width, 1)).height();
    _heights.keep(width, height);
    return height;
}

// A font event also comes when polishing sets the font the text already
// has; only a font of other values is measured again.
void AiReportPaintedText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange && !(font() == _measuredFont)) {
        _line.reset();
        _heights.clear();
        _layout.reset();
    }
    QWidget::changeEvent(event);
}

void AiReportPaintedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(_colour);
    shownLayout().paint(painter, rect());
}

}  // namespace quillet
