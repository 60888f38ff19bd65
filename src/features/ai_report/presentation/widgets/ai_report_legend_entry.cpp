/*
 * Paints a small square and a text beside it, measuring both from one kept text layout. The size
 * hint, the text rectangle and the painting go through layout(), so they agree on the font in use.
 */
#include "features/ai_report/presentation/widgets/ai_report_legend_entry.h"

#include "widgets/box_decoration.h"

#include <QPainter>

namespace quillet {

namespace {

constexpr int kLegendGap = 4;

}  // namespace

AiReportLegendEntry::AiReportLegendEntry(bool filled, const QColor& square, const QString& text, const QColor& textColour,
                                         QWidget* parent)
    : QWidget(parent), _filled(filled), _square(square), _text(text), _textColour(textColour) {
    setAccessibleName(text);
}

const KeptTextLayout& AiReportLegendEntry::layout() const {
    // Built on first use and again when the widget's font has changed since, because the font can
    // still change after construction.
    if (!_layout || !(_layout->font() == font())) _layout.emplace(_text, font());
    return *_layout;
}

QRect AiReportLegendEntry::squareRect() const { return {0, (height() - kSquare) / 2, kSquare, kSquare}; }

QRect AiReportLegendEntry::textRect() const {
    return {kSquare + kLegendGap, 0, layout().size().width(), height()};
}

QSize AiReportLegendEntry::sizeHint() const {
    const QSize line = layout().size();
    return {kSquare + kLegendGap + line.width(), std::max(kSquare, line.height())};
}

void AiReportLegendEntry::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect square = squareRect();
    if (_filled) {
        BoxDecoration{_square, 2}.paint(painter, square);
    } else {
        // A 1-wide outline inside the square, as a style sheet's border is drawn.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(_square, 1));
        painter.setBrush(Qt::NoBrush);
        // Moving in by half the pen width keeps the stroke within the square: on 10 pixels the
        // line runs from 0.5 to 9.5 and covers 0 to 10. The radius of 1.5 gives an outer corner of
        // 2, as on the filled square.
        painter.drawRoundedRect(QRectF(square).adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
    }
    painter.setPen(_textColour);
    layout().paint(painter, textRect());
}

}  // namespace quillet
