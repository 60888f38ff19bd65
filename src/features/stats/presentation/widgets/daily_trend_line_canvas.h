#pragma once

#include "features/stats/domain/monthly_trend_entity.h"

#include <QList>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>

namespace quillet {

class CurrencyFormatter;

// The month's daily spending (or running totals) as a solid filled line,
// the first days of the month before as a thinner dashed one, with
// quarter grid lines, compact amounts on the left and every fifth day
// below. A completed click near a point, or Enter on the day the arrow
// keys reach, calls back with its day index.
class DailyTrendLineCanvas : public QWidget {
public:
    struct Touch {
        bool previous = false;
        int index = 0;
        bool operator==(const Touch&) const = default;
    };

    DailyTrendLineCanvas(QList<DailyTrendData> current, QList<DailyTrendData> previous, bool cumulative,
                         std::shared_ptr<const CurrencyFormatter> formatter, std::function<void(int)> onOpenDay,
                         QWidget* parent = nullptr);

    static constexpr double kTouchRadius = 14;

    // New days (a reload, another month or the other mode) drawn by this
    // canvas, as a new one would draw them: no day keeps the keyboard.
    void setDays(QList<DailyTrendData> current, QList<DailyTrendData> previous, bool cumulative,
                 std::shared_ptr<const CurrencyFormatter> formatter);
    const QList<DailyTrendData>& currentDays() const { return _currentDays; }

    const QList<QPointF>& currentSpots() const { return _current; }
    const QList<QPointF>& previousSpots() const { return _previous; }
    double top() const { return _top; }
    double gridInterval() const { return _top / 4.0; }
    QRectF plotRect() const;
    // Where a point of a line is drawn.
    QPointF pointPosition(bool previous, int index) const;
    // Value → text of the left axis, bottom up.
    QList<std::pair<double, QString>> leftLabels() const;
    // Day index → text of the bottom axis.
    QList<std::pair<int, QString>> bottomLabels() const;
    // The points within the touch radius, those of the solid line first.
    QList<Touch> touchedAt(const QPointF& position) const;
    QStringList tooltipLines(const QList<Touch>& touches) const;
    // The day the arrow keys stand on; -1 until a key moves it.
    int focusedIndex() const { return _focused; }

    QSize sizeHint() const override { return {520, 240}; }
    QSize minimumSizeHint() const override { return {240, 180}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<DailyTrendData> _currentDays;
    QList<DailyTrendData> _previousDays;
    QList<QPointF> _current;
    QList<QPointF> _previous;
    double _top = 100;
    std::shared_ptr<const CurrencyFormatter> _formatter;
    std::function<void(int)> _onOpenDay;
    bool _pressed = false;
    int _focused = -1;
};

}  // namespace quillet
