/*
 * Draws a stacked bar chart as one custom-painted widget and turns pointer moves and clicks into a
 * selected bar and a callback. setChart() takes in new data; from it come the slot width, the
 * scale and the leading category names that painting and hit testing share. Transparent child
 * strips lie over the bars that have a total and pass mouse events back to pointAt() and tapBar().
 * Bar pieces slide from their old places while _progress climbs to 1, whereas the line, labels and
 * tooltip take their final places at once.
 */
#include "features/stats/presentation/widgets/stacked_bar_chart_canvas.h"

#include "features/stats/domain/stats_chart_palette.h"
#include "l10n/app_language.h"
#include "theme/scheme_colors.h"
#include "widgets/chart_progress_animation.h"
#include "widgets/row_painting.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

// Top of the scale when the largest total is 0, so that yOf() has something other than zero to
// divide by.
constexpr double kStackedEmptyMaxY = 100000;
constexpr double kStackedPlaceholderAmount = 0.1;
constexpr int kStackedBarRadius = 4;
constexpr int kStackedTooltipGap = 8;
constexpr int kStackedAnimationMs = 150;

// A transparent strip over one bar. The chart below keeps following the
// pointer (moves and presses are handed on, so the tooltip shows); a click
// hands the bar to the owner.
class StackedBarTapArea : public QWidget {
public:
    StackedBarTapArea(StackedBarChartCanvas* canvas, int bar) : QWidget(canvas), _canvas(canvas), _bar(bar) {
        setObjectName(statsChartBarTapKey(bar));
        setCursor(Qt::PointingHandCursor);
        // Without tracking, moves would arrive only while a button is held and hovering would show
        // no tooltip.
        setMouseTracking(true);
    }

protected:
    // The strip gets positions in its own coordinates; pointAt() expects those of the canvas.
    void mouseMoveEvent(QMouseEvent* event) override { _canvas->pointAt(mapToParent(event->position())); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        // The left press stays accepted, so the strip keeps the mouse and also receives the
        // matching release. Other buttons go to QWidget, which lets them pass on to the parent.
        _canvas->pointAt(mapToParent(event->position()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A click counts on release, and only if the pointer is still over the strip: dragging off
        // before letting go cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _canvas->tapBar(_bar);
    }

private:
    StackedBarChartCanvas* _canvas;
    int _bar;
};

}  // namespace

QString statsChartBarTapKey(int index) { return QStringLiteral("stats-chart-bar-") + QString::number(index); }

// Groups by a fixed locale, not the user's: 1234567 gives "1,234,567" everywhere. The locale
// object is built once and reused, as painting asks for these texts on each repaint.
QString statsChartAmountText(qint64 amount) {
    static const QLocale grouping(QStringLiteral("ko_KR"));
    return grouping.toString(amount);
}

QString statsChartBucketLabel(StatsChartAxis axis, const StatsChartBucket& bucket) {
    const QDate start = bucket.start.date();
    switch (axis) {
        case StatsChartAxis::week: return QStringLiteral("%1/%2").arg(start.month()).arg(start.day());
        case StatsChartAxis::month:
            return QString::number(start.month()) + tr3(QStringLiteral("월"), QStringLiteral("月"), QString());
        case StatsChartAxis::year: break;
    }
    // The year axis breaks out of the switch to here.
    return QString::number(start.year());
}

StackedBarChartCanvas::StackedBarChartCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("stats_stacked_bar_canvas"));
    setMouseTracking(true);
    // 202 is the sum of the bands: 22 above the bars, 156 for the bars and 24 for the bucket
    // labels.
    setFixedHeight(kBoxHeight);
}

void StackedBarChartCanvas::setChart(StatsChartData data, BarTapCallback onBarTap) {
    // Stored before the equality check, so a new callback takes effect even when the data has not
    // changed.
    _onBarTap = std::move(onBarTap);
    if (data == _data) return;
    // A reload of the same buckets moves the bars to their new heights over
    // 150 ms; a first chart or other buckets are drawn at once.
    const bool animate = !_data.bars.isEmpty() && data.axis == _data.axis && data.bars.size() == _data.bars.size();
    // Taken before _data and _topNames are replaced, since shownPieces() reads both. If an
    // animation is still running, this catches the bars where they stand now, so the next one
    // starts there without a jump.
    QList<QList<PaintedPiece>> from;
    if (animate)
        for (int i = 0; i < _data.bars.size(); ++i) from << shownPieces(i);
    _data = std::move(data);
    _topNames.clear();
    for (int i = 0; i < std::min<int>(kLegendLeaders, _data.legend.size()); ++i) _topNames << _data.legend[i].categoryName;
    // The pointer may have been on a bar that the new data no longer has.
    if (_selectedIndex && *_selectedIndex >= _data.bars.size()) _selectedIndex.reset();
    // The slot width depends on the number of bars, so it is worked out again here, before
    // rebuildTapAreas() places the strips by it.
    setAvailableWidth(_availableWidth);
    rebuildTapAreas();
    // Empty when nothing is to move, which makes shownPieces() return the final places whatever
    // _progress holds.
    _animatedFrom = from;
    if (animate) {
        restartChartProgress(this, _animation, QStringLiteral("stacked_bar_chart_animation"), kStackedAnimationMs,
                             [this](qreal progress) {
                                 _progress = progress;
                                 update();
                             });
    } else {
        _progress = 1.0;
    }
    update();
}

// Blends old and new places in box coordinates, so a change of scale is animated too. Pieces are
// paired by position in the stack, not by category. A top going from 100 to 60 stands at 90 when
// _progress is 0.25.
QList<StackedBarChartCanvas::PaintedPiece> StackedBarChartCanvas::shownPieces(int bar) const {
    QList<PaintedPiece> pieces;
    for (const Segment& segment : segments(bar)) pieces.append({yOf(segment.to), yOf(segment.from), segment.colour});
    if (_progress >= 1.0 || bar >= _animatedFrom.size()) return pieces;
    const QList<PaintedPiece>& from = _animatedFrom[bar];
    const double foot = kBarTop + kBarBandHeight;
    for (int i = 0; i < pieces.size(); ++i) {
        // A piece with no old partner grows out of the bar's foot at y 178. Old pieces beyond the
        // new count vanish at once.
        const PaintedPiece start = i < from.size() ? from[i] : PaintedPiece{foot, foot, pieces[i].colour};
        pieces[i].top = start.top + (pieces[i].top - start.top) * _progress;
        pieces[i].bottom = start.bottom + (pieces[i].bottom - start.bottom) * _progress;
    }
    return pieces;
}

// Shares the width among the bars but never goes below 72 a slot. With 700 available, 7 bars get
// 100 each and fill it; 12 bars would get about 58, so they get 72 and the canvas becomes 864
// wide. Without bars the width is 0.
void StackedBarChartCanvas::setAvailableWidth(int width) {
    _availableWidth = width;
    const int bars = int(_data.bars.size());
    _slotWidth = bars == 0 ? kMinSlotWidth : std::max<double>(kMinSlotWidth, double(width) / bars);
    setFixedWidth(int(std::ceil(_slotWidth * bars)));
    for (int i = 0; i < _tapAreas.size(); ++i)
        if (_tapAreas[i]) _tapAreas[i]->setGeometry(tapAreaRect(i).toAlignedRect());
    update();
}

QSize StackedBarChartCanvas::sizeHint() const { return {int(std::ceil(_slotWidth * _data.bars.size())), kBoxHeight}; }

// The headroom of a fifth leaves space for the amount above the tallest bar. A largest total of
// 50000 gives 60000, which puts that bar's top at y 48 and its label box at y 30.
double StackedBarChartCanvas::maxY() const {
    const qint64 largest = _data.maxBarAmount();
    return largest <= 0 ? kStackedEmptyMaxY : std::ceil(double(largest) * 1.2);
}

// Box coordinates grow downwards: 0 lands on the foot at y 178 and maxY() on y 22.
double StackedBarChartCanvas::yOf(double value) const { return kBarTop + (1 - value / maxY()) * kBarBandHeight; }

QColor StackedBarChartCanvas::mutedColour() const { return SchemeColors::of(window()).onSurfaceVariant; }

// Stacks the leading categories in slice order and sums the others into one grey piece on top.
// With A and B leading, slices A 300, C 100, B 200, D 50 give A 0 to 300, B 300 to 500 and grey
// 500 to 650. A valid bar gets at least one piece, which paintBar() relies on.
QList<StackedBarChartCanvas::Segment> StackedBarChartCanvas::segments(int bar) const {
    QList<Segment> pieces;
    if (bar < 0 || bar >= _data.bars.size()) return pieces;
    double running = 0;
    double rest = 0;
    for (const StatsChartBarSlice& slice : _data.bars[bar].slices) {
        if (_topNames.contains(slice.categoryName)) {
            pieces.append({running, running + double(slice.amount), QColor::fromRgba(slice.color)});
            running += double(slice.amount);
        } else {
            rest += double(slice.amount);
        }
    }
    if (rest > 0) pieces.append({running, running + rest, QColor::fromRgba(kStatsChartFallbackGrey)});
    if (pieces.isEmpty()) pieces.append({0, kStackedPlaceholderAmount, row_painting::withAlpha(mutedColour(), 0.3)});
    return pieces;
}

// Centres the rod in its slot: with slots of 72, bar 2 has its centre at 180 and spans 170 to 190,
// or 168 to 192 when selected. An empty selection equals no index.
QRectF StackedBarChartCanvas::barRect(int bar) const {
    const double width = _selectedIndex == bar ? kSelectedBarWidth : kBarWidth;
    const double centre = (bar + 0.5) * _slotWidth;
    const double top = yOf(double(_data.bars.value(bar).total));
    return QRectF(centre - width / 2, top, width, kBarTop + kBarBandHeight - top);
}

// The box is a whole slot wide and starts 18 above the bar's final top. The empty rectangle for a
// missing or zero bar is what paintEvent() tests before drawing.
QRectF StackedBarChartCanvas::valueLabelBox(int bar) const {
    if (bar < 0 || bar >= _data.bars.size() || _data.bars[bar].total == 0) return {};
    const double height = QFontMetricsF(row_painting::pixelFont(9, QFont::DemiBold)).height();
    return QRectF(bar * _slotWidth, yOf(double(_data.bars[bar].total)) - kValueLabelLift, _slotWidth, height);
}

// Covers the full slot and bar band instead of the rod alone, so that a very low bar can still be
// hit.
QRectF StackedBarChartCanvas::tapAreaRect(int bar) const { return QRectF(bar * _slotWidth, kBarTop, _slotWidth, kBarBandHeight); }

QRectF StackedBarChartCanvas::bucketLabelBox(int bar) const {
    return QRectF(bar * _slotWidth, kBarTop + kBarBandHeight + 4, _slotWidth, kLabelBandHeight - 4);
}

QList<QPointF> StackedBarChartCanvas::topLinePoints() const {
    QList<QPointF> points;
    for (int i = 0; i < _data.bars.size(); ++i)
        if (_data.bars[i].total > 0) points.append({(i + 0.5) * _slotWidth, yOf(double(_data.bars[i].total))});
    return points;
}

// Two lines on the month axis, such as "3월" over "1,200", and a single line on the others, such as
// "3/10  1,200". tooltipRect() splits on the line break to find the height.
QString StackedBarChartCanvas::tooltipText(int bar) const {
    if (bar < 0 || bar >= _data.bars.size() || _data.bars[bar].total == 0) return {};
    const StatsChartBar& shown = _data.bars[bar];
    const QString amount = statsChartAmountText(shown.total);
    if (_data.axis == StatsChartAxis::month) {
        const QString month = QString::number(shown.bucket.start.date().month());
        return tr3(month + QStringLiteral("월"), month + QStringLiteral("月"), QStringLiteral("Month ") + month) +
               QLatin1Char('\n') + amount;
    }
    return statsChartBucketLabel(_data.axis, shown.bucket) + QStringLiteral("  ") + amount;
}

// Selection and tooltip differ: a bar with total 0 can be selected, but it gets no tooltip.
std::optional<int> StackedBarChartCanvas::tooltipBar() const {
    if (_selectedIndex && *_selectedIndex < _data.bars.size() && _data.bars[*_selectedIndex].total != 0) return _selectedIndex;
    return std::nullopt;
}

QRectF StackedBarChartCanvas::tooltipRect(int bar) const {
    const QFontMetricsF metrics(row_painting::pixelFont(12, QFont::Medium));
    const QStringList lines = tooltipText(bar).split(QLatin1Char('\n'));
    double textWidth = 0;
    for (const QString& line : lines) textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    // The 24 and 16 are the padding of 12 at each side and 8 above and below, which paintTooltip()
    // takes off again.
    const QSizeF size(textWidth + 24, metrics.height() * lines.size() + 16);
    // Centred on the bar, with the lower edge 8 above its top.
    QRectF box(QPointF((bar + 0.5) * _slotWidth - size.width() / 2, barRect(bar).top() - kStackedTooltipGap - size.height()),
               size);
    // Keeps the box inside the canvas. The inner max keeps the upper limit from falling below 0,
    // since std::clamp needs ordered bounds; a box wider than the canvas starts at 0.
    box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, width() - box.width())));
    box.moveTop(std::max(0.0, box.top()));
    return box;
}

// Finds the bar by dividing x by the slot width: x 150 with slots of 72 is bar 2. The bucket
// labels count as part of their bar, as y may go down to 202. Negative x is ruled out first
// because int() rounds towards zero and would turn -10 into bar 0.
void StackedBarChartCanvas::pointAt(const std::optional<QPointF>& point) {
    std::optional<int> bar;
    if (point && point->y() >= kBarTop && point->y() <= kBoxHeight && point->x() >= 0 && _slotWidth > 0) {
        const int index = int(point->x() / _slotWidth);
        if (index < _data.bars.size()) bar = index;
    }
    // Moves within one slot cause no repaint.
    if (bar == _selectedIndex) return;
    _selectedIndex = bar;
    update();
}

void StackedBarChartCanvas::tapBar(int bar) {
    if (bar < 0 || bar >= _data.bars.size() || _data.bars[bar].total == 0) return;
    if (_onBarTap) _onBarTap(_data.bars[bar]);
}

// Must run after _data and _slotWidth are up to date, as it takes the bar count, the totals and
// the places from them.
void StackedBarChartCanvas::rebuildTapAreas() {
    // An area belongs to its bar's index: a reload keeps those of the bars
    // that still have a total and only moves them.
    for (qsizetype i = _data.bars.size(); i < _tapAreas.size(); ++i) delete _tapAreas[i];
    // Shrinking only drops pointers, so the surplus strips are deleted first. New entries start as
    // null, meaning a bar without a strip.
    _tapAreas.resize(_data.bars.size(), nullptr);
    for (int i = 0; i < _data.bars.size(); ++i) {
        // A reference to the list's own entry, so that the assignments below change the list.
        QWidget*& area = _tapAreas[i];
        if (_data.bars[i].total == 0) {
            delete area;
            area = nullptr;
            continue;
        }
        if (!area) {
            area = new StackedBarTapArea(this, i);
            // A child made after its parent is on screen stays hidden until it is shown.
            area->show();
        }
        area->setGeometry(tapAreaRect(i).toAlignedRect());
    }
}

// Covers the places without a strip, such as bars with total 0 and the bucket labels.
void StackedBarChartCanvas::mouseMoveEvent(QMouseEvent* event) {
    pointAt(event->position());
    QWidget::mouseMoveEvent(event);
}

// Moving from the canvas onto a strip sends the canvas no leave event, so the selection is cleared
// only when the pointer leaves the whole chart.
void StackedBarChartCanvas::leaveEvent(QEvent* event) {
    pointAt(std::nullopt);
    QWidget::leaveEvent(event);
}

// Later steps cover earlier ones: bars, then the line, the texts and last the tooltip, which must
// lie on top.
void StackedBarChartCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < _data.bars.size(); ++i) paintBar(painter, i);
    paintTopLine(painter);

    const SchemeColors& scheme = SchemeColors::of(window());
    painter.setFont(row_painting::pixelFont(9, QFont::DemiBold));
    painter.setPen(scheme.onSurface);
    for (int i = 0; i < _data.bars.size(); ++i) {
        const QRectF box = valueLabelBox(i);
        if (box.isEmpty()) continue;
        // TextDontClip lets an amount wider than its slot be drawn in full.
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, statsChartAmountText(_data.bars[i].total));
    }
    painter.setFont(row_painting::pixelFont(10, QFont::Normal));
    painter.setPen(mutedColour());
    for (int i = 0; i < _data.bars.size(); ++i)
        painter.drawText(bucketLabelBox(i), Qt::AlignHCenter | Qt::AlignTop, statsChartBucketLabel(_data.axis, _data.bars[i].bucket));
    if (const std::optional<int> bar = tooltipBar()) paintTooltip(painter, *bar);
}

// Takes left edge and width from barRect() but the heights from shownPieces(), so that the bar
// follows a running animation.
void StackedBarChartCanvas::paintBar(QPainter& painter, int bar) const {
    const QRectF rod = barRect(bar);
    const QList<PaintedPiece> pieces = shownPieces(bar);
    // Only the top piece carries the rounded corners: the pieces below are
    // plain rectangles, which keeps a repaint of many bars cheap.
    for (int i = 0; i + 1 < pieces.size(); ++i)
        painter.fillRect(QRectF(rod.left(), pieces[i].top, rod.width(), pieces[i].bottom - pieces[i].top), pieces[i].colour);
    const PaintedPiece& last = pieces.constLast();
    const double top = last.top;
    const double height = last.bottom - top;
    // The radius is at most half the height: a piece 6 high gets 3, not 4.
    const double radius = std::min<double>(kStackedBarRadius, height / 2);
    QPainterPath piece;
    // The rounded shape and the rectangle that squares off its lower corners overlap. The default
    // odd-even rule would leave their common area unfilled.
    piece.setFillRule(Qt::WindingFill);
    piece.addRoundedRect(QRectF(rod.left(), top, rod.width(), height), radius, radius);
    piece.addRect(QRectF(rod.left(), top + height / 2, rod.width(), height / 2));
    painter.fillPath(piece, last.colour);
}

void StackedBarChartCanvas::paintTopLine(QPainter& painter) const {
    const QList<QPointF> points = topLinePoints();
    if (points.size() < 2) return;
    const QColor colour = row_painting::withAlpha(SchemeColors::of(window()).primary, 0.4);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(points.constData(), int(points.size()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const QPointF& point : points) painter.drawEllipse(point, 3, 3);
}

// Has to use the same font and padding as tooltipRect(), which measured the box for this text.
void StackedBarChartCanvas::paintTooltip(QPainter& painter, int bar) const {
    const SchemeColors& scheme = SchemeColors::of(window());
    const QRectF box = tooltipRect(bar);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    painter.fillPath(path, scheme.inverseSurface);
    painter.setFont(row_painting::pixelFont(12, QFont::Medium));
    painter.setPen(scheme.onInverseSurface);
    painter.drawText(box.adjusted(12, 8, -12, -8), Qt::AlignCenter, tooltipText(bar));
}

}  // namespace quillet
