/*
 * Measures a grid of texts once, in the constructor, and paints it as a single widget. The
 * constructor gathers the widest text per column and the tallest per row; sizeHint sums these, and
 * textRects turns them into positions for the current width. Rows, layouts and row heights share
 * the row index.
 */
#include "features/ai_report/presentation/widgets/ai_report_painted_table.h"

#include <QPainter>

namespace quillet {

AiReportPaintedTable::AiReportPaintedTable(QList<QList<Text>> rows, int columnSpacing, int rowSpacing, QWidget* parent)
    : QWidget(parent), _rows(std::move(rows)), _columnSpacing(columnSpacing), _rowSpacing(rowSpacing) {
    QStringList spoken;
    for (const QList<Text>& row : _rows) {
        QList<KeptTextLayout> layouts;
        int height = 0;
        QStringList cells;
        for (int column = 0; column < row.size(); ++column) {
            layouts.append(KeptTextLayout(row[column].text, row[column].font));
            const QSize size = layouts.back().size();
            height = std::max(height, size.height());
            // Rows may differ in length: the width list grows to the longest row, and a shorter
            // row leaves its missing columns untouched.
            if (_columnWidths.size() <= column) _columnWidths.append(0);
            _columnWidths[column] = std::max(_columnWidths[column], size.width());
            if (!row[column].text.isEmpty()) cells << row[column].text;
        }
        _layouts.append(layouts);
        _rowHeights.append(height);
        spoken << cells.join(QLatin1Char(' '));
    }
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QList<QList<QRect>> AiReportPaintedTable::textRects() const {
    // The first column takes what the others leave.
    QList<int> widths = _columnWidths;
    if (!widths.isEmpty()) {
        int others = _columnSpacing * (int(widths.size()) - 1);
        for (int column = 1; column < widths.size(); ++column) others += widths[column];
        // With column widths 60, 40 and 30, spacing 8 and a table 200 wide, the others take 86 and
        // the first column gets 114. It does not shrink below its widest text, so a table that is
        // too narrow runs past its right edge.
        widths[0] = std::max(widths[0], width() - others);
    }
    QList<QList<QRect>> rects;
    int y = 0;
    for (int r = 0; r < _rows.size(); ++r) {
        QList<QRect> line;
        int x = 0;
        for (int column = 0; column < _rows[r].size(); ++column) {
            const int textWidth = _layouts[r][column].size().width();
            // Right-aligns by the text's own width: in a 40-wide column starting at 122, a 20-wide
            // text begins at 142.
            const int left = column == 0 ? x : x + widths[column] - textWidth;
            line.append(QRect(left, y, textWidth, _rowHeights[r]));
            x += widths[column] + _columnSpacing;
        }
        rects.append(line);
        y += _rowHeights[r] + _rowSpacing;
    }
    return rects;
}

// Uses the measured first column, not the stretched one, so the hint does not depend on the
// current width.
QSize AiReportPaintedTable::sizeHint() const {
    int width = _columnSpacing * std::max(0, int(_columnWidths.size()) - 1);
    for (int w : _columnWidths) width += w;
    int height = _rowSpacing * std::max(0, int(_rowHeights.size()) - 1);
    for (int h : _rowHeights) height += h;
    return {width, height};
}

void AiReportPaintedTable::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QList<QList<QRect>> rects = textRects();
    for (int r = 0; r < _rows.size(); ++r) {
        for (int column = 0; column < _rows[r].size(); ++column) {
            painter.setPen(_rows[r][column].colour);
            _layouts[r][column].paint(painter, rects[r][column]);
        }
    }
}

}  // namespace quillet
