/*
 * Draws a week's spending as bars with a heading, a labelled grid, day labels and a tooltip, and
 * reports presses to its owner. The plot rectangle is the common base of the geometry: bar
 * centres, heights, touch areas and label boxes derive from it, so what is painted and what can be
 * hit move together. New data stores starting amounts, swaps the days and restarts an animation
 * whose progress blends the two amounts at paint time. Mouse events change the tooltip day and
 * queue a repaint, and painting reads that state.
 */
#include "features/stats/presentation/widgets/weekly_bar_chart.h"

#include "core/currency/currency_config.h"
#include "core/time/date_pattern.h"
#include "l10n/app_language.h"
#include "l10n/interface_date.h"
#include "platform/clock/clock.h"
#include "theme/icon_font.h"
#include "theme/scheme_colors.h"
#include "widgets/chart_progress_animation.h"
#include "widgets/row_painting.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

constexpr int kWeeklyHeadingPixels = 16;
constexpr int kWeeklyHeadingGap = 16;
constexpr int kWeeklyBarRadius = 6;
constexpr int kWeeklyTouchExtraX = 8;
constexpr int kWeeklyTouchExtraY = 20;
// With the 4 px margin below, this fills the 48 px of kBottomAxisHeight; the three values have to
// change together.
constexpr int kWeeklyLabelBoxHeight = 44;
constexpr int kWeeklyLabelBoxMargin = 4;
constexpr int kWeeklyStarPixels = 10;
constexpr int kWeeklyAnimationMs = 150;
constexpr double kWeeklyEmptyMaxY = 10000;

const QColor kNoSpendBase = QColor::fromRgba(0xFF4CAF50);
const QColor kNoSpendStar = QColor::fromRgba(0xFF43A047);
const QColor kNoSpendName = QColor::fromRgba(0xFF388E3C);

// Measures the font the heading is painted with, rounded up to whole pixels because the size hints
// are integers. The plot starts below this height, so a different heading font has to be changed
// here as well.
int weeklyHeadingHeight() {
    QFont font;
    font.setPixelSize(kWeeklyHeadingPixels);
    font.setWeight(QFont::Bold);
    return int(std::ceil(QFontMetricsF(font).height()));
}

// Monday to Sunday of the first week of 2024, written with the short
// weekday pattern of the interface language.
QStringList weeklyWeekdayNames() {
    QStringList names;
    const QLocale locale = interfaceLocale();
    for (int day = 1; day <= 7; ++day) names << formatDatePattern(QDate(2024, 1, day), QStringLiteral("E"), locale);
    return names;
}

}  // namespace

// The first days appear at full height, since the progress starts at 1. The weekday names are made
// once here and kept for the life of the widget.
WeeklyBarChart::WeeklyBarChart(QList<DailyExpenseData> dailyData, TapCallback onTap, std::optional<int> selectedDayIndex,
                               QString currencyUnit, QString locale, QWidget* parent)
    : QWidget(parent),
      _days(std::move(dailyData)),
      _onTap(std::move(onTap)),
      _selected(selectedDayIndex),
      _unit(std::move(currencyUnit)),
      _locale(std::move(locale)),
      _weekdayNames(weeklyWeekdayNames()) {
    setObjectName(QStringLiteral("weeklyBarChart"));
    // Without tracking, move events arrive only while a button is held, and hovering would show no
    // tooltip.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WeeklyBarChart::setDailyData(QList<DailyExpenseData> dailyData, std::optional<int> selectedDayIndex) {
    _animatedFrom.clear();
    // Has to run before the days are replaced, because shownAmount() reads the old amounts from
    // them. Once an earlier animation has finished, these are simply the old amounts.
    for (int i = 0; i < _days.size(); ++i) _animatedFrom << shownAmount(i);
    _days = std::move(dailyData);
    _selected = selectedDayIndex;
    restartChartProgress(this, _animation, QStringLiteral("weekly_bar_chart_animation"), kWeeklyAnimationMs, [this](qreal progress) {
        _progress = progress;
        update();
    });
    update();
}

double WeeklyBarChart::maxY() const {
    qint64 largest = 0;
    for (const DailyExpenseData& day : _days) largest = std::max(largest, day.amount);
    // A largest day of 10,000 gives a top of 12,000, so its bar fills five sixths of the plot. The
    // fallback also keeps the top above zero, which yOf() needs for its division.
    return largest > 0 ? double(largest) * 1.2 : kWeeklyEmptyMaxY;
}

QStringList WeeklyBarChart::leftAxisLabels() const {
    const QLocale locale(_locale);
    const double top = maxY();
    QStringList labels;
    for (int step = 0; step <= 4; ++step) {
        const double value = step * top / 4;
        // With a top of 12,000 the labels are empty, 3,000, 6,000, 9,000 and empty, grouped as the
        // locale does it; fractions are cut off, not rounded.
        labels << ((step == 0 || step == 4) ? QString() : locale.toString(qint64(std::trunc(value))));
    }
    return labels;
}

// An index outside the data is not a day without spending; it gives false, as it does in
// isToday().
bool WeeklyBarChart::isNoSpendDay(int dayIndex) const {
    return dayIndex >= 0 && dayIndex < _days.size() && _days[dayIndex].amount == 0;
}

bool WeeklyBarChart::isToday(int dayIndex) const {
    return dayIndex >= 0 && dayIndex < _days.size() && _days[dayIndex].date.date() == Clock::current().now().date();
}

QColor WeeklyBarChart::barColour(int dayIndex) const {
    const SchemeColors& scheme = SchemeColors::of(this);
    // The selected day comes before today, so today loses its own colour while it is selected. An
    // empty selection equals no index.
    if (_selected == dayIndex) return scheme.tertiary;
    if (isToday(dayIndex)) return scheme.primary;
    return row_painting::withAlpha(scheme.primary, 0.6);
}

QString WeeklyBarChart::tooltipText(int dayIndex) const {
    if (dayIndex < 0 || dayIndex >= _days.size()) return {};
    const DailyExpenseData& day = _days[dayIndex];
    // The amount and the count are joined by a line break, which paintTooltip() splits on to
    // measure the lines.
    const QString amount = CurrencyConfig::attachSymbol(QLocale(_locale).toString(day.amount), _unit);
    const QString count = QString::number(day.expenseCount) + tr3(QStringLiteral("건"), QStringLiteral("件"), QStringLiteral(" items"));
    return amount + QLatin1Char('\n') + count;
}

QSize WeeklyBarChart::sizeHint() const { return {560, weeklyHeadingHeight() + kWeeklyHeadingGap + kChartHeight}; }
QSize WeeklyBarChart::minimumSizeHint() const { return {320, sizeHint().height()}; }

QRectF WeeklyBarChart::plotArea() const {
    const qreal top = weeklyHeadingHeight() + kWeeklyHeadingGap;
    const qreal left = kHorizontalPadding + kLeftAxisWidth;
    const qreal right = width() - kHorizontalPadding;
    // At a width of 560 the plot runs from x 66 to x 544 and is 152 px high, the chart height less
    // the bottom axis. A widget too narrow for the axis gets a width of zero.
    return QRectF(left, top, std::max<qreal>(0, right - left), kChartHeight - kBottomAxisHeight);
}

qreal WeeklyBarChart::groupCentre(int dayIndex) const {
    const QRectF plot = plotArea();
    // The plot is divided into sevenths however many days there are, so a shorter list leaves its
    // last columns empty. At a width of 560 the first centre lies at about x 100.
    return plot.left() + plot.width() * (dayIndex + 0.5) / 7.0;
}

qreal WeeklyBarChart::yOf(double value) const {
    const QRectF plot = plotArea();
    // Widget y grows downwards, so amounts are measured up from the bottom: with a top of 12,000,
    // an amount of 6,000 lies 76 px above the base. The clamp matters during the animation, when a
    // bar may still show an old amount above the new top.
    return plot.bottom() - plot.height() * std::clamp(value / maxY(), 0.0, 1.0);
}

double WeeklyBarChart::shownAmount(int dayIndex) const {
    const double target = double(_days[dayIndex].amount);
    if (_progress >= 1.0) return target;
    // A day with no stored starting amount grows from zero. From 4,000 to 10,000, half the
    // progress shows 7,000.
    const double from = dayIndex < _animatedFrom.size() ? _animatedFrom[dayIndex] : 0.0;
    return from + (target - from) * _progress;
}

QRectF WeeklyBarChart::barTouchArea(int dayIndex) const {
    const QRectF plot = plotArea();
    const qreal centre = groupCentre(dayIndex);
    // The area is 48 px wide and reaches 20 px above the plot. The intersection removes the same
    // 20 px below it, so the label strip does not count as the bar.
    return QRectF(centre - kBarWidth / 2.0 - kWeeklyTouchExtraX, plot.top() - kWeeklyTouchExtraY,
                  kBarWidth + 2 * kWeeklyTouchExtraX, plot.height() + 2 * kWeeklyTouchExtraY)
        .intersected(QRectF(0, 0, width(), plot.bottom()));
}

QRectF WeeklyBarChart::labelBox(int dayIndex) const {
    const QRectF plot = plotArea();
    // The name is measured in bold even when it is drawn in normal weight, so the box does not
    // change its width when the day becomes today.
    const QFontMetricsF nameMetrics(row_painting::pixelFont(11, QFont::Bold));
    const QFontMetricsF numberMetrics(row_painting::pixelFont(10, QFont::Normal));
    qreal content = nameMetrics.horizontalAdvance(dayIndex < _weekdayNames.size() ? _weekdayNames[dayIndex] : QString());
    if (isNoSpendDay(dayIndex)) content += kWeeklyStarPixels + 2;
    const QString number = dayIndex < _days.size() ? QString::number(_days[dayIndex].date.date().day()) : QString();
    content = std::max(content, numberMetrics.horizontalAdvance(number));
    // The extra 8 px are the 4 px of padding on either side in paintBottomLabel(). The limit of
    // one seventh keeps neighbouring boxes from overlapping.
    const qreal boxWidth = std::min(content + 8, plot.width() / 7.0);
    return QRectF(groupCentre(dayIndex) - boxWidth / 2, plot.bottom() + kWeeklyLabelBoxMargin, boxWidth, kWeeklyLabelBoxHeight);
}

std::optional<int> WeeklyBarChart::dayAt(const QPointF& point, bool labelsToo) const {
    // The first match wins. At the minimum width of 320 the columns are 34 px wide and the touch
    // areas 48 px, so neighbouring areas overlap and the earlier day is returned there.
    for (int i = 0; i < std::min<int>(7, _days.size()); ++i) {
        if (barTouchArea(i).contains(point)) return i;
        if (labelsToo && labelBox(i).contains(point)) return i;
    }
    return std::nullopt;
}

void WeeklyBarChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const std::optional<int> day = dayAt(event->position(), true);
    if (!day) return;
    // A press on a label selects the day without changing the tooltip, which belongs to the bars.
    if (barTouchArea(*day).contains(event->position())) _tooltipDay = day;
    update();
    // The owner is called last, after the tooltip day is set and the repaint is queued. The
    // selected colour changes only when the owner passes a new selection to setDailyData().
    if (_onTap) _onTap(*day, _days[*day].date);
}

void WeeklyBarChart::mouseMoveEvent(QMouseEvent* event) {
    // Labels are left out, so moving from a bar down to its label closes the tooltip.
    const std::optional<int> day = dayAt(event->position(), false);
    if (day != _tooltipDay) {
        _tooltipDay = day;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void WeeklyBarChart::leaveEvent(QEvent* event) {
    _tooltipDay.reset();
    update();
    QWidget::leaveEvent(event);
}

void WeeklyBarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SchemeColors& scheme = SchemeColors::of(this);
    const QRectF plot = plotArea();

    painter.setFont(row_painting::pixelFont(kWeeklyHeadingPixels, QFont::Bold));
    painter.setPen(scheme.onSurface);
    painter.drawText(QRectF(kHorizontalPadding, 0, width() - 2 * kHorizontalPadding, weeklyHeadingHeight()),
                     Qt::AlignLeft | Qt::AlignVCenter, tr3(QStringLiteral("일별 지출"), QStringLiteral("日別支出"), QStringLiteral("Daily Spending")));

    // Grid lines at 0, a quarter, a half, three quarters and the top; the
    // left labels beside them, none at 0 or at the top.
    const QStringList labels = leftAxisLabels();
    painter.setFont(row_painting::pixelFont(11, QFont::Medium));
    for (int step = 0; step <= 4; ++step) {
        // The half pixel puts a 1 px line on the middle of a pixel row, so antialiasing does not
        // spread it over two; a y of 75.3 becomes 75.5.
        const qreal y = std::round(yOf(step * maxY() / 4)) + 0.5;
        painter.setPen(QPen(row_painting::withAlpha(scheme.outlineVariant, 0.3), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        if (labels[step].isEmpty()) continue;
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(QRectF(kHorizontalPadding, y - 8, kLeftAxisWidth - 6, 16), Qt::AlignRight | Qt::AlignVCenter, labels[step]);
    }

    for (int i = 0; i < std::min<int>(7, _days.size()); ++i) {
        const qreal left = groupCentre(i) - kBarWidth / 2.0;
        QPainterPath background;
        // The rectangle squares off the lower corners. It overlaps the rounded shape, and under
        // the default odd-even rule that overlap would be left as a hole.
        background.setFillRule(Qt::WindingFill);
        background.addRoundedRect(QRectF(left, plot.top(), kBarWidth, plot.height()), kWeeklyBarRadius, kWeeklyBarRadius);
        background.addRect(QRectF(left, plot.bottom() - kWeeklyBarRadius, kBarWidth, kWeeklyBarRadius));
        painter.fillPath(background.simplified(), row_painting::withAlpha(scheme.surfaceContainerHighest, 0.3));
        const qreal top = yOf(shownAmount(i));
        // An amount of zero lies exactly on the base and draws no bar, just the background column.
        if (top < plot.bottom()) {
            // Rounded at the top only.
            const qreal height = plot.bottom() - top;
            const qreal radius = std::min<qreal>(kWeeklyBarRadius, height);
            QPainterPath bar;
            bar.setFillRule(Qt::WindingFill);
            bar.addRoundedRect(QRectF(left, top, kBarWidth, height), radius, radius);
            bar.addRect(QRectF(left, top + height / 2, kBarWidth, height / 2));
            painter.fillPath(bar.simplified(), barColour(i));
        }
        paintBottomLabel(painter, i);
    }
    // Painted last so that it covers the bars. The size is checked because setDailyData() keeps
    // the tooltip day, which may lie past the end of a shorter list.
    if (_tooltipDay && *_tooltipDay < _days.size()) paintTooltip(painter, *_tooltipDay);
}

void WeeklyBarChart::paintBottomLabel(QPainter& painter, int dayIndex) const {
    const SchemeColors& scheme = SchemeColors::of(this);
    const bool noSpend = isNoSpendDay(dayIndex);
    const bool today = isToday(dayIndex);
    const QRectF box = labelBox(dayIndex);
    if (noSpend) {
        QPainterPath tint;
        tint.addRoundedRect(box, 6, 6);
        painter.fillPath(tint, row_painting::withAlpha(kNoSpendBase, 0.15));
    }
    const QRectF inner = box.adjusted(4, 2, -4, -2);
    const QFont nameFont = row_painting::pixelFont(11, (today || noSpend) ? QFont::Bold : QFont::Normal);
    const QFont numberFont = row_painting::pixelFont(10, QFont::Normal);
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal numberHeight = QFontMetricsF(numberFont).height();
    // Centres the name and the day number as one block in the height of the box.
    const qreal top = inner.top() + (inner.height() - nameHeight - numberHeight) / 2;

    const QString name = _weekdayNames.value(dayIndex);
    // The star and its 2 px gap count towards the width, so star and name are centred together.
    const qreal nameWidth = QFontMetricsF(nameFont).horizontalAdvance(name) + (noSpend ? kWeeklyStarPixels + 2 : 0);
    qreal x = inner.center().x() - nameWidth / 2;
    if (noSpend) {
        painter.setFont(IconFont::font(kWeeklyStarPixels));
        painter.setPen(kNoSpendStar);
        painter.drawText(QRectF(x, top, kWeeklyStarPixels, nameHeight), Qt::AlignCenter, IconFont::glyph(QStringLiteral("star")));
        x += kWeeklyStarPixels + 2;
    }
    painter.setFont(nameFont);
    // A day without spending stays green even when it is today; the bold weight applies to both
    // cases.
    painter.setPen(noSpend ? kNoSpendName : today ? scheme.primary : scheme.onSurfaceVariant);
    // The 8 px beyond the inner edge give the text room, as drawText() clips to its rectangle.
    painter.drawText(QRectF(x, top, inner.right() - x + 8, nameHeight), Qt::AlignLeft | Qt::AlignVCenter, name);

    painter.setFont(numberFont);
    painter.setPen(noSpend ? kNoSpendStar : row_painting::withAlpha(scheme.onSurfaceVariant, 0.7));
    painter.drawText(QRectF(box.left(), top + nameHeight, box.width(), numberHeight), Qt::AlignCenter,
                     QString::number(_days[dayIndex].date.date().day()));
}

void WeeklyBarChart::paintTooltip(QPainter& painter, int dayIndex) const {
    const SchemeColors& scheme = SchemeColors::of(this);
    const QFont font = row_painting::pixelFont(12, QFont::Bold);
    const QFontMetricsF metrics(font);
    const QStringList lines = tooltipText(dayIndex).split(QLatin1Char('\n'));
    qreal textWidth = 0;
    for (const QString& line : lines) textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    // Leaves room for the padding applied at the end, 12 px at the sides and 8 px above and below.
    const QSizeF size(textWidth + 24, metrics.height() * lines.size() + 16);
    const qreal barTop = yOf(shownAmount(dayIndex));
    QRectF box(groupCentre(dayIndex) - size.width() / 2, barTop - 8 - size.height(), size.width(), size.height());
    // A box 100 px wide in a widget of 320 may start between 0 and 220. The inner maximum keeps
    // the upper bound from dropping below the lower one, which std::clamp requires.
    box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, width() - box.width())));
    box.moveTop(std::max(0.0, box.top()));
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    painter.fillPath(path, scheme.inverseSurface);
    painter.setFont(font);
    painter.setPen(scheme.onInverseSurface);
    painter.drawText(box.adjusted(12, 8, -12, -8), Qt::AlignCenter, lines.join(QLatin1Char('\n')));
}

}  // namespace quillet
