/*
 * Paints a month's days as a seven-column grid of coloured squares with a legend, and turns clicks
 * and keys into search routes. heatmapGridSpan() makes a date span of the day list, and the model
 * built from both tells painting, tooltips, hit tests and keys which date and amount a cell holds.
 * heightForWidth(), cellRect() and legendTop() share cellSideFor() and headerHeight(), so the
 * reserved height and the drawn content agree. _days and _model must be replaced together, as
 * setMonth() does.
 */
#include "features/stats/presentation/widgets/heatmap_grid.h"

#include "core/currency/currency_formatter.h"
#include "features/stats/domain/calendar_month_cycle.h"
#include "features/stats/presentation/monthly_chart_figures.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "theme/app_colors.h"
#include "widgets/row_painting.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace quillet {

namespace {

constexpr int kHeatmapGridHeaderGap = 6;
constexpr int kHeatmapGridLegendGap = 12;
const QColor kHeatmapGridDarkNumber = QColor::fromRgba(0xFF1E1E1E);

QString heatmapGridFewText() { return tr3(QStringLiteral("적음"), QStringLiteral("少ない"), QStringLiteral("Less")); }
QString heatmapGridManyText() { return tr3(QStringLiteral("많음"), QStringLiteral("多い"), QStringLiteral("More")); }

// A non-empty list decides the span alone; year and month count only without one. Just the first
// date and the list's length are read, so the list must hold one entry per consecutive day: 30
// entries from 1 April give 1 to 30 April.
BudgetCycle heatmapGridSpan(int year, int month, const QList<DailyTrendData>& days) {
    if (days.isEmpty()) return calendarMonthCycle(year, month);
    const QDate first = days.first().date.date();
    const QDate last = first.addDays(days.size() - 1);
    return BudgetCycle{first.startOfDay(), last.startOfDay(), first.day(), false};
}

}  // namespace

// The model is built from the member _days, since the parameter has already been moved from; this
// relies on _days being declared before _model in the class.
HeatmapGrid::HeatmapGrid(int year, int month, QList<DailyTrendData> days, std::shared_ptr<const CurrencyFormatter> formatter,
                         std::function<void(const QString&)> openRoute, QWidget* parent)
    : QWidget(parent),
      _days(std::move(days)),
      _formatter(std::move(formatter)),
      _openRoute(std::move(openRoute)),
      _model(CycleHeatmapGridModel::of(heatmapGridSpan(year, month, _days), _days)) {
    setObjectName(QStringLiteral("daily_heatmap_grid"));
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not follow a plain hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HeatmapGrid::setMonth(int year, int month, QList<DailyTrendData> days, std::shared_ptr<const CurrencyFormatter> formatter) {
    const int rows = _model.rowCount;
    _days = std::move(days);
    _formatter = std::move(formatter);
    _model = CycleHeatmapGridModel::of(heatmapGridSpan(year, month, _days), _days);
    _pressed = QDate();
    _focused = QDate();
    // The height follows the number of week rows.
    if (_model.rowCount != rows) updateGeometry();
    update();
}

int HeatmapGrid::cellSideFor(int width) const {
    const int column = (width - kWeekLabelWidth) / 7;
    // At width 308 a column is (308 - 28) / 7 = 40, which leaves a square of 36 after the gap. At
    // 420 the column is 56 and the square stops at 40; the floor of 8 keeps it positive in a very
    // narrow widget.
    return std::clamp(column - kCellGap, 8, kMaxCellSide);
}

int HeatmapGrid::headerHeight() const { return QFontMetrics(row_painting::pixelFont(11)).height() + kHeatmapGridHeaderGap; }

int HeatmapGrid::heightForWidth(int width) const {
    const int side = cellSideFor(width);
    // The final 4 is room for the legend's text boxes, which reach 4 below its squares. Five rows
    // at width 420 need the header plus 5 * 44 + 12 + 12 + 4 = 248.
    return headerHeight() + _model.rowCount * (side + kCellGap) + kHeatmapGridLegendGap + kLegendCellSide + 4;
}

QSize HeatmapGrid::sizeHint() const { return {420, heightForWidth(420)}; }

int HeatmapGrid::legendTop() const {
    const int side = cellSideFor(width());
    return headerHeight() + _model.rowCount * (side + kCellGap) + kHeatmapGridLegendGap;
}

QRect HeatmapGrid::cellRect(int row, int column) const {
    const int side = cellSideFor(width());
    // Columns are placed in fractions, so the remainder of the division by 7 spreads over the row
    // instead of gathering at the right. At width 420 the square of 40 is centred in a column of
    // 56: column 0 starts at 28 + 8 = 36, column 1 at 92.
    const double columnWidth = double(width() - kWeekLabelWidth) / 7.0;
    const int left = kWeekLabelWidth + int(columnWidth * column + (columnWidth - side) / 2.0);
    return QRect(left, headerHeight() + row * (side + kCellGap), side, side);
}

// Tests the squares through cellRect(), so a point in a gap, the headings or the legend gives an
// invalid date, as a blank cell does.
QDate HeatmapGrid::dateAt(const QPoint& point) const {
    for (int row = 0; row < _model.rowCount; ++row)
        for (int column = 0; column < 7; ++column)
            if (cellRect(row, column).contains(point)) return dateAt(row, column);
    return {};
}

QColor HeatmapGrid::emptyColour() const { return AppColors::of(this).divider; }

QColor HeatmapGrid::cellColour(const QDate& day) const {
    return cycleHeatmapCellColour(_model.amountOn(day), _model.maximum, _model.average, true, emptyColour());
}

QColor HeatmapGrid::numberColour(const QDate& day) const {
    const AppColors& colours = AppColors::of(this);
    // Strictly above the average: with an average of 1000, a day of 1000 keeps the muted number
    // and 1001 changes it. An average of 0 leaves the numbers muted.
    if (_model.average > 0 && double(_model.amountOn(day)) > _model.average)
        return colours.isDark ? kHeatmapGridDarkNumber : QColor(Qt::white);
    return colours.labelMuted;
}

QString HeatmapGrid::tooltipText(const QDate& day) const {
    return monthDayText(day) + QStringLiteral(": ") + (_formatter ? _formatter->format(_model.amountOn(day)) : QString());
}

QString HeatmapGrid::routeFor(const QDate& day) const {
    // Month and day go in without padding: 5 March 2024 gives year=2024&month=3&day=5.
    return QStringLiteral("/expense/search?autoFocus=false&year=%1&month=%2&day=%3").arg(day.year()).arg(day.month()).arg(day.day());
}

QList<QColor> HeatmapGrid::legendColours() const {
    return {emptyColour(), cycleHeatmapHeatColour(20), cycleHeatmapHeatColour(50), cycleHeatmapHeatColour(100),
            cycleHeatmapOverspendColour()};
}

QRect HeatmapGrid::legendCellRect(int index) const {
    const QFontMetrics metrics(row_painting::pixelFont(10));
    // Five squares and four gaps of 3 make 72; the five must match the length of legendColours().
    // Squares and words, 6 apart, are centred as one group, so the squares shift with the length
    // of the translated words.
    const int cells = 5 * kLegendCellSide + 4 * 3;
    const int total = metrics.horizontalAdvance(heatmapGridFewText()) + 6 + cells + 6 + metrics.horizontalAdvance(heatmapGridManyText());
    const int left = (width() - total) / 2 + metrics.horizontalAdvance(heatmapGridFewText()) + 6;
    return QRect(left + index * (kLegendCellSide + 3), legendTop(), kLegendCellSide, kLegendCellSide);
}

bool HeatmapGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QDate day = dateAt(help->pos());
        if (day.isValid()) QToolTip::showText(help->globalPos(), tooltipText(day), this);
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void HeatmapGrid::mouseMoveEvent(QMouseEvent* event) {
    setCursor(dateAt(event->position().toPoint()).isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void HeatmapGrid::mousePressEvent(QMouseEvent* event) {
    // Pressing another button drops the remembered day, which cancels a left click still in
    // progress.
    _pressed = event->button() == Qt::LeftButton ? dateAt(event->position().toPoint()) : QDate();
    QWidget::mousePressEvent(event);
}

void HeatmapGrid::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared before the callback runs, so no press is left over whatever it does. The release
    // must fall on the pressed day; dragging off it cancels.
    const QDate pressed = std::exchange(_pressed, QDate());
    if (event->button() == Qt::LeftButton && pressed.isValid() && dateAt(event->position().toPoint()) == pressed && _openRoute)
        _openRoute(routeFor(pressed));
    QWidget::mouseReleaseEvent(event);
}

void HeatmapGrid::keyPressEvent(QKeyEvent* event) {
    const QDate first = _model.firstDay;
    const QDate last = first.addDays(_model.dayCount - 1);
    if (_model.dayCount <= 0) return QWidget::keyPressEvent(event);
    // The first key only places the keyboard, on today or, when today lies outside the span, on
    // the first day. Enter, Return and Space go on to open that day at once.
    if (!_focused.isValid()) {
        const QDate today = Clock::current().today();
        _focused = today >= first && today <= last ? today : first;
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter && event->key() != Qt::Key_Space) {
            update();
            return;
        }
    }
    int step = 0;
    switch (event->key()) {
        case Qt::Key_Left: step = -1; break;
        case Qt::Key_Right: step = 1; break;
        case Qt::Key_Up: step = -7; break;
        case Qt::Key_Down: step = 7; break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (_openRoute) _openRoute(routeFor(_focused));
            return;
        default: return QWidget::keyPressEvent(event);
    }
    const QDate next = _focused.addDays(step);
    // A step out of the span is dropped rather than clamped: in a 30-day month, Down on the 25th
    // stays put.
    if (next >= first && next <= last) _focused = next;
    update();
}

void HeatmapGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colours = AppColors::of(this);
    const QColor accent = AppColors::primary;

    painter.setFont(row_painting::pixelFont(11));
    painter.setPen(colours.labelMuted);
    for (int column = 0; column < 7; ++column) {
        const QRect cell = cellRect(0, column);
        painter.drawText(QRect(cell.left(), 0, cell.width(), headerHeight() - kHeatmapGridHeaderGap), Qt::AlignCenter,
                         monthlyChartWeekdayLabel(column));
    }

    const QDate today = Clock::current().today();
    const QFont plain = row_painting::pixelFont(11);
    const QFont bold = row_painting::pixelFont(11, QFont::Bold);
    for (int row = 0; row < _model.rowCount; ++row) {
        const QRect first = cellRect(row, 0);
        painter.setFont(row_painting::pixelFont(10));
        painter.setPen(colours.labelMuted);
        painter.drawText(QRect(0, first.top(), kWeekLabelWidth - 4, first.height()), Qt::AlignLeft | Qt::AlignVCenter, weekLabel(row));
        for (int column = 0; column < 7; ++column) {
            const QRectF cell = QRectF(cellRect(row, column)).adjusted(0.5, 0.5, -0.5, -0.5);
            const QDate day = dateAt(row, column);
            // Reset for each cell, because the previous one left its text or focus pen set and
            // that would outline this square.
            painter.setPen(Qt::NoPen);
            painter.setBrush(day.isValid() ? cellColour(day) : emptyColour());
            if (!day.isValid()) {
                painter.drawRoundedRect(cell, 4, 4);
                continue;
            }
            if (day == today) painter.setPen(QPen(accent, 2));
            painter.drawRoundedRect(cell, 4, 4);
            painter.setFont(day == today ? bold : plain);
            painter.setPen(numberColour(day));
            painter.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
            if (hasFocus() && day == _focused) {
                painter.setPen(QPen(colours.textPrimary, 1, Qt::DotLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(cell.adjusted(-2, -2, 2, 2), 5, 5);
            }
        }
    }

    painter.setFont(row_painting::pixelFont(10));
    painter.setPen(colours.labelMuted);
    const QList<QColor> legend = legendColours();
    const QRect firstCell = legendCellRect(0);
    const QRect lastCell = legendCellRect(int(legend.size()) - 1);
    painter.drawText(QRect(0, firstCell.top() - 4, firstCell.left() - 6, kLegendCellSide + 8), Qt::AlignRight | Qt::AlignVCenter,
                     heatmapGridFewText());
    // QRect::right() is the last pixel inside, one less than left plus width, so 7 here leaves the
    // same gap of 6 as before the first square.
    painter.drawText(QRect(lastCell.right() + 7, firstCell.top() - 4, width(), kLegendCellSide + 8), Qt::AlignLeft | Qt::AlignVCenter,
                     heatmapGridManyText());
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < legend.size(); ++i) {
        painter.setBrush(legend[i]);
        painter.drawRoundedRect(QRectF(legendCellRect(i)), 2, 2);
    }
}

}  // namespace quillet
