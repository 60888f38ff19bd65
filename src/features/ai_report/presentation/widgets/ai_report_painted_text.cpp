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

// Not centred, as a label measures: centring would round.
QSize AiReportPaintedText::lineSize(const QFont& font, const QString& text) {
    return QFontMetrics(font).boundingRect(QRect(0, 0, kPaintedTextRoom, kPaintedTextRoom), Qt::AlignLeft, text).size();
}

QSize AiReportPaintedText::measured(int width) const {
    _measuredFont = font();
    const int flags = Qt::AlignLeft | (_wrap ? Qt::TextWordWrap : 0);
    return fontMetrics().boundingRect(QRect(0, 0, width, kPaintedTextRoom), flags, _text).size();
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
    }
    QWidget::changeEvent(event);
}

void AiReportPaintedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(_colour);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | (_wrap ? Qt::TextWordWrap : 0), _text);
}

}  // namespace quillet
