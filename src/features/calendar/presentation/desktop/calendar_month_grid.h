#pragma once

#include "features/calendar/presentation/calendar_grid_cells.h"

#include <QWidget>

#include <memory>

namespace quillet {

class CurrencyFormatter;
class ProgressSpinner;

// The month grid of the calendar tab, painted in one pass: the weekday row,
// the leading blanks and one cell per day (width to height 1.1). It paints
// from the cells it was given; a repaint or a resize reads nothing.
class CalendarMonthGrid : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, failed, cells };

    explicit CalendarMonthGrid(QWidget* parent = nullptr);

    void setFormatter(std::shared_ptr<const CurrencyFormatter> formatter);
    void setContent(View view, int leadingBlanks, QList<CalendarCell> cells);

    View view() const { return _view; }
    int leadingBlanks() const { return _blanks; }
    const QList<CalendarCell>& cells() const { return _cells; }
    int rowCount() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Where the cell of a day number lies (empty for no such day).
    QRect cellRect(int dayNumber) const;

Q_SIGNALS:
    void daySelected(const QDate& day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRect gridArea() const;
    QSize cellSize() const;
    QRect slotRect(int index) const;
    void paintCell(QPainter& painter, const QRect& area, const CalendarCell& cell) const;

    std::shared_ptr<const CurrencyFormatter> _formatter;
    View _view = View::loading;
    int _blanks = 0;
    QList<CalendarCell> _cells;
    ProgressSpinner* _spinner;
};

// The legend under the grid: the budget dots when the month has a budget,
// and always the no-spend star.
class CalendarLegend : public QWidget {
    Q_OBJECT

public:
    explicit CalendarLegend(QWidget* parent = nullptr);
    void setShowsBudget(bool showsBudget);
    bool showsBudget() const { return _showsBudget; }
    QSize sizeHint() const override { return {320, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _showsBudget = false;
};

}  // namespace quillet
