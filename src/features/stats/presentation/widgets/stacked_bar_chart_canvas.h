#pragma once

#include "features/stats/domain/stats_chart_data.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace quillet {

// The tap area of bar i is named "stats-chart-bar-<i>", so tests reach it.
QString statsChartBarTapKey(int index);
// Bar labels and tooltips: whole numbers with a comma every three digits
// ("#,###" in ko_KR), whatever the currency.
QString statsChartAmountText(qint64 amount);
// "3/10" on the week axis, "3월" / "3月" / "3" on the month axis, the year
// on the year axis, from the bucket's start.
QString statsChartBucketLabel(StatsChartAxis axis, const StatsChartBucket& bucket);

// The scrolling box of a stacked bar chart: one slot per bucket, each bar
// drawn from y 22 to y 178 with its category segments, its amount above it,
// the line through the bar tops, the bucket labels below, the tooltip of the
// bar under the pointer, and a tap area over each bar with a total.
class StackedBarChartCanvas : public QWidget {
public:
    using BarTapCallback = std::function<void(const StatsChartBar&)>;

    static constexpr int kMinSlotWidth = 72;
    static constexpr int kBoxHeight = 202;
    static constexpr int kBarTop = 22;
    static constexpr int kBarBandHeight = 156;  // bars from y 22 to y 178
    static constexpr int kLabelBandHeight = 24;
    static constexpr int kBarWidth = 20;
    static constexpr int kSelectedBarWidth = 24;
    static constexpr int kValueLabelLift = 18;
    static constexpr int kLegendLeaders = 4;

    // A stacked piece of a bar, in amounts from the bar's foot.
    struct Segment {
        double from = 0;
        double to = 0;
        QColor colour;
    };

    explicit StackedBarChartCanvas(QWidget* parent = nullptr);

    // New data; a reload of the same buckets moves the bars over 150 ms.
    void setChart(StatsChartData data, BarTapCallback onBarTap);
    bool isAnimating() const { return _progress < 1.0; }
    // The slot width follows the width the chart may take: at least 72, and
    // wider when the bars would not fill it.
    void setAvailableWidth(int width);

    const StatsChartData& data() const { return _data; }
    double slotWidth() const { return _slotWidth; }
    // ceil(1.2 × the tallest bar), or 100,000 when every bar is 0.
    double maxY() const;
    double yOf(double value) const;
    QList<Segment> segments(int bar) const;
    // The rod of a bar: 24 wide under the pointer, else 20.
    QRectF barRect(int bar) const;
    // Empty for a bar with total 0, which has no label.
    QRectF valueLabelBox(int bar) const;
    QRectF tapAreaRect(int bar) const;
    QRectF bucketLabelBox(int bar) const;
    // The points of the line through the bar tops: bars with total 0 are
    // skipped; under two points there is no line.
    QList<QPointF> topLinePoints() const;
    QString tooltipText(int bar) const;
    std::optional<int> selectedIndex() const { return _selectedIndex; }
    // The bar whose tooltip shows: the one under the pointer, if it has a total.
    std::optional<int> tooltipBar() const;
    // Where the tooltip of a bar stands inside the box.
    QRectF tooltipRect(int bar) const;

    // The pointer (or a press) at a point of the box; none for outside the bars.
    void pointAt(const std::optional<QPointF>& point);
    void tapBar(int bar);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // A segment as painted, in box coordinates.
    struct PaintedPiece {
        double top = 0;
        double bottom = 0;
        QColor colour;
    };
    // The bar's pieces where the running animation has them.
    QList<PaintedPiece> shownPieces(int bar) const;
    void rebuildTapAreas();
    void paintBar(QPainter& painter, int bar) const;
    void paintTopLine(QPainter& painter) const;
    void paintTooltip(QPainter& painter, int bar) const;
    // The canvas sits on a transparent viewport, so its theme is its window's.
    QColor mutedColour() const;

    StatsChartData _data;
    BarTapCallback _onBarTap;
    QStringList _topNames;
    int _availableWidth = 0;
    double _slotWidth = kMinSlotWidth;
    std::optional<int> _selectedIndex;
    QList<QWidget*> _tapAreas;
    QList<QList<PaintedPiece>> _animatedFrom;
    QPointer<QVariantAnimation> _animation;
    qreal _progress = 1.0;
};

}  // namespace quillet
