#pragma once

#include "features/stats/domain/category_analysis_entity.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

namespace quillet {

class CurrencyFormatter;

// A category's spending per day as a line over a tinted area: dots on the
// points of short periods, a date under every N-th point, four horizontal
// grid lines, and the day and amount of the point under the pointer.
class DesktopCategoryDailyLineChart : public QWidget {
public:
    DesktopCategoryDailyLineChart(QList<DailyAmount> days, std::shared_ptr<const CurrencyFormatter> formatter,
                                  QWidget* parent = nullptr);

    // Another load's days, in the same chart.
    void setDays(QList<DailyAmount> days, std::shared_ptr<const CurrencyFormatter> formatter);

    bool showsDots() const { return _days.size() <= 14; }
    // 1 up to 7 points, 2 up to 14, 3 up to 21, 5 beyond.
    int labelStep() const;
    // The largest day divided by 4, or 1 when no day spent.
    double gridInterval() const;
    // The bottom titles by index, "M/d"; empty where no title stands.
    QStringList bottomTitles() const;
    // "M/d\n<amount>" of a point; empty outside the list.
    QString tooltipText(int index) const;

    QSize sizeHint() const override { return {600, 280}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF plotArea() const;
    QPointF pointAt(int index, const QRectF& area, double top) const;
    double axisTop() const;

    QList<DailyAmount> _days;
    std::shared_ptr<const CurrencyFormatter> _formatter;
    int _hovered = -1;
};

}  // namespace quillet
