/*
 * Draws a period's spending as a calendar grid and turns clicks into dates. heatmapDailyAmounts
 * makes the per-day list, and the constructor derives from it the first drawn day, the weekday
 * offset and the totals that painting, sizing and hit testing share. Day indexes count from the
 * cycle's first day even when early weeks are left out, so they can index dailyAmounts and be
 * added to the start date directly. cellRect and indexAt are inverse mappings and must change
 * together.
 */
#include "features/budget/presentation/desktop/budget_spending_heatmap.h"

#include "core/currency/currency_formatter.h"
#include "features/budget/presentation/custom_budget_texts.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/row_painting.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace quillet {

namespace {

const QColor kBudgetSpendingHeatmapOverRed{0xEF, 0x44, 0x44};

using row_painting::withAlpha;

}  // namespace

std::vector<qint64> heatmapDailyAmounts(const BudgetCycle& cycle, const QList<CustomBudgetDailySpend>& dailySpends) {
    const QDate first = cycle.start.toLocalTime().date();
    // Both end dates count: 1 June to 30 June is 29 days apart and gives 30 entries. An end before
    // the start is clamped to an empty list.
    const qint64 days = std::max<qint64>(first.daysTo(cycle.end.toLocalTime().date()) + 1, 0);
    std::vector<qint64> amounts(size_t(days), 0);
    for (const CustomBudgetDailySpend& spend : dailySpends) {
        // Several entries on one date add up, and those dated outside the cycle are dropped.
        const qint64 index = first.daysTo(spend.date.toLocalTime().date());
        if (index >= 0 && index < days) amounts[size_t(index)] += spend.amount;
    }
    return amounts;
}

BudgetSpendingHeatmap::BudgetSpendingHeatmap(Options options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("budget_report_heatmap"));
    const int days = dayCount();
    // At most 53 * 7 = 371 days are drawn: a 400-day period starts at index 29, a shorter one at
    // 0.
    _firstShown = std::max(0, days - kMaxWeeksShown * 7);
    const QDate firstShownDate = _options.cycle.start.toLocalTime().date().addDays(_firstShown);
    // Qt numbers Monday 1 and Sunday 7, so a Monday start leaves no blank cells and a Sunday start
    // leaves six.
    _leadingBlanks = firstShownDate.dayOfWeek() - 1;
    int spendingDays = 0;
    // Runs over the whole period, not just the drawn weeks, so the total and the colour scale also
    // reflect days that are not shown. The average divides by the days above zero only, so idle
    // days do not lower the overspend limit.
    for (qint64 amount : _options.dailyAmounts) {
        _total += amount;
        _largest = std::max(_largest, amount);
        if (amount > 0) ++spendingDays;
    }
    _averageOfSpendingDays = spendingDays ? double(_total) / spendingDays : 0.0;
    setMouseTracking(false);
    setCursor(Qt::PointingHandCursor);
    // Has to follow the offsets above, since the height depends on the row count they give.
    setMinimumHeight(sizeHint().height());
}

int BudgetSpendingHeatmap::cellSide() const { return 40; }

// Rounds up to whole weeks: 2 blanks and 30 days give (32 + 6) / 7 = 5 rows.
int BudgetSpendingHeatmap::rowCount() const { return (_leadingBlanks + shownDayCount() + 6) / 7; }

QSize BudgetSpendingHeatmap::sizeHint() const {
    const int side = cellSide();
    return {480, gridTop() + rowCount() * (side + 4) + 40};
}

QRect BudgetSpendingHeatmap::cellRect(int dayIndex) const {
    const int side = cellSide();
    // With nothing skipped and 2 blanks, day 5 lands in slot 7, the first column of the second
    // row. At a width of 480 the 304-pixel grid starts at x = 88, so that cell sits at (88, 100).
    const int slot = dayIndex - _firstShown + _leadingBlanks;
    const int left = (width() - (7 * side + 6 * 4)) / 2;
    return {left + (slot % 7) * (side + 4), gridTop() + (slot / 7) * (side + 4), side, side};
}

QColor BudgetSpendingHeatmap::cellColour(int dayIndex) const {
    const qint64 amount = _options.dailyAmounts[size_t(dayIndex)];
    if (amount <= 0) return AppColors::of(this).surfaceMuted;
    // Tested before the shades, so an overspent day turns red whatever its share of the largest.
    // Amounts 10, 10 and 40 average 20, which puts the limit at 30: the 40 is red, while each 10
    // has a ratio of 0.25 and gets the faintest shade.
    if (_options.markOverspend && amount > 1.5 * _averageOfSpendingDays) return withAlpha(kBudgetSpendingHeatmapOverRed, 0.7);
    const double ratio = _largest > 0 ? double(amount) / double(_largest) : 0.0;
    if (ratio > 0.7) return AppColors::primary;
    if (ratio > 0.4) return withAlpha(AppColors::primary, 0.5);
    return withAlpha(AppColors::primary, 0.2);
}

void BudgetSpendingHeatmap::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colours = AppColors::of(this);
    painter.setPen(colours.textPrimary);
    QFont titleFont = font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    painter.setFont(titleFont);
    painter.drawText(QRect(16, 4, width() - 32, 22), Qt::AlignLeft | Qt::AlignVCenter, _options.title);
    QFont small = font();
    small.setPixelSize(12);
    painter.setFont(small);
    painter.setPen(colours.textSecondary);
    const QString range = customBudgetRangeText(_options.cycle.start.toLocalTime().date(),
                                                _options.cycle.end.toLocalTime().date(), currentLanguage());
    painter.drawText(QRect(16, 28, width() - 32, 20), Qt::AlignLeft | Qt::AlignVCenter, range);
    const QString total = _options.totalLabel + QLatin1Char(' ') +
                          (_options.formatter ? _options.formatter->format(_total) : QString::number(_total)) +
                          QStringLiteral(" ›");
    painter.drawText(QRect(16, 28, width() - 32, 20), Qt::AlignRight | Qt::AlignVCenter, total);

    // Only the rows that intersect the exposed area are drawn.
    const int side = cellSide();
    // Rows repeat every 44 pixels from y = 56, so an exposed strip from y = 150 to 200 covers rows
    // 2 and 3.
    const int firstRow = std::max(0, (event->rect().top() - gridTop()) / (side + 4));
    const int lastRow = std::min(rowCount() - 1, (event->rect().bottom() - gridTop()) / (side + 4));
    // The clamps skip the blanks before the first day and the unused end of the last week. With 2
    // blanks and nothing skipped, row 0 would begin at -2 and is cut to days 0 to 4.
    const int firstIndex = std::max(_firstShown, _firstShown + firstRow * 7 - _leadingBlanks);
    const int lastIndex = std::min(dayCount() - 1, _firstShown + (lastRow + 1) * 7 - _leadingBlanks - 1);
    const QDate firstDate = _options.cycle.start.toLocalTime().date();
    _paintedCells = 0;
    for (int index = firstIndex; index <= lastIndex; ++index) {
        const QRect cell = cellRect(index);
        // Set again for every cell, because the outline of today and the amount text change the
        // painter's pen.
        painter.setPen(Qt::NoPen);
        painter.setBrush(cellColour(index));
        painter.drawRoundedRect(cell, 4, 4);
        if (firstDate.addDays(index) == _options.today) {
            painter.setPen(QPen(AppColors::primary, 2));
            painter.setBrush(Qt::NoBrush);
            // Inset by one pixel so that the 2-pixel outline stays within the cell.
            painter.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 4, 4);
        }
        if (_options.showAmounts && _options.dailyAmounts[size_t(index)] > 0 && side >= 40 && _options.formatter) {
            painter.setPen(colours.textPrimary);
            QFont tiny = font();
            tiny.setPixelSize(9);
            painter.setFont(tiny);
            painter.drawText(cell, Qt::AlignCenter, _options.formatter->formatNumber(_options.dailyAmounts[size_t(index)]));
        }
        ++_paintedCells;
    }
}

int BudgetSpendingHeatmap::indexAt(const QPoint& point) const {
    const int side = cellSide();
    const int left = (width() - (7 * side + 6 * 4)) / 2;
    // Rejected before dividing, because integer division rounds toward zero and would put a point
    // just left of the grid into column 0.
    if (point.y() < gridTop() || point.x() < left) return -1;
    const int column = (point.x() - left) / (side + 4);
    const int row = (point.y() - gridTop()) / (side + 4);
    // Without this check, a click to the right of Sunday would count as a day of the next row. The
    // 4-pixel gap after a cell belongs to that cell.
    if (column > 6) return -1;
    const int index = _firstShown + row * 7 + column - _leadingBlanks;
    return index >= _firstShown && index < dayCount() ? index : -1;
}

void BudgetSpendingHeatmap::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // The whole strip above the grid acts as the period button, not just the text drawn there.
    if (point.y() < gridTop()) {
        if (_options.onPeriodTapped) _options.onPeriodTapped();
        return;
    }
    const int index = indexAt(point);
    if (index >= 0 && _options.onDayTapped)
        _options.onDayTapped(_options.cycle.start.toLocalTime().date().addDays(index));
}

}  // namespace quillet
