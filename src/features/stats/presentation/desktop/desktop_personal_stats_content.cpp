/*
 * Stacks the parts of one month's personal expenses in a scroll column and keeps the same widgets
 * when the month changes. setPeriod() stores the new range and seed and hands them to the parts,
 * while the payment methods and the year chart fetch their rows through callbacks that look up the
 * stored range and seed. Those two parts are paused out of view: scrolling, layout events, showing
 * and hiding all end in followView(), which measures their place against the viewport.
 */
#include "features/stats/presentation/desktop/desktop_personal_stats_content.h"

#include "features/payment_method/presentation/desktop/payment_method_stats_section.h"
#include "features/stats/domain/monthly_expense_stats.h"
#include "features/stats/presentation/desktop/stats_scroll_column.h"
#include "features/stats/presentation/stats_chart_providers.h"
#include "features/stats/presentation/widgets/daily_spending_heatmap.h"
#include "features/stats/presentation/widgets/daily_trend_line_chart.h"
#include "features/stats/presentation/widgets/desktop_category_analysis_panel.h"
#include "features/stats/presentation/widgets/desktop_kpi_tile_row.h"
#include "features/stats/presentation/widgets/stats_responsive_row.h"
#include "features/stats/presentation/widgets/weekday_pattern_chart.h"
#include "features/stats/presentation/widgets/yearly_expense_bar_chart.h"
#include "l10n/app_language.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quillet {

namespace {

// The year's months of the personal ledger, without a year selector.
YearlyChartParams personalMonthAxisParams(int year) {
    YearlyChartParams params;
    params.axis = StatsChartAxis::month;
    params.selectedYear = year;
    params.embedded = true;
    params.ledger = LedgerRef::personal();
    // It reads its year only once it comes into view (the body follows the scroll).
    params.startPaused = true;
    return params;
}

}  // namespace

QString DesktopPersonalStatsContent::yearCardTitle(int year) {
    const QString number = QString::number(year);
    return tr3(number + QStringLiteral("년 월별 지출 추이"), number + QStringLiteral("年 月別支出推移"),
               number + QStringLiteral(" monthly spending trend"));
}

DesktopPersonalStatsContent::DesktopPersonalStatsContent(ProviderContainer& container, StatsPeriodRange range, int seed,
                                                         Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _range(std::move(range)), _seed(seed) {
    const int year = _range.start().date().year();
    const int month = _range.start().date().month();
    QVBoxLayout* column = addStatsScrollColumn(this, QStringLiteral("personal_stats_scroll"));
    _page = column->parentWidget();
    _kpiRow = new DesktopKpiTileRow(container, year, month, seed, _page);
    column->addWidget(_kpiRow);
    _trend = new DailyTrendLineChart(container, year, month, seed, navigator, _page);
    column->addWidget(_trend);
    _panels = new StatsResponsiveRow(_page);
    _panels->setObjectName(QStringLiteral("personal_stats_panels"));
    _category = new DesktopCategoryAnalysisPanel(container, year, month, seed, navigator);
    _heatmap = new DailySpendingHeatmap(container, year, month, seed, navigator);
    _weekday = new WeekdayPatternChart(container, year, month, seed, navigator);
    // The casts give the three cards one common pointer type, which the braced list needs.
    for (QWidget* card : {static_cast<QWidget*>(_category), static_cast<QWidget*>(_heatmap), static_cast<QWidget*>(_weekday)})
        _panels->addCard(card);
    column->addWidget(_panels);
    // This runs before the year card exists, which placePaymentMethods() has to allow for.
    placePaymentMethods();
    _yearCard = new DesktopStatsCard(yearCardTitle(year), QStringLiteral("trending_up"), _page);
    _yearCard->setObjectName(QStringLiteral("personal_stats_year_card"));
    _yearChart = new YearlyExpenseBarChart(container, personalMonthAxisParams(year));
    // The month and the month before from the rows the panels read already.
    _yearChart->setChartSource([this](const LedgerChartKey& key) -> const FutureProvider<StatsChartData>& {
        // Range and seed are read when the chart asks, not when the callback is made, so it stays
        // right after setPeriod().
        const QDate first = _range.start().date();
        return monthlyStatsChartDataProvider(
            MonthlyStatsChartKey{MonthlyStatsKey{first.year(), first.month(), _seed}, StatsChartKey{key.anchor, key.axis}});
    });
    _yearCard->setContent(_yearChart);
    column->addWidget(_yearCard);
    column->addStretch(1);

    // Out of view, the year's months neither load nor follow the data; in
    // view, they load (again) as they are shown.
    _viewport = _page->parentWidget();
    if (auto* scroll = qobject_cast<QScrollArea*>(_viewport ? _viewport->parentWidget() : nullptr))
        QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, _yearCard, [this] { followView(); });
    // Scrolling is not the only way a part comes into view. A resized viewport, or panels and a
    // year card moved by a layout change, shift the places without the scroll bar's value
    // changing.
    if (_viewport) _viewport->installEventFilter(this);
    _yearCard->installEventFilter(this);
    _panels->installEventFilter(this);
}

bool DesktopPersonalStatsContent::yearChartInView() const {
    if (!isVisible() || !_viewport || !_yearCard->isVisible()) return false;
    // In a viewport 600 px high, a card whose top is at 590 still overlaps it and counts as in
    // view; with its top at 600 it does not.
    return QRect(_yearCard->mapTo(_viewport, QPoint(0, 0)), _yearCard->size()).intersects(_viewport->rect());
}

bool DesktopPersonalStatsContent::paymentMethodsInView() const {
    // Hidden while it has no rows, so its place is judged by its neighbours:
    // from the panels' bottom edge to the year card's top edge.
    if (!isVisible() || !_viewport) return false;
    const int top = _panels->mapTo(_viewport, QPoint(0, _panels->height())).y();
    const int bottom = _yearCard->mapTo(_viewport, QPoint(0, 0)).y();
    // With a viewport 600 px high, the panels ending at 580 and the year card starting at 900, the
    // place is in view. Touching an edge is enough, because the gap can be very small while the
    // section is hidden.
    return top <= _viewport->height() && bottom >= 0;
}

void DesktopPersonalStatsContent::followView() {
    // Both states are derived afresh from the present geometry, so the order in which events
    // arrive does not matter.
    _yearChart->setPaused(!yearChartInView());
    if (_payments) _payments->setPaused(!paymentMethodsInView());
}

bool DesktopPersonalStatsContent::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide: followView(); break;
        default: break;
    }
    // The events are only observed; the base class result lets them go on to the watched widget.
    return QWidget::eventFilter(watched, event);
}

void DesktopPersonalStatsContent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followView();
}

void DesktopPersonalStatsContent::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Qt has already marked the widget as not visible when this event comes, so both parts are
    // paused.
    followView();
}

void DesktopPersonalStatsContent::placePaymentMethods() {
    if (_payments) {
        // The same section takes the new month, paused until the view says otherwise.
        _payments->setPaused(true);
        // The section was paused first so that the new range by itself starts no read while it is
        // out of view.
        _payments->setRange(_range.start(), _range.effectiveEnd());
        followView();
        return;
    }
    auto* column = static_cast<QVBoxLayout*>(_page->layout());
    // Like the year's chart, it reads only in view.
    _payments = new PaymentMethodStatsSection(_container, _range.start(), _range.effectiveEnd(), std::nullopt,
                                              PaymentMethodScopeKey::personal(), _page, /*startPaused=*/true);
    // The month's rows that the panels read already.
    _payments->setTotalsSource([this](const PaymentMethodBreakdownArgs& args) -> const FutureProvider<PaymentMethodTotals>& {
        const QDate first = _range.start().date();
        return monthlyPaymentMethodTotalsProvider(MonthlyPaymentMethodsKey{MonthlyStatsKey{first.year(), first.month(), _seed}, args});
    });
    // The position is taken from the panels' index, which keeps the section directly below them.
    column->insertWidget(column->indexOf(_panels) + 1, _payments);
    // During construction there is no year card or chart yet, and followView() would use both.
    if (_yearCard) followView();
}

void DesktopPersonalStatsContent::setPeriod(const StatsPeriodRange& range, int seed) {
    // The comparisons with the old range have to come before it is overwritten.
    const bool rangeChanged = !(range == _range);
    const int year = range.start().date().year();
    const int month = range.start().date().month();
    const bool yearChanged = year != _range.start().date().year();
    // Range and seed are stored before the parts are told, because the row callbacks read these
    // members and would otherwise build keys for the old month.
    _range = range;
    _seed = seed;
    _kpiRow->setPeriod(year, month, seed);
    _trend->setPeriod(year, month, seed);
    _category->setPeriod(year, month, seed);
    _heatmap->setPeriod(year, month, seed);
    _weekday->setPeriod(year, month, seed);
    // A new seed alone skips this and the year chart below. From 2025-02 to 2025-03 the payment
    // methods move but the year chart keeps its parameters; from 2024-12 to 2025-01 both change.
    if (rangeChanged) placePaymentMethods();
    if (yearChanged) {
        _yearCard->title()->setText(yearCardTitle(year));
        _yearChart->setParams(personalMonthAxisParams(year));
    }
}

}  // namespace quillet
