/*
 * Draws two lines of daily amounts and lets the pointer or the arrow keys pick a day. Day lists
 * are turned into spots, with the day index as x and the amount as y, and a common top value
 * scales both lines. One mapping from spot to pixel serves painting, hit testing and the
 * keyboard's tooltip, so what is drawn and what reacts stay in the same place. New data replaces
 * days, spots and top together and drops any half-finished click or keyboard position.
 */
#include "features/stats/presentation/widgets/daily_trend_line_canvas.h"

#include "core/currency/currency_formatter.h"
#include "features/stats/presentation/monthly_chart_figures.h"
#include "theme/app_colors.h"
#include "widgets/row_painting.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace quillet {

namespace {

// Space around the plot: the left strip holds the amounts and the bottom strip the day numbers.
constexpr double kTrendCanvasLeft = 44;
constexpr double kTrendCanvasBottom = 22;
constexpr double kTrendCanvasTop = 8;
constexpr double kTrendCanvasRight = 8;

}  // namespace

// Members are initialised in the order the class declares them. The spots read the day lists and
// _top reads the spots, so the declarations must keep that order.
DailyTrendLineCanvas::DailyTrendLineCanvas(QList<DailyTrendData> current, QList<DailyTrendData> previous, bool cumulative,
                                           std::shared_ptr<const CurrencyFormatter> formatter, std::function<void(int)> onOpenDay,
                                           QWidget* parent)
    : QWidget(parent),
      _currentDays(std::move(current)),
      _previousDays(std::move(previous)),
      _current(dailyTrendSpots(_currentDays, cumulative)),
      _previous(dailyTrendSpots(_previousDays, cumulative)),
      _top(dailyTrendTop(_current, _previous)),
      _formatter(std::move(formatter)),
      _onOpenDay(std::move(onOpenDay)) {
    setObjectName(QStringLiteral("daily_trend_canvas"));
    setMouseTracking(true);
    // Tab and a click both give the canvas the keyboard, which the arrow keys and the focus marker
    // depend on.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(180);
}

void DailyTrendLineCanvas::setDays(QList<DailyTrendData> current, QList<DailyTrendData> previous, bool cumulative,
                                   std::shared_ptr<const CurrencyFormatter> formatter) {
    // Same order as in the constructor: days, then spots, then top, each computed from the one
    // before.
    _currentDays = std::move(current);
    _previousDays = std::move(previous);
    _current = dailyTrendSpots(_currentDays, cumulative);
    _previous = dailyTrendSpots(_previousDays, cumulative);
    _top = dailyTrendTop(_current, _previous);
    _formatter = std::move(formatter);
    // A press begun on the old days must not open a new one on release, and the old focus index
    // may lie beyond the new list.
    _pressed = false;
    _focused = -1;
    update();
}

// At 520 by 240 the plot starts at (44, 8) and measures 468 by 210. A widget smaller than its
// margins gets an empty plot and not a negative one.
QRectF DailyTrendLineCanvas::plotRect() const {
    return QRectF(kTrendCanvasLeft, kTrendCanvasTop, std::max(0.0, width() - kTrendCanvasLeft - kTrendCanvasRight),
                  std::max(0.0, height() - kTrendCanvasTop - kTrendCanvasBottom));
}

// Both lines use the current month's span, so equal day indexes stand one above the other. With 31
// days and the plot 468 by 210, a spot at x 15 and half of _top lands at (278, 113). The span is
// at least 1, which avoids dividing by zero for a single day. Amounts above _top are held at the
// upper edge, and an index without a spot is placed on the baseline.
QPointF DailyTrendLineCanvas::pointPosition(bool previous, int index) const {
    const QList<QPointF>& spots = previous ? _previous : _current;
    const QRectF plot = plotRect();
    const double span = std::max(1.0, double(_current.size() - 1));
    const QPointF spot = index >= 0 && index < spots.size() ? spots[index] : QPointF(index, 0);
    return {plot.left() + plot.width() * spot.x() / span, plot.bottom() - plot.height() * std::min(1.0, spot.y() / _top)};
}

// Only the inner quarters are labelled: a top of 100 gives 25, 50 and 75. The text drops
// fractions, but the value keeps them for placing the line.
QList<std::pair<double, QString>> DailyTrendLineCanvas::leftLabels() const {
    QList<std::pair<double, QString>> labels;
    for (int quarter = 1; quarter < 4; ++quarter) {
        const double value = gridInterval() * quarter;
        labels.append({value, compactAmountText(qint64(value))});
    }
    return labels;
}

QList<std::pair<int, QString>> DailyTrendLineCanvas::bottomLabels() const {
    QList<std::pair<int, QString>> labels;
    // Steps through indexes 0, 5, 10 and so on; in a list that starts on the 1st these read 1, 6,
    // 11.
    for (int index = 0; index < _currentDays.size(); index += 5)
        labels.append({index, QString::number(_currentDays[index].date.date().day())});
    return labels;
}

// Returns at most one point per line, the nearest within the radius. A distance of exactly 14
// still counts, and of two equally near points the later day is taken. The solid line is searched
// first, and mouseReleaseEvent relies on that order.
QList<DailyTrendLineCanvas::Touch> DailyTrendLineCanvas::touchedAt(const QPointF& position) const {
    QList<Touch> touches;
    for (const bool previous : {false, true}) {
        const QList<QPointF>& spots = previous ? _previous : _current;
        int nearest = -1;
        double best = kTouchRadius;
        for (int i = 0; i < spots.size(); ++i) {
            const double distance = QLineF(pointPosition(previous, i), position).length();
            if (distance <= best) {
                best = distance;
                nearest = i;
            }
        }
        if (nearest >= 0) touches.append({previous, nearest});
    }
    return touches;
}

// Gives one line per touch in the same order, which event() needs to match colours to lines.
QStringList DailyTrendLineCanvas::tooltipLines(const QList<Touch>& touches) const {
    QStringList lines;
    for (const Touch& touch : touches) {
        const QList<DailyTrendData>& series = touch.previous ? _previousDays : _currentDays;
        const QList<QPointF>& spots = touch.previous ? _previous : _current;
        const QString label = touch.index >= 0 && touch.index < series.size() ? monthDayText(series[touch.index].date.date())
                                                                                : QString::number(touch.index);
        // The figure is taken from the spot and not from the day, so in cumulative mode it is the
        // running total. Fractions are dropped.
        const qint64 amount = touch.index < spots.size() ? qint64(spots[touch.index].y()) : 0;
        lines << label + QStringLiteral(": ") + (_formatter ? _formatter->format(amount) : QString::number(amount));
    }
    return lines;
}

bool DailyTrendLineCanvas::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QList<Touch> touches = touchedAt(help->pos());
        if (touches.isEmpty()) {
            QToolTip::hideText();
            return true;
        }
        const QStringList lines = tooltipLines(touches);
        QStringList shown;
        for (int i = 0; i < lines.size(); ++i) {
            const QColor colour = touches[i].previous ? row_painting::withAlpha(AppColors::of(this).labelMuted, 0.7)
                                                      : AppColors::of(this).textPrimary;
            // The tooltip is rich text because each line has its own colour, so the text itself is
            // escaped to be shown literally.
            shown << QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour.name(QColor::HexArgb), lines[i].toHtmlEscaped());
        }
        QToolTip::showText(help->globalPos(), shown.join(QStringLiteral("<br>")), this);
        return true;
    }
    return QWidget::event(event);
}

void DailyTrendLineCanvas::mousePressEvent(QMouseEvent* event) {
    // Pressing any other button clears the flag, so a right press during a left one cancels the
    // click.
    _pressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void DailyTrendLineCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // The flag is cleared whatever follows, so one press can open at most one day.
    const bool pressed = std::exchange(_pressed, false);
    if (!pressed || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const QList<Touch> touches = touchedAt(event->position());
    if (touches.isEmpty()) return;
    // The solid line's point wins; a dashed one alone still opens the shown month's day.
    const Touch chosen = touches.first();
    const int index = int(touches.first().previous ? _previous[chosen.index].x() : _current[chosen.index].x());
    // An index beyond the shown month, such as 30 when it has 28 days, opens nothing.
    if (index < 0 || index >= _currentDays.size() || !_onOpenDay) return;
    _onOpenDay(index);
}

// The first arrow key, left or right, goes to day 0; after that the focus stops at both ends
// without wrapping. Enter and Space return before the tooltip and do nothing until a day is
// focused. Without days, and for other keys, the base class handles the event.
void DailyTrendLineCanvas::keyPressEvent(QKeyEvent* event) {
    const int count = int(_currentDays.size());
    if (count == 0) return QWidget::keyPressEvent(event);
    switch (event->key()) {
        case Qt::Key_Left: _focused = _focused < 0 ? 0 : std::max(0, _focused - 1); break;
        case Qt::Key_Right: _focused = _focused < 0 ? 0 : std::min(count - 1, _focused + 1); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (_focused >= 0 && _onOpenDay) _onOpenDay(_focused);
            return;
        default: return QWidget::keyPressEvent(event);
    }
    // The focused day's figures where the pointer's tooltip would stand.
    const QPointF at = pointPosition(false, _focused);
    QToolTip::showText(mapToGlobal(at.toPoint()), tooltipLines({{false, _focused}}).join(QLatin1Char('\n')), this);
    update();
}

// Paints from back to front: grid and labels, dashed line, filled area, solid line, focus marker.
void DailyTrendLineCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colours = AppColors::of(this);
    const QRectF plot = plotRect();

    painter.setFont(row_painting::pixelFont(10));
    for (const auto& [value, text] : leftLabels()) {
        // The same scaling as in pointPosition, so a grid line meets the points of its value.
        const double y = plot.bottom() - plot.height() * value / _top;
        painter.setPen(QPen(row_painting::withAlpha(colours.divider, 0.8), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(colours.labelMuted);
        painter.drawText(QRectF(0, y - 8, kTrendCanvasLeft - 6, 16), Qt::AlignRight | Qt::AlignVCenter, text);
    }
    // The day numbers are drawn with the muted pen left by the last pass of the loop above, which
    // always has three labels.
    for (const auto& [index, text] : bottomLabels()) {
        const QPointF at = pointPosition(false, index);
        painter.drawText(QRectF(at.x() - 16, plot.bottom() + 4, 32, kTrendCanvasBottom - 4), Qt::AlignCenter, text);
    }

    const auto lineOf = [this](bool previous) {
        QPainterPath path;
        const QList<QPointF>& spots = previous ? _previous : _current;
        for (int i = 0; i < spots.size(); ++i) {
            if (i == 0) path.moveTo(pointPosition(previous, i));
            else path.lineTo(pointPosition(previous, i));
        }
        return path;
    };
    if (!_previous.isEmpty()) {
        QPen dashed(row_painting::withAlpha(colours.labelMuted, 0.5), 1.5);
        dashed.setStyle(Qt::DashLine);
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(lineOf(true));
    }
    if (!_current.isEmpty()) {
        const QPainterPath line = lineOf(false);
        QPainterPath area = line;
        // Drops from the last point to the baseline and runs back below the first, closing the
        // shape under the line.
        area.lineTo(pointPosition(false, int(_current.size()) - 1).x(), plot.bottom());
        area.lineTo(pointPosition(false, 0).x(), plot.bottom());
        area.closeSubpath();
        // The area is filled without a pen and the line stroked separately; one outlined shape
        // would also draw the sides and the baseline.
        painter.setPen(Qt::NoPen);
        painter.setBrush(row_painting::withAlpha(AppColors::primary, 0.12));
        painter.drawPath(area);
        painter.setPen(QPen(AppColors::primary, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(line);
        // The marker shows only while the canvas has the keyboard; _focused itself is kept when
        // the focus leaves.
        if (hasFocus() && _focused >= 0 && _focused < _current.size()) {
            painter.setPen(QPen(colours.surface, 2));
            painter.setBrush(AppColors::primary);
            painter.drawEllipse(pointPosition(false, _focused), 5, 5);
        }
    }
}

}  // namespace quillet
