/*
 * Places widgets in equal cells and reports the height their rows need at a given width. The
 * height calculation and the placement share the same column count and cell size, so the two
 * agree. New cells, a new text scale and a resize each run the placement again; the first two also
 * call updateGeometry, since the needed height may have changed.
 */
#include "widgets/category_select_grid.h"

#include "widgets/entry_field_metrics.h"

#include <QResizeEvent>

#include <cmath>

namespace quillet {

CategorySelectGrid::CategorySelectGrid(const QList<QWidget*>& cells, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("category_select_grid"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCells(cells);
}

void CategorySelectGrid::setCells(const QList<QWidget*>& cells) {
    for (QWidget* old : std::as_const(_cells)) {
        if (cells.contains(old)) continue;
        // Deletion waits for the event loop because the old cell may be the one whose click led
        // here; hiding it takes it off the grid at once.
        old->hide();
        old->deleteLater();
    }
    _cells = cells;
    for (QWidget* cell : std::as_const(_cells)) {
        cell->setParent(this);
        // Changing the parent hides a widget, so it has to be shown again.
        cell->show();
    }
    layoutCells();
    updateGeometry();
}

void CategorySelectGrid::setTextScaleFactor(double factor) {
    _textScaleFactor = std::max(1.0, factor);
    layoutCells();
    updateGeometry();
}

int CategorySelectGrid::columnCount() const { return categorySelectColumnCount(width()); }

QSizeF CategorySelectGrid::cellSize(int width) const {
    const int columns = categorySelectColumnCount(width);
    const double cellWidth = std::max(0.0, (width - kSpacing * (columns - 1)) / static_cast<double>(columns));
    return QSizeF(cellWidth, cellWidth / (kCellAspect / _textScaleFactor));
}

int CategorySelectGrid::heightForWidth(int width) const {
    if (_cells.isEmpty()) return 0;
    const int columns = categorySelectColumnCount(width);
    // Rounds up: 7 cells in 3 columns need 3 rows. At a width of 360 and scale 1 a cell is 113.33
    // by 49.28, so the height is 147.83 + 20, rounded up to 168.
    const int rows = (static_cast<int>(_cells.size()) + columns - 1) / columns;
    return static_cast<int>(std::ceil(rows * cellSize(width).height() + kSpacing * (rows - 1)));
}

QSize CategorySelectGrid::sizeHint() const {
    const int hintWidth = 360;
    return QSize(hintWidth, heightForWidth(hintWidth));
}

QSize CategorySelectGrid::minimumSizeHint() const { return QSize(0, heightForWidth(std::max(width(), 1))); }

void CategorySelectGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCells();
}

void CategorySelectGrid::layoutCells() {
    const int columns = columnCount();
    const QSizeF cell = cellSize(width());
    for (int i = 0; i < _cells.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        // Edges are rounded from the real positions so that gaps stay even.
        const double left = column * (cell.width() + kSpacing);
        const double top = row * (cell.height() + kSpacing);
        // At a width of 360 with 3 columns the cells span 0 to 113, 123 to 237 and 247 to 360:
        // their widths differ by a pixel, but both gaps are 10.
        const QPoint topLeft(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)));
        const QPoint bottomRight(static_cast<int>(std::lround(left + cell.width())),
                                 static_cast<int>(std::lround(top + cell.height())));
        _cells[i]->setGeometry(QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())));
    }
}

}  // namespace quillet
