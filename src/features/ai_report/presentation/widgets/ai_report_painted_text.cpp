#include "features/ai_report/presentation/widgets/ai_report_painted_text.h"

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
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
}

QSize AiReportPaintedText::sizeHint() const {
    // Measured as a label measures: not centred, so nothing is rounded.
    const int flags = Qt::AlignLeft | (_wrap ? Qt::TextWordWrap : 0);
    if (!_wrap) return fontMetrics().boundingRect(QRect(0, 0, kPaintedTextRoom, kPaintedTextRoom), flags, _text).size();
    // As a wrapping label: about 2:1 unless the text is short.
    const QSize line = fontMetrics().boundingRect(QRect(0, 0, kPaintedTextRoom, kPaintedTextRoom), flags, _text).size();
    const int width = std::min(line.width(), fontMetrics().averageCharWidth() * 80);
    return {width, heightForWidth(width)};
}

QSize AiReportPaintedText::minimumSizeHint() const {
    if (!_wrap) return sizeHint();
    return {0, fontMetrics().height()};
}

int AiReportPaintedText::heightForWidth(int width) const {
    if (!_wrap) return sizeHint().height();
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    return fontMetrics().boundingRect(QRect(0, 0, std::max(width, 1), kPaintedTextRoom), flags, _text).height();
}

void AiReportPaintedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(_colour);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | (_wrap ? Qt::TextWordWrap : 0), _text);
}

}  // namespace quillet
