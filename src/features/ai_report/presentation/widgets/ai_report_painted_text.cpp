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
    _heightAtWidth.reset();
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
    if (!_heightAtWidth || _heightAtWidth->first != width) _heightAtWidth = std::pair{width, measured(std::max(width, 1)).height()};
    return _heightAtWidth->second;
}

void AiReportPaintedText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        _line.reset();
        _heightAtWidth.reset();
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
