#pragma once

#include "features/stats/domain/monthly_trend_entity.h"
#include "features/stats/presentation/cycle_heatmap_grid_model.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

namespace quillet {

class CurrencyFormatter;

// One calendar month as Monday-first week rows of day cells, coloured by
// the day's spending against the month's largest and average spending
// day, with weekday headings, "W1"… labels and the legend, all painted
// here. A click on a day calls back with its search route.
class HeatmapGrid : public QWidget {
public:
    HeatmapGrid(int year, int month, QList<DailyTrendData> days, std::shared_ptr<const CurrencyFormatter> formatter,
                std::function<void(const QString&)> openRoute, QWidget* parent = nullptr);

    static constexpr int kWeekLabelWidth = 28;
    static constexpr int kCellGap = 4;
    static constexpr int kMaxCellSide = 40;
    static constexpr int kLegendCellSide = 12;

    // Another month or other days, drawn as a new grid would draw them: no
    // day keeps the keyboard or a press.
    void setMonth(int year, int month, QList<DailyTrendData> days, std::shared_ptr<const CurrencyFormatter> formatter);

    const CycleHeatmapGridModel& model() const { return _model; }
    int rowCount() const { return _model.rowCount; }
    // The square of column `column` (Monday 0) of week row `row`.
    QRect cellRect(int row, int column) const;
    // Invalid for a blank cell.
    QDate dateAt(int row, int column) const { return _model.dateAt(row, column); }
    QDate dateAt(const QPoint& point) const;
    QColor cellColour(const QDate& day) const;
    QColor numberColour(const QDate& day) const;
    QString tooltipText(const QDate& day) const;
    QString routeFor(const QDate& day) const;
    static QString weekLabel(int row) { return QStringLiteral("W%1").arg(row + 1); }
    // Empty, accent at 20 %, 50 %, 100 %, red at 70 %.
    QList<QColor> legendColours() const;
    QRect legendCellRect(int index) const;
    // The day the keyboard stands on; invalid until a key moves it.
    QDate focusedDay() const { return _focused; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {kWeekLabelWidth + 7 * 20, heightForWidth(kWeekLabelWidth + 7 * 20)}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int cellSideFor(int width) const;
    int headerHeight() const;
    int legendTop() const;
    QColor emptyColour() const;

    QList<DailyTrendData> _days;
    std::shared_ptr<const CurrencyFormatter> _formatter;
    std::function<void(const QString&)> _openRoute;
    CycleHeatmapGridModel _model;
    QDate _pressed;
    QDate _focused;
};

}  // namespace quillet
