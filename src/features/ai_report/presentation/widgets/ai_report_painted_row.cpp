/*
 * Lays out a line of texts once, in the constructor, and places them again from the current width
 * at each paint. Texts, layouts and widths are parallel lists sharing one index, so they must stay
 * the same length and order.
 */
#include "features/ai_report/presentation/widgets/ai_report_painted_row.h"

#include <QPainter>

namespace quillet {

AiReportPaintedRow::AiReportPaintedRow(QList<Text> texts, int stretchAt, int spacing, QWidget* parent)
    : QWidget(parent), _texts(std::move(texts)), _stretchAt(stretchAt), _spacing(spacing) {
    QStringList spoken;
    for (const Text& text : _texts) {
        _layouts.append(KeptTextLayout(text.text, text.font));
        const QSize size = _layouts.back().size();
        _widths.append(size.width());
        _height = std::max(_height, size.height());
        if (!text.text.isEmpty()) spoken << text.text;
    }
    setAccessibleName(spoken.join(QLatin1Char(' ')));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// With widths 50, 30 and 40, a stretch at 2, spacing 6 and a row 200 wide, the lefts are 0, 56 and
// 160. A stretch at or past the number of texts leaves them all on the left.
QList<QRect> AiReportPaintedRow::textRects() const {
    QList<QRect> rects;
    int x = 0;
    for (int i = 0; i < _stretchAt && i < _texts.size(); ++i) {
        rects.append(QRect(x, 0, _widths[i], height()));
        x += _widths[i] + _spacing;
    }
    // The rest end at the right edge, spaced the same.
    QList<QRect> right;
    int end = width();
    // Walks backwards from the right edge and prepends, so the result keeps the order of the
    // texts.
    for (int i = int(_texts.size()) - 1; i >= _stretchAt; --i) {
        right.prepend(QRect(end - _widths[i], 0, _widths[i], height()));
        end -= _widths[i] + _spacing;
    }
    return rects + right;
}

QSize AiReportPaintedRow::sizeHint() const {
    int width = 0;
    for (int w : _widths) width += w;
    width += _spacing * std::max(0, int(_texts.size()) - 1);
    return {width, _height};
}

void AiReportPaintedRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QList<QRect> rects = textRects();
    for (int i = 0; i < _texts.size(); ++i) {
        painter.setPen(_texts[i].colour);
        _layouts[i].paint(painter, rects[i]);
    }
}

}  // namespace quillet
