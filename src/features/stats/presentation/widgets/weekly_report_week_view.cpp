/*
 * Paints one week of a spending report by hand: the total and a change badge on top, then a bar
 * with its amount and date label per day. setWeek stores the week and schedules a repaint, and
 * painting and mouse handling both work out the geometry from that week and the current widget
 * size through dayColumn and dayBar. As no rectangle is cached, a resize or a new week needs no
 * further step, and the tap areas match what is drawn. Texts, bar heights and the badge come from
 * free functions that need no widget.
 */
#include "features/stats/presentation/widgets/weekly_report_week_view.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "theme/scheme_colors.h"
#include "widgets/row_painting.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

namespace quillet {

namespace {

constexpr double kWeekViewPadding = 16;
// Shared by dayColumn and paintEvent: the columns start below this header, so a change here moves
// both.
constexpr double kWeekHeaderHeight = 32;
constexpr double kWeekBarWidth = 28;
constexpr double kWeekDayLabelHeight = 34;
const QColor kWeekBadgeGrey = QColor(0x9E, 0x9E, 0x9E);

// Asks the clock at each call, so a repaint after midnight moves the highlight to the new day.
bool weekViewIsToday(const QDateTime& day) { return day.date() == Clock::current().today(); }

}  // namespace

QString weeklyReportCompactAmount(qint64 amount) {
    if (amount >= 10000) {
        // Counts in units of 10,000, which is why the English suffix is "0K": 126,000 gives 12.6,
        // rounds to 13 and reads "13만", "13万" or "130K".
        const QString whole = QString::number(roundHalfAwayFromZero(double(amount) / 10000.0));
        return whole + tr3(QStringLiteral("만"), QStringLiteral("万"), QStringLiteral("0K"));
    }
    if (amount >= 1000) {
        // Rounds to tenths first and then splits them into whole digits: 1,234 gives 12 tenths,
        // hence "1" and "2" for "1.2K".
        const qint64 tenths = roundHalfAwayFromZero(double(amount) / 100.0);
        return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10) + tr3(QStringLiteral("천"), QStringLiteral("千"), QStringLiteral("K"));
    }
    // Negative amounts of any size end here too, as both tests above look at the signed value:
    // -12,000 stays "-12,000".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(amount);
}

QString weeklyReportWeekLabel(int number) {
    const QString n = QString::number(number);
    return tr3(n + QStringLiteral("주차"), QStringLiteral("第") + n + QStringLiteral("週"), QStringLiteral("Week ") + n);
}

double weeklyReportBarHeight(qint64 amount, qint64 largest) {
    // Also keeps the division below from a zero divisor in a week without spending.
    if (largest < 1) return 4;
    // With a largest day of 120,000, a day of 30,000 gets 20 px, while one of 2,000 would get 1.3
    // px and is raised to 4 to stay visible.
    return std::clamp(double(amount) / double(largest) * 80.0, 4.0, 80.0);
}

std::optional<WeeklyReportBadge> weeklyReportBadge(const WeeklyExpenseData& week, const CurrencyFormatter& formatter) {
    // A week before without a total, or with one of zero or less, gives no badge at all rather
    // than a flat one.
    if (!week.previousWeekTotal || *week.previousWeekTotal <= 0) return std::nullopt;
    const qint64 diff = week.total - *week.previousWeekTotal;
    WeeklyReportBadge badge;
    badge.trend = diff > 0 ? WeeklyReportBadge::Trend::up : diff < 0 ? WeeklyReportBadge::Trend::down : WeeklyReportBadge::Trend::flat;
    // The arrow follows the sign of the difference, but the colour follows the week's own
    // isDecrease and isIncrease; spending less is the good case.
    badge.color = week.isDecrease() ? AppColors::success : week.isIncrease() ? AppColors::danger : kWeekBadgeGrey;
    // The sign is dropped because the arrow carries it: 50,000 after 80,000 gives a downward arrow
    // and the formatted 30,000.
    const QString amount = formatter.format(std::llabs(diff));
    badge.text = tr3(QStringLiteral("전주 대비 ") + amount, QStringLiteral("前週比 ") + amount, amount + QStringLiteral(" vs last week"));
    return badge;
}

WeeklyReportWeekView::WeeklyReportWeekView(std::shared_ptr<const CurrencyFormatter> formatter, std::function<void(const QDate&)> openDay,
                                           QWidget* parent)
    : QWidget(parent), _formatter(std::move(formatter)), _openDay(std::move(openDay)) {
    setObjectName(QStringLiteral("weekly_report_week"));
    // Without tracking, Qt reports moves only while a button is held, and the hand cursor would
    // not appear on hover.
    setMouseTracking(true);
}

void WeeklyReportWeekView::setWeek(const WeeklyExpenseData& week) {
    _week = week;
    update();
}

std::optional<WeeklyReportBadge> WeeklyReportWeekView::badge() const { return weeklyReportBadge(_week, *_formatter); }

// Starts from 0, so a week without days or without positive amounts yields 0, which
// weeklyReportBarHeight turns into its minimum height.
qint64 WeeklyReportWeekView::largestDay() const {
    qint64 largest = 0;
    for (const DailyExpense& day : _week.days) largest = std::max(largest, day.amount);
    return largest;
}

// The common baseline of the bars. It leaves a gap of 4 and the label height above the bottom
// padding: at a height of 200 the bars end at 146 and the labels fill 150 to 184.
double WeeklyReportWeekView::barsBottom() const { return height() - kWeekViewPadding - kWeekDayLabelHeight - 4; }

QRectF WeeklyReportWeekView::dayColumn(int index) const {
    const int count = int(_week.days.size());
    // Also covers a week without days, where the width below would be divided by zero.
    if (index < 0 || index >= count) return {};
    const double top = kWeekViewPadding + kWeekHeaderHeight + 16;
    // The days share the width inside the padding evenly: a widget 382 px wide with seven days has
    // columns of 50 px, and the one at index 2 starts at 116.
    const double width = (this->width() - 2 * kWeekViewPadding) / count;
    return QRectF(kWeekViewPadding + index * width, top, width, height() - kWeekViewPadding - top);
}

QRectF WeeklyReportWeekView::dayBar(int index) const {
    const QRectF column = dayColumn(index);
    // Empty for a bad index, which must not reach at() below, and also when the widget is too
    // small to leave the column any area.
    if (column.isEmpty()) return {};
    const double h = weeklyReportBarHeight(_week.days.at(index).amount, largestDay());
    return QRectF(column.center().x() - kWeekBarWidth / 2, barsBottom() - h, kWeekBarWidth, h);
}

// The one rule for both mouse handlers, so the hand cursor shows exactly where a click opens a
// day. The range test has to come before at(), which requires a valid index.
bool WeeklyReportWeekView::isDayTappable(int index) const {
    return index >= 0 && index < _week.days.size() && _week.days.at(index).amount >= 1;
}

void WeeklyReportWeekView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colours = AppColors::of(this);
    const SchemeColors& scheme = SchemeColors::of(this);
    const QRectF header(kWeekViewPadding, kWeekViewPadding, width() - 2 * kWeekViewPadding, kWeekHeaderHeight);
    painter.setFont(row_painting::pixelFont(22, QFont::Bold));
    painter.setPen(colours.textPrimary);
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, _formatter->format(_week.total));
    if (const std::optional<WeeklyReportBadge> change = badge()) {
        const QFont text = row_painting::pixelFont(12, QFont::DemiBold);
        const double textWidth = QFontMetricsF(text).horizontalAdvance(change->text);
        // Padding 8, icon 14, gap 4, text, padding 8. The text below starts at 26, the sum of the
        // first three, so these numbers must change together.
        const double w = 8 + 14 + 4 + textWidth + 8;
        const double h = std::max(14.0, QFontMetricsF(text).height()) + 8;
        const QRectF box(header.right() - w, header.center().y() - h / 2, w, h);
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        painter.fillPath(path, row_painting::withAlpha(change->color, 0.1));
        const QString icon = change->trend == WeeklyReportBadge::Trend::up     ? QStringLiteral("arrow_upward")
                             : change->trend == WeeklyReportBadge::Trend::down ? QStringLiteral("arrow_downward")
                                                                               : QStringLiteral("remove");
        painter.setPen(change->color);
        painter.setFont(IconFont::font(14));
        painter.drawText(QRectF(box.left() + 8, box.top(), 14, box.height()), Qt::AlignCenter, IconFont::glyph(icon));
        painter.setFont(text);
        // One pixel more than measured gives the text some slack, since drawText clips to its
        // rectangle.
        painter.drawText(QRectF(box.left() + 26, box.top(), textWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, change->text);
    }

    const QFont amountFont = row_painting::pixelFont(9);
    const QFont dayFont = row_painting::pixelFont(11, QFont::DemiBold);
    const QFont todayDayFont = row_painting::pixelFont(11, QFont::Bold);
    const QFont weekdayFont = row_painting::pixelFont(10, QFont::Medium);
    const QFont todayWeekdayFont = row_painting::pixelFont(10, QFont::Bold);
    for (int i = 0; i < _week.days.size(); ++i) {
        const DailyExpense& day = _week.days.at(i);
        const bool today = weekViewIsToday(day.date);
        const QRectF bar = dayBar(i);
        const QRectF column = dayColumn(i);
        QPainterPath barPath;
        barPath.addRoundedRect(bar, 4, 4);
        painter.fillPath(barPath, today ? scheme.primary : row_painting::withAlpha(scheme.primary, 0.5));
        // A day without spending keeps its short stub of a bar but gets no number.
        if (day.amount > 0) {
            painter.setFont(amountFont);
            painter.setPen(scheme.onSurfaceVariant);
            // The number gets a box one text line high that ends 2 px above the bar, so it rises
            // and falls with the bar.
            const double h = QFontMetricsF(amountFont).height();
            painter.drawText(QRectF(column.left(), bar.top() - 2 - h, column.width(), h), Qt::AlignHCenter | Qt::AlignBottom,
                             weeklyReportCompactAmount(day.amount));
        }
        // Every bar ends on the same baseline, so the labels line up although they are placed from
        // the bar.
        const QRectF label(column.center().x() - 18, bar.bottom() + 4, 36, kWeekDayLabelHeight);
        if (today) {
            QPainterPath labelPath;
            labelPath.addRoundedRect(label, 8, 8);
            painter.fillPath(labelPath, scheme.primary);
        }
        // Leaves 30 of the 34 px in height: the day number takes the upper half, the weekday the
        // lower.
        const QRectF inner = label.adjusted(4, 2, -4, -2);
        painter.setFont(today ? todayDayFont : dayFont);
        painter.setPen(today ? QColor(Qt::white) : scheme.onSurface);
        painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), inner.height() / 2), Qt::AlignCenter,
                         QString::number(day.date.date().day()));
        painter.setFont(today ? todayWeekdayFont : weekdayFont);
        painter.setPen(today ? row_painting::withAlpha(Qt::white, 0.9) : scheme.onSurfaceVariant);
        painter.drawText(QRectF(inner.left(), inner.center().y(), inner.width(), inner.height() / 2), Qt::AlignCenter, day.weekdayLabel);
    }
}

void WeeklyReportWeekView::mouseMoveEvent(QMouseEvent* event) {
    bool over = false;
    // Tests the whole column, not just the bar, so a day with a 4 px bar is as easy to hit as the
    // largest.
    for (int i = 0; i < _week.days.size(); ++i) over = over || (isDayTappable(i) && dayColumn(i).contains(event->position()));
    setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void WeeklyReportWeekView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < _week.days.size(); ++i) {
        if (isDayTappable(i) && dayColumn(i).contains(event->position())) {
            if (_openDay) _openDay(_week.days.at(i).date.date());
            // Neighbouring columns share an edge and QRectF::contains counts edges as inside;
            // stopping at the first match opens one day for such a point.
            return;
        }
    }
}

}  // namespace quillet
