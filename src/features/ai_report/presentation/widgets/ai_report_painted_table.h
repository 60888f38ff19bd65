#pragma once

#include "features/ai_report/presentation/widgets/ai_report_painted_row.h"
#include "widgets/kept_text_layout.h"

#include <QList>
#include <QWidget>

namespace quillet {

// A small table of a number card painted as one widget, laid out as a grid
// of labels would be: the first column takes the room left and is aligned
// left, every other column is as wide as its widest text and aligned right;
// each row is as high as its tallest text. Texts keep their names.
class AiReportPaintedTable : public QWidget {
    Q_OBJECT
public:
    using Text = AiReportPaintedRow::Text;

    AiReportPaintedTable(QList<QList<Text>> rows, int columnSpacing, int rowSpacing, QWidget* parent = nullptr);

    const QList<QList<Text>>& rows() const { return _rows; }
    // Where each text is drawn, row by row, in the table's coordinates.
    QList<QList<QRect>> textRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QList<Text>> _rows;
    QList<QList<KeptTextLayout>> _layouts;  // measured once, painted from
    QList<int> _columnWidths;
    QList<int> _rowHeights;
    int _columnSpacing;
    int _rowSpacing;
};

}  // namespace quillet
