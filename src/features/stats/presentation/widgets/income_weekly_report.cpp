/*
 * Lists the weeks of a cycle as rows of label, dates and total over a bar, and opens an income
 * search for the row that is clicked or chosen by key. setReport() is the entry point: it builds
 * the weeks, finds the largest total that scales the bars and brings the focused row back into
 * range. Painting and mouse handling both place rows through rowArea(), and heightForWidth() adds
 * up the same measures, so a change to one row measure must suit all three.
 */
#include "features/stats/presentation/widgets/income_weekly_report.h"

#include "core/currency/currency_formatter.h"
#include "core/router/navigator.h"
#include "core/time/calendar.h"
#include "features/income/domain/income_search_nav.h"
#include "features/stats/presentation/widgets/weekly_report_week_view.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/scheme_colors.h"
#include "widgets/row_painting.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillet {

namespace {

constexpr double kIncomeReportPadding = 16;
// Half of this gap, 7, is written out in the mouse handlers, so the two must change together.
constexpr double kIncomeReportRowGap = 14;
constexpr double kIncomeReportBarHeight = 6;

}  // namespace

// The navigator may be null; one is then looked up from this widget each time a row is opened. The
// formatter is needed as soon as there are weeks to paint.
IncomeWeeklyReport::IncomeWeeklyReport(std::shared_ptr<const CurrencyFormatter> formatter, Navigator* navigator, QWidget* parent)
    : QWidget(parent), _formatter(std::move(formatter)), _navigator(navigator) {
    setObjectName(QStringLiteral("income_weekly_report"));
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void IncomeWeeklyReport::setReport(const BudgetCycle& cycle, const QList<Income>& incomes, const LedgerRef& ledger) {
    _ledger = ledger;
    _weeks = buildIncomeWeeks(cycle, incomes);
    _largest = 0;
    for (const IncomeWeek& week : _weeks) _largest = std::max(_largest, week.total);
    // The focused row is kept where the new list still has it: row 5 of six weeks becomes row 3 of
    // four. The inner max holds the upper bound at 0 for an empty list, as std::clamp needs a low
    // bound not above the high one.
    _focused = std::clamp(_focused, 0, std::max(0, int(_weeks.size()) - 1));
    setVisible(!_weeks.isEmpty());
    updateGeometry();
    update();
}

double IncomeWeeklyReport::barFraction(int index) const {
    // A largest total below 1 returns early, which keeps zero out of the division. A week of 50
    // against a best of 200 gives 0.25, and a negative total ends at 0.
    if (index < 0 || index >= _weeks.size() || _largest < 1) return 0;
    return std::clamp(double(_weeks.at(index).total) / double(_largest), 0.0, 1.0);
}

QString IncomeWeeklyReport::weekLabel(int index) { return weeklyReportWeekLabel(index); }

QString IncomeWeeklyReport::spanText(const IncomeWeek& week) {
    return QStringLiteral("%1/%2 ~ %3/%4").arg(week.start.month()).arg(week.start.day()).arg(week.end.month()).arg(week.end.day());
}

QString IncomeWeeklyReport::weekSearchLink(int index) const {
    if (index < 0 || index >= _weeks.size()) return {};
    const IncomeWeek& week = _weeks.at(index);
    // The bounds are widened to whole days, so that incomes late on the last day count too.
    return IncomeSearchNav::rangeUrl(calendar::startOfDay(week.start), calendar::endOfDay(week.end), std::nullopt, _ledger);
}

// A text line of 20, a space of 6 and the bar of 6 make 32. paintEvent() writes the 20 again for
// its text line.
double IncomeWeeklyReport::rowHeight() const { return 20 + 6 + kIncomeReportBarHeight; }

QRectF IncomeWeeklyReport::rowArea(int index) const {
    // Rows start 32 + 14 = 46 apart: row 0 at 16, row 1 at 62.
    const double y = kIncomeReportPadding + index * (rowHeight() + kIncomeReportRowGap);
    return QRectF(kIncomeReportPadding, y, width() - 2 * kIncomeReportPadding, rowHeight());
}

int IncomeWeeklyReport::heightForWidth(int) const {
    if (_weeks.isEmpty()) return 0;
    const int n = int(_weeks.size());
    // One gap fewer than rows: five weeks need 32 + 160 + 56 = 248. The width plays no part.
    return int(2 * kIncomeReportPadding + n * rowHeight() + (n - 1) * kIncomeReportRowGap);
}

QSize IncomeWeeklyReport::sizeHint() const { return {400, heightForWidth(400)}; }

void IncomeWeeklyReport::paintEvent(QPaintEvent*) {
    if (_weeks.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colours = AppColors::of(this);
    const SchemeColors& scheme = SchemeColors::of(this);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(card, colours.surface);
    painter.setPen(QPen(colours.border, 1));
    painter.drawPath(card);
    const QFont bold = row_painting::pixelFont(14, QFont::Bold);
    const QFont muted = row_painting::pixelFont(12);
    for (int i = 0; i < _weeks.size(); ++i) {
        const IncomeWeek& week = _weeks.at(i);
        const QRectF area = rowArea(i);
        const QRectF line(area.left(), area.top(), area.width(), 20);
        painter.setFont(bold);
        painter.setPen(colours.textPrimary);
        const QString label = weekLabel(week.index);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, label);
        // Measured in bold, the font the label is drawn in, so the dates start 8 after its end.
        const double labelWidth = QFontMetricsF(bold).horizontalAdvance(label) + 8;
        painter.setFont(muted);
        painter.setPen(colours.textSecondary);
        painter.drawText(line.adjusted(labelWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, spanText(week));
        painter.setFont(bold);
        painter.setPen(AppColors::success);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, _formatter->format(week.total));
        const QRectF track(area.left(), area.bottom() - kIncomeReportBarHeight, area.width(), kIncomeReportBarHeight);
        QPainterPath trackPath;
        trackPath.addRoundedRect(track, 3, 3);
        painter.fillPath(trackPath, row_painting::withAlpha(scheme.surfaceContainerHighest, 0.6));
        if (barFraction(i) > 0) {
            QPainterPath fill;
            fill.addRoundedRect(QRectF(track.left(), track.top(), track.width() * barFraction(i), track.height()), 3, 3);
            painter.fillPath(fill, AppColors::success);
        }
        if (hasFocus() && i == _focused) {
            painter.setPen(QPen(AppColors::primary, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(area.adjusted(-6, -4, 6, 4), 6, 6);
        }
    }
}

void IncomeWeeklyReport::mouseMoveEvent(QMouseEvent* event) {
    bool over = false;
    // Growing each row by 7 above and below makes neighbours meet in the middle of the gap, with
    // no dead strip between them: row 0 reaches down to 55, where row 1 begins.
    for (int i = 0; i < _weeks.size(); ++i) over = over || rowArea(i).adjusted(0, -7, 0, 7).contains(event->position());
    setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void IncomeWeeklyReport::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < _weeks.size(); ++i) {
        if (!rowArea(i).adjusted(0, -7, 0, 7).contains(event->position())) continue;
        Navigator* navigator = _navigator ? _navigator : Navigator::of(this);
        if (navigator) navigator->push(weekSearchLink(i));
        // On an edge shared by two rows both match, and returning here leaves it to the upper one.
        return;
    }
}

void IncomeWeeklyReport::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        // Stops at the first and last week instead of wrapping round.
        _focused = std::clamp(_focused + (event->key() == Qt::Key_Down ? 1 : -1), 0, std::max(0, int(_weeks.size()) - 1));
        update();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && !_weeks.isEmpty()) {
        Navigator* navigator = _navigator ? _navigator : Navigator::of(this);
        if (navigator) navigator->push(weekSearchLink(_focused));
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillet
