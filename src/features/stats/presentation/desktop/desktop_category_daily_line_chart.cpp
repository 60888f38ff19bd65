/*
 * Draws daily amounts as a line over a tinted area and shows the day and amount of the point near
 * the pointer. plotArea(), axisTop() and pointAt() turn an index and amount into a position;
 * painting and pointer handling both use them, so the tooltip matches the drawn points. _hovered
 * holds the index whose tooltip is up, or -1, and is reset when the days change or the pointer
 * leaves.
 */
#include "features/stats/presentation/desktop/desktop_category_daily_line_chart.h"

#include "core/currency/currency_formatter.h"
#include "theme/scheme_colors.h"
#include "widgets/row_painting.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

constexpr qreal kDailyLineBottomTitles = 30;
// Measured along x only, so a point answers over the full height of the chart.
constexpr qreal kDailyLineTouchDistance = 10;

QString dailyLineDayText(const QDateTime& date) { return QLocale().toString(date.date(), QStringLiteral("M/d")); }

}  // namespace

DesktopCategoryDailyLineChart::DesktopCategoryDailyLineChart(QList<DailyAmount> days,
                                                             std::shared_ptr<const CurrencyFormatter> formatter, QWidget* parent)
    : QWidget(parent), _days(std::move(days)), _formatter(std::move(formatter)) {
    setObjectName(QStringLiteral("category_daily_chart"));
    setFixedHeight(280);
    // Without tracking, move events would come only while a button is held, and plain hovering
    // would show no tooltip.
    setMouseTracking(true);
}

void DesktopCategoryDailyLineChart::setDays(QList<DailyAmount> days, std::shared_ptr<const CurrencyFormatter> formatter) {
    _days = std::move(days);
    _formatter = std::move(formatter);
    // _hovered is an index into the old list. Left as it was, it could equal the index found next,
    // and the tooltip for the new day would not appear.
    if (_hovered >= 0) QToolTip::hideText();
    _hovered = -1;
    update();
}

int DesktopCategoryDailyLineChart::labelStep() const {
    const qsizetype count = _days.size();
    if (count <= 7) return 1;
    if (count <= 14) return 2;
    if (count <= 21) return 3;
    return 5;
}

// A largest day of 10000 gives steps of 2500. The 1.0 for days without spending keeps the step
// above 0, without which the grid loop in paintEvent() would not end.
double DesktopCategoryDailyLineChart::gridInterval() const {
    qint64 largest = 0;
    for (const DailyAmount& day : _days) largest = std::max(largest, day.amount);
    return largest > 0 ? double(largest) / 4.0 : 1.0;
}

QStringList DesktopCategoryDailyLineChart::bottomTitles() const {
    QStringList titles;
    // With 30 days the step is 5, so indexes 0, 5, 10, 15, 20 and 25 get a date and the rest an
    // empty string that keeps the indexes aligned.
    for (int i = 0; i < _days.size(); ++i) titles << (i % labelStep() == 0 ? dailyLineDayText(_days[i].date) : QString());
    return titles;
}

QString DesktopCategoryDailyLineChart::tooltipText(int index) const {
    if (index < 0 || index >= _days.size()) return {};
    return dailyLineDayText(_days[index].date) + QStringLiteral("\n") + _formatter->format(_days[index].amount);
}

// At 600 × 280 the area is 560 wide and 280 - 16 - 30 = 234 high, from y 8 to 242, with the dates
// below it. The maximum with 0 keeps a very narrow widget from getting a negative width.
QRectF DesktopCategoryDailyLineChart::plotArea() const {
    // Room at the sides for the first and last date under the axis.
    return QRectF(20, 8, std::max(0, width() - 40), std::max<qreal>(0, height() - 16 - kDailyLineBottomTitles));
}

double DesktopCategoryDailyLineChart::axisTop() const {
    // The range follows the data; a flat line at 0 still gets one grid step.
    qint64 largest = 0;
    for (const DailyAmount& day : _days) largest = std::max(largest, day.amount);
    return largest > 0 ? double(largest) : gridInterval();
}

// top must be above 0, which axisTop() ensures. In an area from x 20, 560 wide, index 3 of 7 days
// lies at 20 + 560 * 3 / 6 = 300. A single day is centred, since size - 1 would divide by 0.
QPointF DesktopCategoryDailyLineChart::pointAt(int index, const QRectF& area, double top) const {
    const qreal x = _days.size() > 1 ? area.left() + area.width() * index / qreal(_days.size() - 1) : area.center().x();
    const qreal y = area.bottom() - area.height() * (double(_days[index].amount) / top);
    return {x, y};
}

void DesktopCategoryDailyLineChart::paintEvent(QPaintEvent*) {
    if (_days.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SchemeColors& scheme = SchemeColors::of(this);
    const QRectF area = plotArea();
    const double top = axisTop();
    const double interval = gridInterval();
    painter.setPen(QPen(row_painting::withAlpha(scheme.outlineVariant, 0.3), 1));
    // A largest day of 10000 draws lines at 0, 2500, 5000, 7500 and 10000; without spending, at 0
    // and 1. The small tolerance keeps the top line should the summed steps end slightly above
    // top.
    for (double value = 0; value <= top + 1e-9; value += interval) {
        const qreal y = area.bottom() - area.height() * (value / top);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }

    QPainterPath line;
    for (int i = 0; i < _days.size(); ++i) {
        const QPointF point = pointAt(i, area, top);
        if (i == 0) line.moveTo(point);
        else line.lineTo(point);
    }
    // The area is a copy closed along the baseline, so the line path stays open and its stroke
    // does not run down the sides.
    QPainterPath fill = line;
    fill.lineTo(pointAt(int(_days.size()) - 1, area, top).x(), area.bottom());
    fill.lineTo(pointAt(0, area, top).x(), area.bottom());
    fill.closeSubpath();
    painter.fillPath(fill, row_painting::withAlpha(scheme.primary, 0.1));
    QPen pen(scheme.primary, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawPath(line);
    if (showsDots()) {
        painter.setPen(QPen(scheme.surface, 1));
        // Set only after drawPath(), which would otherwise fill the open line with this brush too.
        painter.setBrush(scheme.primary);
        for (int i = 0; i < _days.size(); ++i) painter.drawEllipse(pointAt(i, area, top), 3, 3);
    }

    QFont small = font();
    small.setPixelSize(12);
    painter.setFont(small);
    painter.setPen(scheme.onSurfaceVariant);
    const QStringList titles = bottomTitles();
    for (int i = 0; i < titles.size(); ++i) {
        if (titles[i].isEmpty()) continue;
        const qreal x = pointAt(i, area, top).x();
        painter.drawText(QRectF(x - 30, area.bottom() + 8, 60, kDailyLineBottomTitles - 8), Qt::AlignHCenter | Qt::AlignTop, titles[i]);
    }
}

void DesktopCategoryDailyLineChart::mouseMoveEvent(QMouseEvent* event) {
    const QRectF area = plotArea();
    const double top = axisTop();
    int nearest = -1;
    // best shrinks with each closer point, so the nearest within 10 pixels wins; at equal distance
    // the later day does. If none is near enough, nearest stays -1 and the tooltip is hidden.
    qreal best = kDailyLineTouchDistance;
    for (int i = 0; i < _days.size(); ++i) {
        const qreal distance = std::abs(pointAt(i, area, top).x() - event->position().x());
        if (distance <= best) {
            best = distance;
            nearest = i;
        }
    }
    if (nearest != _hovered) {
        _hovered = nearest;
        if (nearest < 0) QToolTip::hideText();
        else QToolTip::showText(event->globalPosition().toPoint(), tooltipText(nearest), this);
    }
    QWidget::mouseMoveEvent(event);
}

void DesktopCategoryDailyLineChart::leaveEvent(QEvent* event) {
    // Forgetting the point lets its tooltip show again when the pointer comes back to the same
    // place.
    _hovered = -1;
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}

}  // namespace quillet
