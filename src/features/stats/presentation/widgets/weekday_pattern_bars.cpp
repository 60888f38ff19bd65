/*
 * Paints average spending as seven weekday columns and shows a column's figure as a tooltip.
 * Painting and hit testing both start from the same plot rectangle, worked out from the current
 * widget size on each call, so a resize leaves no stored geometry to refresh. A tooltip request
 * goes from the event handler through the hit test to the text of the column found. New figures
 * replace the pattern and its formatter together and queue a repaint.
 */
#include "features/stats/presentation/widgets/weekday_pattern_bars.h"

#include "core/currency/currency_formatter.h"
#include "theme/app_colors.h"
#include "widgets/row_painting.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace quillet {

namespace {

constexpr double kWeekdayBarsLabelHeight = 22;
constexpr double kWeekdayBarsTopGap = 8;

}  // namespace

WeekdayPatternBars::WeekdayPatternBars(WeekdayPattern pattern, std::shared_ptr<const CurrencyFormatter> formatter, QWidget* parent)
    : QWidget(parent), _pattern(pattern), _formatter(std::move(formatter)) {
    setObjectName(QStringLiteral("weekday_pattern_bars"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(160);
}

void WeekdayPatternBars::setPattern(const WeekdayPattern& pattern, std::shared_ptr<const CurrencyFormatter> formatter) {
    _pattern = pattern;
    _formatter = std::move(formatter);
    update();
}

QRectF WeekdayPatternBars::plotRect() const {
    // At a height of 200 the plot runs from y 8 to y 178, which leaves 22 px for the names; below
    // a height of 30 it is empty rather than negative.
    return QRectF(0, kWeekdayBarsTopGap, width(), std::max(0.0, height() - kWeekdayBarsTopGap - kWeekdayBarsLabelHeight));
}

double WeekdayPatternBars::columnWidth() const { return plotRect().width() / 7.0; }

QRectF WeekdayPatternBars::barRect(int index) const {
    const QRectF plot = plotRect();
    const double column = columnWidth();
    // A widget 360 px wide has columns of about 51.4 px, so the bar is held at 28; at 200 px the
    // columns are about 28.6 and the bar about 17.1.
    const double barWidth = std::min(28.0, column * 0.6);
    const double heightOfBar = plot.height() * std::clamp(_pattern.averages[size_t(index)] / _pattern.top, 0.0, 1.0);
    const double left = plot.left() + column * index + (column - barWidth) / 2.0;
    return QRectF(left, plot.bottom() - heightOfBar, barWidth, heightOfBar);
}

QColor WeekdayPatternBars::barColour(int index) const {
    return index == _pattern.peakIndex ? AppColors::primary : row_painting::withAlpha(AppColors::primary, 0.3);
}

QRectF WeekdayPatternBars::labelRect(int index) const {
    const QRectF plot = plotRect();
    return QRectF(plot.left() + columnWidth() * index, plot.bottom() + 4, columnWidth(), kWeekdayBarsLabelHeight - 4);
}

int WeekdayPatternBars::barAt(const QPointF& point) const {
    const QRectF plot = plotRect();
    // The strip of names counts as part of the column above it. The width test keeps the division
    // below from dividing by zero.
    if (point.y() < plot.top() || point.y() > plot.bottom() + kWeekdayBarsLabelHeight || columnWidth() <= 0) return -1;
    const int index = int((point.x() - plot.left()) / columnWidth());
    return index >= 0 && index < 7 ? index : -1;
}

QString WeekdayPatternBars::tooltipText(int index) const {
    if (index < 0 || index > 6) return {};
    // The cast drops the fraction, so an average of 1234.9 is formatted as 1234. Without a
    // formatter the text ends after the colon.
    return monthlyChartWeekdayLabel(index) + QStringLiteral(": ") +
           (_formatter ? _formatter->format(qint64(_pattern.averages[size_t(index)])) : QString());
}

bool WeekdayPatternBars::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = barAt(help->pos());
        if (index >= 0) QToolTip::showText(help->globalPos(), tooltipText(index), this);
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void WeekdayPatternBars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colours = AppColors::of(this);
    for (int i = 0; i < 7; ++i) {
        const QRectF bar = barRect(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(barColour(i));
        // Half the height limits the radius, so a bar 3 px high gets corners of 1.5 px.
        if (bar.height() > 0) painter.drawRoundedRect(bar, std::min(4.0, bar.height() / 2), std::min(4.0, bar.height() / 2));
        const bool peak = i == _pattern.peakIndex;
        painter.setFont(row_painting::pixelFont(12, peak ? QFont::Bold : QFont::Normal));
        painter.setPen(peak ? AppColors::primary : colours.labelMuted);
        painter.drawText(labelRect(i), Qt::AlignCenter, monthlyChartWeekdayLabel(i));
    }
}

}  // namespace quillet
